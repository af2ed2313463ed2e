// Tooltip texts, axis labels and the texts assistive tools read of the plots.
#include <QtTest>

#include <limits>
#include <string>

#include "gui/backend/charts/axis_labels.h"
#include "gui/backend/charts/chart_accessible_text.h"
#include "gui/backend/charts/chart_number_text.h"
#include "gui/backend/charts/chart_view_builders.h"
#include "gui/backend/charts/tick_label_stride.h"
#include "gui/backend/charts/tooltip_text.h"

using namespace vrlgui;

namespace {

// Turns the std::string results of the functions under test into QString, so they compare directly
// with QString literals.
QString q(const std::string& s) { return QString::fromStdString(s); }

ChartView twelveBitBytePlot() {
    BytePlotInput input;
    input.resolution = 12;
    input.byteCount = 2;
    input.defaultResolution = 16;
    input.sampleBytes = {0xA5, 0xCA};
    return makeByteChartView(input);
}

// Builds an axis context from the visible range lo..hi, the unzoomed range fullLo..fullHi and the
// tick interval. The other fields keep their defaults, and callers set valueAxis themselves for a
// y axis.
AxisLabelContext xAxis(double lo, double hi, double fullLo, double fullHi, double interval) {
    AxisLabelContext axis;
    axis.lo = lo;
    axis.hi = hi;
    axis.fullLo = fullLo;
    axis.fullHi = fullHi;
    axis.interval = interval;
    return axis;
}

}  // namespace

class ChartTextsTest : public QObject {
    Q_OBJECT

private slots:
    // Each plot kind prints x and y with seven decimals and its own units. Codes use msec, or sec
    // once genericSpi is set. DNL has an empty x unit, which leaves a space before the comma. The
    // histogram prints a whole code and quantity. A 16-bit byte plot maps position 0 to bit 15.
    void tooltipTexts() {
        CodesPlotInput codes;
        QCOMPARE(q(tooltipText(makeCodesChartView(codes), 1.0, 0.125)), QString("1.0000000 msec, 0.1250000 V"));
        codes.genericSpi = true;
        QCOMPARE(q(tooltipText(makeCodesChartView(codes), 0.5, -0.25)), QString("0.5000000 sec, -0.2500000 V"));
        QCOMPARE(q(tooltipText(makeHistogramChartView({}), 512.0, 37.0)), QString("Code:512, Qty.:37"));
        LinearityPlotInput linearity;
        QCOMPARE(q(tooltipText(makeDNLChartView(linearity), 12.0, 0.03125)), QString("12.0000000 , 0.0312500 LSB"));
        QCOMPARE(q(tooltipText(makeINLChartView(linearity), 12.0, -1.5)), QString("12.0000000 Code, -1.5000000 LSB"));
        QCOMPARE(q(tooltipText(makeFFTChartView({}), 10.0, -80.0)), QString("10.0000000 kHz, -80.0000000 dBFS"));

        BytePlotInput bits;
        bits.resolution = 16;
        bits.byteCount = 2;
        bits.sampleBytes = {0x80, 0x00};
        QCOMPARE(q(tooltipText(makeByteChartView(bits), 0.0, 1.0)), QString("bit: 15 , value: 1"));
        // A spare bit has no number.
        QCOMPARE(q(tooltipText(twelveBitBytePlot(), 13.0, 0.0)), QString("bit:  , value: 0"));
    }

    // The accessible name depends only on the view's analysis kind.
    void accessibleNamesSayWhatIsPlotted() {
        QCOMPARE(q(chartAccessibleName(makeCodesChartView({}).analysis)), QString("Sample voltage over time"));
        QCOMPARE(q(chartAccessibleName(makeFFTChartView({}).analysis)), QString("Power spectrum"));
        QCOMPARE(q(chartAccessibleName(makeINLChartView({}).analysis)), QString("Integral non-linearity per code"));
        QCOMPARE(q(chartAccessibleName(makeDNLChartView({}).analysis)), QString("Differential non-linearity per code"));
        QCOMPARE(q(chartAccessibleName(makeHistogramChartView({}).analysis)), QString("Code histogram"));
        QCOMPARE(q(chartAccessibleName(twelveBitBytePlot().analysis)), QString("Bits of the last sample"));
    }

