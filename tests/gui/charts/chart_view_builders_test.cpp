// The plots' series and full ranges, built from plain results.
#include <QtTest>

#include <cmath>
#include <limits>
#include <vector>

#include "gui/backend/charts/chart_view_builders.h"

using namespace vrlgui;

// Checks the builders that turn plain plot inputs into ChartView series, axis titles and full
// ranges, with no widget involved. Each slot builds one input, calls one make function and
// compares the returned vectors and bounds exactly.
class ChartViewBuildersTest : public QObject {
    Q_OBJECT

private slots:
    // A 12-bit resolution packed into two bytes with a 16-bit default. The expected view holds two
    // step series: the data bits in series 0, and in series 1 the four bits left over up to the
    // default resolution.
    void twelveBitPartInTwoBytes() {
        BytePlotInput input;
        input.resolution = 12;
        input.byteCount = 2;
        input.defaultResolution = 16;
        input.sampleBytes = {0xA5, 0xCA};  // sample 1010 0101 1100, spare bits 1010
        const ChartView data = makeByteChartView(input);
        QCOMPARE(data.xValues.size(), std::size_t{2});
        // Series 0's x values run from -0.5 through each bit index to 11.5, so each bit is a
        // unit-wide step centred on its index. Twelve bits give 14 points, with the first and last
        // points repeating the levels of bits 0 and 11.
        std::vector<double> x0{-0.5};
        for (int i = 0; i < 12; ++i) {
            x0.push_back(i);
        }
        x0.push_back(11.5);
        QCOMPARE(data.xValues[0], x0);
        QCOMPARE(data.yValues[0], (std::vector<double>{1, 1, 0, 1, 0, 0, 1, 0, 1, 1, 1, 0, 0, 0}));
        // The spare-bit series starts at 11.5, where series 0 ends, and runs past bits 12 to 15 to
        // 15.5: six points for four bits. This is why the full x range ends at 15.5.
        QCOMPARE(data.xValues[1], (std::vector<double>{11.5, 12, 13, 14, 15, 15.5}));
        QCOMPARE(data.yValues[1], (std::vector<double>{1, 1, 0, 1, 0, 0}));
        QCOMPARE(data.minX, -0.5);
        QCOMPARE(data.maxX, 15.5);
        // Half a unit above and below the 0 and 1 levels keeps both step heights off the plot
        // edges.
        QCOMPARE(data.minY, -0.5);
        QCOMPARE(data.maxY, 1.5);
        QVERIFY(data.stepLine);
        QVERIFY(!data.valuePlot);
        QCOMPARE(QString::fromStdString(data.yTitle), QString("Digital Output"));
        QCOMPARE(QString::fromStdString(data.xTitle), QString("Bit #"));
    }

    // Only one byte is given for a byteCount of 2. The builder is expected to cope: the byte's top
    // bit shows at the first point and every later point of series 0 reads zero.
    void bitPlotOfAWrongByteCountShowsZeros() {
        BytePlotInput input;
        input.resolution = 12;
        input.byteCount = 2;
        input.sampleBytes = {0xFF};
        const ChartView data = makeByteChartView(input);
        QCOMPARE(data.yValues[0].front(), 1.0);  // the top bit is read whatever the count
        for (std::size_t i = 1; i < data.yValues[0].size(); ++i) {
            QCOMPARE(data.yValues[0][i], 0.0);
        }
    }

    // With the resolution equal to the default resolution, nothing is left over. 24 bits give 24 +
    // 2 = 26 points ending at 23.5, series 1 stays empty, and the low bit of the last byte sets
    // the final level to 1.
    void fullResolutionPartHasNoSpareBits() {
        BytePlotInput input;
        input.resolution = 24;
        input.byteCount = 3;
        input.defaultResolution = 24;
        input.sampleBytes = {0x80, 0x00, 0x01};
        const ChartView data = makeByteChartView(input);
        QCOMPARE(data.xValues[0].size(), std::size_t{26});
        QCOMPARE(data.xValues[0].back(), 23.5);
        QCOMPARE(data.yValues[0].back(), 1.0);
        QVERIFY(data.xValues[1].empty());
    }