    // Axis titles, the window shown (and whether it is zoomed) and the points held.
    void accessibleDescriptionTellsAxesWindowAndPoints() {
        // Codes -4..3 at an lsb of 0.5 give -2 to 1.5 volts. Four samples at 1 ksps run from 0 to
        // 3 msec.
        CodesPlotInput input;
        input.displayedCodes = {-4, 0, 2, 3};
        input.sampleCount = 4;
        input.rateKsps = 1.0;
        input.lsb = 0.5;
        input.minCode = -4;
        input.maxCode = 3;
        const ChartView codes = makeCodesChartView(input);
        const ChartWindow full{codes.minX, codes.maxX, codes.minY, codes.maxY};
        QCOMPARE(q(chartAccessibleDescription(codes, full)),
                 QString("Volts over Time (msec). x from 0 to 3, y from -2 to 1.5. 4 points."));
        // A window narrower than the view's range adds "Zoomed in:" before the ranges.
        QCOMPARE(q(chartAccessibleDescription(codes, ChartWindow{1.0, 2.0, -2.0, 1.5})),
                 QString("Volts over Time (msec). Zoomed in: x from 1 to 2, y from -2 to 1.5. 4 points."));
        // The bit plot's ranges run half a position past its 16 positions and its values 0 and 1.
        const ChartView bits = twelveBitBytePlot();
        QCOMPARE(q(chartAccessibleDescription(bits, ChartWindow{bits.minX, bits.maxX, bits.minY, bits.maxY})),
                 QString("Digital Output over Bit #. x from -0.5 to 15.5, y from -0.5 to 1.5. 20 points in 2 series."));
    }