    // Time is the sample index divided by rateKsps, in milliseconds, so at 1000 ksps sample 1 sits
    // at 0.001. Volts are code times lsb, so 100 becomes 0.1. The fixed y range is minCode and
    // maxCode times lsb: -2048 * 0.001 = -2.048 up to 2.047.
    void codesInVoltsOverTime() {
        CodesPlotInput input;
        input.displayedCodes = {100, -200, 300};
        input.sampleCount = 4;  // the list is one short: its last point reads 0
        input.rateKsps = 1000.0;
        input.lsb = 0.001;
        input.minCode = -2048;
        input.maxCode = 2047;
        ChartView data = makeCodesChartView(input);
        QCOMPARE(data.xValues[0], (std::vector<double>{0.0, 0.001, 0.002, 0.003}));
        QCOMPARE(data.yValues[0], (std::vector<double>{0.1, -0.2, 0.3, 0.0}));
        QCOMPARE(data.maxX, 0.003);
        QCOMPARE(data.minY, -2.048);
        QCOMPARE(data.maxY, 2.047);
        QCOMPARE(QString::fromStdString(data.xTitle), QString("Time (msec)"));
        QVERIFY(data.twoAxes());

        // With autoscale, the y range shrinks to the plotted values: -0.2 and 0.3 here, with the
        // padded 0.0 lying between them.
        input.autoscale = true;
        data = makeCodesChartView(input);
        QCOMPARE(data.minY, -0.2);
        QCOMPARE(data.maxY, 0.3);

        // For a generic SPI part the x axis is in seconds. At 2 ksps, which is 2000 samples a
        // second, sample 1 sits at 1 / 2000 = 0.0005.
        input.genericSpi = true;
        input.rateKsps = 2.0;
        data = makeCodesChartView(input);
        QCOMPARE(data.xValues[0][1], 0.0005);
        QCOMPARE(QString::fromStdString(data.xTitle), QString("Time (sec)"));
    }

    // A zero rate would divide by zero, so the expected view falls back to sample indices 0, 1, 2,
    // and every x must be finite.
    void noSampleRatePlotsBySampleIndex() {
        CodesPlotInput input;
        input.displayedCodes = {1, 2, 3};
        input.sampleCount = 3;
        input.rateKsps = 0.0;
        const ChartView data = makeCodesChartView(input);
        QCOMPARE(data.xValues[0], (std::vector<double>{0, 1, 2}));
        QCOMPARE(data.maxX, 2.0);
        for (const double v : data.xValues[0]) {
            QVERIFY(std::isfinite(v));
        }
    }

    // The expected FFT view has ten series: series 1 is the signal PSD read to its length, series
    // 2 the noise floor as a flat line, and series 3 the fundamental. Harmonics follow from series
    // 4, so the second listed harmonic, at 4, lands in series 5 and series 6 stays empty.
    void fftSeriesAndRanges() {
        FftPlotInput input;
        input.spectrumFreq = {0, 1, 2, 3};
        input.inputPSD = {-10, -50, 5, -60};
        input.signalPSD = {-100, -120, -20};  // short: read to its length
        input.noiseFloor = -110;
        input.fundFreq = 2;
        input.fundPower = 5;
        input.harmonicsFreq = {3, 4};
        input.harmonicsTones = {-60, -70};
        input.rateKsps = 8.0;
        input.measured = true;
        ChartView data = makeFFTChartView(input);
        QCOMPARE(data.xValues.size(), std::size_t{10});
        QCOMPARE(data.yValues[1].size(), std::size_t{3});
        // The noise floor spans 0 to half the 8 ksps rate, which is 4. That same value is maxX.
        QCOMPARE(data.xValues[2], (std::vector<double>{0.0, 4.0}));
        QCOMPARE(data.yValues[2], (std::vector<double>{-110.0, -110.0}));
        QCOMPARE(data.yValues[3], (std::vector<double>{5.0}));
        QCOMPARE(data.xValues[5], (std::vector<double>{4.0}));
        QVERIFY(data.xValues[6].empty());
        // seriesDots has one flag per series: the noise floor is drawn as a line and the
        // fundamental as a dot.
        QCOMPARE(data.seriesDots.size(), std::size_t{10});
        QVERIFY(!data.seriesDots[2]);
        QVERIFY(data.seriesDots[3]);
        QCOMPARE(data.maxX, 4.0);
        // Without autoscale, the y range stays at -140 to 20 whatever the data.
        QCOMPARE(data.minY, -140.0);
        QCOMPARE(data.maxY, 20.0);
        input.autoscale = true;
        // The NaN appended to the signal PSD must not reach the range. Autoscale yields -120, the
        // signal's lowest value, up to 5, the input's highest.
        input.signalPSD.push_back(std::numeric_limits<double>::quiet_NaN());
        data = makeFFTChartView(input);
        QCOMPARE(data.minY, -120.0);
        QCOMPARE(data.maxY, 5.0);
    }

    // All-zero arrays stand for a spectrum not yet measured. The range stays fixed and maxX is
    // half the 1000 ksps rate.
    void noFftYetShowsTheFixedRange() {
        FftPlotInput input;
        input.spectrumFreq = std::vector<double>(8, 0.0);
        input.inputPSD = std::vector<double>(8, 0.0);
        input.signalPSD = std::vector<double>(8, 0.0);
        input.rateKsps = 1000.0;
        const ChartView data = makeFFTChartView(input);
        QCOMPARE(data.minY, -140.0);
        QCOMPARE(data.maxY, 20.0);
        QCOMPARE(data.maxX, 500.0);
        // The zeros held mark no fundamental or harmonic; each tone keeps its empty series.
        QCOMPARE(data.seriesCount(), std::size_t{10});
        for (std::size_t k = 3; k < data.seriesCount(); ++k) QVERIFY(data.xValues[k].empty());
    }

    // Three bits give 2^3 = 8 codes starting at minCode -4. INL's six values are read to their
    // length, so its x runs from -4 to 1, while the full x range still spans minCode to maxCode.
    void linearityPlots() {
        LinearityPlotInput input;
        input.resolution = 3;
        input.minCode = -4;
        input.maxCode = 4;
        input.inl = {0, 0, 0, 0, 0, 0};  // short: read to its length
        input.dnl = {0.1, -0.2, 0.3, std::numeric_limits<double>::quiet_NaN(), 0, 0, 0, 0, 9};
        input.autoscale = true;
        const ChartView inl = makeINLChartView(input);
        QCOMPARE(inl.xValues[0], (std::vector<double>{-4, -3, -2, -1, 0, 1}));
        QCOMPARE(inl.minY, 0.0);
        QCOMPARE(inl.maxY, 0.0);  // zero height: widened only when drawn
        QCOMPARE(inl.minX, -4.0);
        QCOMPARE(inl.maxX, 4.0);
        const ChartView dnl = makeDNLChartView(input);
        // DNL's nine values are cut to the 8 codes, so the trailing 9 never reaches the autoscaled
        // range. The NaN is left out of the range too, which stays at -0.2 to 0.3.
        QCOMPARE(dnl.xValues[0].size(), std::size_t{8});
        QCOMPARE(dnl.minY, -0.2);
        QCOMPARE(dnl.maxY, 0.3);
        // DNL is slot 1 with a linked x axis, beside INL in slot 0.
        QCOMPARE(dnl.zoomSlot, 1);
        QVERIFY(dnl.linkedX());
        // Without autoscale the linearity ranges are fixed: INL reaches up to 10 and DNL down to
        // -1.
        input.autoscale = false;
        QCOMPARE(makeINLChartView(input).maxY, 10.0);
        QCOMPARE(makeDNLChartView(input).minY, -1.0);
    }

    void histogramRanges() {
        // An empty histogram still gets an x range of 0 to 200 and a zero-height y range.
        const ChartView empty = makeHistogramChartView({});
        QCOMPARE(empty.minX, 0.0);
        QCOMPARE(empty.maxX, 200.0);
        QCOMPARE(empty.maxY, 0.0);
        // With data, x spans the lowest to the highest code and y runs from 0 up to the largest
        // count.
        const ChartView data = makeHistogramChartView({{10, 11, 12}, {3, 9, 4}});
        QCOMPARE(data.minX, 10.0);
        QCOMPARE(data.maxX, 12.0);
        QCOMPARE(data.minY, 0.0);
        QCOMPARE(data.maxY, 9.0);
        QVERIFY(data.histogramBars);
    }
};

QTEST_GUILESS_MAIN(ChartViewBuildersTest)
#include "chart_view_builders_test.moc"