    // compactText keeps at most one decimal and adds K or M. For example, 1250 becomes 1.3K, and
    // 1000 becomes 1K with no ".0". 999999 rounds up to 1M instead of 1000K. Values under 1000
    // stay as they are, and the sign is kept.
    void compactNumbers_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("32768") << 32768.0 << "33K";
        QTest::newRow("-32768") << -32768.0 << "-33K";
        QTest::newRow("999") << 999.0 << "999";
        QTest::newRow("1250") << 1250.0 << "1.3K";
        QTest::newRow("1000") << 1000.0 << "1K";
        QTest::newRow("999999") << 999999.0 << "1M";
        QTest::newRow("8388607") << 8388607.0 << "8.4M";
        QTest::newRow("0") << 0.0 << "0";
    }
    void compactNumbers() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(q(compactText(value)), text);
    }

    // With rightCodeAxis set, the value axis turns volts into codes: at an lsb of 1/8192, 3 V
    // becomes 24576 codes. Over the full range that shows compactly as 25K, and in full once
    // zoomed.
    void codesAxisReadsCodes() {
        CodesPlotInput input;
        input.lsb = 1.0 / 8192.0;
        const ChartView data = makeCodesChartView(input);
        AxisLabelContext axis;
        axis.valueAxis = true;
        axis.rightCodeAxis = true;
        axis.lo = -4.0;
        axis.hi = 4.0;
        axis.fullLo = -4.0;
        axis.fullHi = 4.0;
        axis.interval = 1.0;
        QCOMPARE(q(axisFormatting(4.0, data, axis)), QString());  // the window's end
        QCOMPARE(q(axisFormatting(0.0, data, axis)), QString("0"));
        QCOMPARE(q(axisFormatting(3.0, data, axis)), QString("25K"));
        axis.hi = 3.5;  // zoomed: full decimal
        QCOMPARE(q(axisFormatting(3.0, data, axis)), QString("24576"));
        QCOMPARE(q(axisFormatting(-3.0, data, axis)), QString("-24576"));

        // An lsb of 0 gives no code label at all. Without rightCodeAxis, the volt value itself is
        // printed.
        input.lsb = 0.0;
        QCOMPARE(q(axisFormatting(3.0, makeCodesChartView(input), axis)), QString());
        axis.rightCodeAxis = false;
        QCOMPARE(q(axisFormatting(3.0, data, axis)), QString("3"));
    }

    // Over an unzoomed 0..500 with interval 50, the labels go on 0 and 100 but not on 50 or 450,
    // and the far end 500 stays blank. With interval 0.125, 0.25 is labelled and 0.125 is not.
    void xAxisShowsEverySecondLabelButNeitherEnd() {
        const ChartView fft = makeFFTChartView({});
        const AxisLabelContext axis = xAxis(0.0, 500.0, 0.0, 500.0, 50.0);
        QCOMPARE(q(axisFormatting(0.0, fft, axis)), QString("0"));
        QCOMPARE(q(axisFormatting(50.0, fft, axis)), QString());
        QCOMPARE(q(axisFormatting(100.0, fft, axis)), QString("100"));
        QCOMPARE(q(axisFormatting(450.0, fft, axis)), QString());
        QCOMPARE(q(axisFormatting(500.0, fft, axis)), QString());
        QCOMPARE(q(axisFormatting(0.125, fft, xAxis(0.0, 1.0, 0.0, 1.0, 0.125))), QString());
        QCOMPARE(q(axisFormatting(0.25, fft, xAxis(0.0, 1.0, 0.0, 1.0, 0.125))), QString("0.25"));
    }

    // On a value axis, every tick inside the range gets a label and the two ends get none.
    void valueAxisLabelsEveryPositionButTheEnds() {
        const ChartView fft = makeFFTChartView({});
        AxisLabelContext axis = xAxis(-140.0, 20.0, -140.0, 20.0, 20.0);
        axis.valueAxis = true;
        QCOMPARE(q(axisFormatting(-120.0, fft, axis)), QString("-120"));
        QCOMPARE(q(axisFormatting(-100.0, fft, axis)), QString("-100"));
        QCOMPARE(q(axisFormatting(-140.0, fft, axis)), QString());
        QCOMPARE(q(axisFormatting(20.0, fft, axis)), QString());
    }

    // INL code labels are plain integers, so -16384 is not made compact. Inside a zoomed window
    // 1000..1300, 1200.7 shows as 1200, without its fraction.
    void linearityCodesInFullWhenZoomed() {
        LinearityPlotInput input;
        input.resolution = 16;
        input.minCode = -32768;
        input.maxCode = 32768;
        const ChartView inl = makeINLChartView(input);
        QCOMPARE(q(axisFormatting(-16384.0, inl, xAxis(-32768, 32768, -32768, 32768, 8192))), QString("-16384"));
        QCOMPARE(q(axisFormatting(1200.7, inl, xAxis(1000, 1300, -32768, 32768, 100))), QString("1200"));
    }

    // The histogram's value axis labels whole counts only, so 1.5 gets nothing.
    void histogramCountsOnlyWhole() {
        const ChartView histogram = makeHistogramChartView({{1, 2}, {3, 4}});
        AxisLabelContext axis = xAxis(0.0, 4.0, 0.0, 4.0, 0.5);
        axis.valueAxis = true;
        QCOMPARE(q(axisFormatting(1.5, histogram, axis)), QString());
        QCOMPARE(q(axisFormatting(2.0, histogram, axis)), QString("2"));
    }

    // The ends -0.5 and 15.5 are blank. Positions 0..11 read bit numbers 11 down to 0, and spare
    // positions 12..15 stay blank. The value axis labels only 0 and 1.
    void bitPlotNumbersTheSampleBitsOnly() {
        const ChartView bits = twelveBitBytePlot();
        const AxisLabelContext axis = xAxis(-0.5, 15.5, -0.5, 15.5, 1.0);
        QCOMPARE(q(axisFormatting(-0.5, bits, axis)), QString());
        QCOMPARE(q(axisFormatting(15.5, bits, axis)), QString());
        for (int i = 0; i < 12; ++i) {
            QCOMPARE(q(axisFormatting(i, bits, axis)), QString::number(11 - i));
        }
        for (int i = 12; i < 16; ++i) {
            QCOMPARE(q(axisFormatting(i, bits, axis)), QString());
        }
        AxisLabelContext value = xAxis(-0.5, 1.5, -0.5, 1.5, 1.0);
        value.valueAxis = true;
        QCOMPARE(q(axisFormatting(0.0, bits, value)), QString("0"));
        QCOMPARE(q(axisFormatting(1.0, bits, value)), QString("1"));
        QCOMPARE(q(axisFormatting(0.5, bits, value)), QString());
    }

    // Labels of 14 pixels need 20 pixels from centre to centre with their gap.
    void tickLabelsThinnedWhenTheyDoNotFit_data() {
        // The expected stride is the smallest power of two whose spacing reaches 20 px. For
        // example, 480 px over 24 positions is exactly 20 px, so stride 1, while 150 px gives 6.25
        // px, so stride 4 (25 px). At 2 px nothing fits, and the stride stops at 32, the first
        // power of two covering all 24 positions. Zero width or zero span gives 1.
        QTest::addColumn<double>("axisPixels");
        QTest::addColumn<double>("span");
        QTest::addColumn<double>("labelPixels");
        QTest::addColumn<int>("stride");
        QTest::newRow("12 bits on a wide plot") << 800.0 << 16.0 << 14.0 << 1;
        QTest::newRow("24 bits on a wide plot") << 800.0 << 24.0 << 14.0 << 1;
        QTest::newRow("24 bits, exactly fitting") << 480.0 << 24.0 << 14.0 << 1;
        QTest::newRow("24 bits, a pixel short") << 479.0 << 24.0 << 14.0 << 2;
        QTest::newRow("24 bits beside the register view") << 330.0 << 24.0 << 14.0 << 2;
        QTest::newRow("16 bits beside the register view") << 330.0 << 16.0 << 14.0 << 1;
        QTest::newRow("24 bits, narrow") << 150.0 << 24.0 << 14.0 << 4;
        QTest::newRow("24 bits, very narrow") << 60.0 << 24.0 << 14.0 << 8;
        QTest::newRow("never past the positions") << 2.0 << 24.0 << 14.0 << 32;
        QTest::newRow("zoomed to 6 bits") << 150.0 << 6.0 << 14.0 << 1;
        QTest::newRow("wider labels") << 330.0 << 24.0 << 30.0 << 4;
        QTest::newRow("no width") << 0.0 << 24.0 << 14.0 << 1;
        QTest::newRow("no span") << 330.0 << 0.0 << 14.0 << 1;
    }
    void tickLabelsThinnedWhenTheyDoNotFit() {
        QFETCH(double, axisPixels);
        QFETCH(double, span);
        QFETCH(double, labelPixels);
        QFETCH(int, stride);
        QCOMPARE(tickLabelStride(axisPixels, span, 1.0, labelPixels), stride);
    }

    // A thinned bit axis keeps the numbers divisible by the stride, bit 0 among them.
    void bitPlotNumbersThinnedFromBitZero() {
        BytePlotInput input;
        input.resolution = 24;
        input.byteCount = 3;
        input.defaultResolution = 24;
        input.sampleBytes = {0, 0, 0};
        const ChartView bits = makeByteChartView(input);
        AxisLabelContext axis = xAxis(-0.5, 23.5, -0.5, 23.5, 1.0);
        // With stride 4, only positions whose bit number 23 - i divides by 4 get a label. Stride 1
        // labels every position, so position 0 reads 23 and position 23 reads 0.
        axis.labelStride = 4;
        QStringList shown;
        for (int i = 0; i < 24; ++i) {
            const QString label = q(axisFormatting(i, bits, axis));
            if (!label.isEmpty()) shown << label;
        }
        QCOMPARE(shown, (QStringList{"20", "16", "12", "8", "4", "0"}));
        axis.labelStride = 1;
        QCOMPARE(q(axisFormatting(0.0, bits, axis)), QString("23"));
        QCOMPARE(q(axisFormatting(23.0, bits, axis)), QString("0"));
    }

    // NaN gets an empty label whatever the axis range.
    void notANumberHasNoLabel() {
        const AxisLabelContext axis = xAxis(0.0, 1.0, 0.0, 1.0, 0.1);
        QCOMPARE(q(axisFormatting(std::numeric_limits<double>::quiet_NaN(), makeFFTChartView({}), axis)), QString());
    }
};

// QTEST_GUILESS_MAIN runs these text tests under a QCoreApplication as well.
QTEST_GUILESS_MAIN(ChartTextsTest)
#include "chart_texts_test.moc"
