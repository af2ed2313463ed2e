/*
 * Checks the metrics layer that turns analysis results into display texts. A Card owns every
 * input: part figures, codes, sample bytes, FFT, INL and histogram results, and a failed set. It
 * hands Formulas and MetricsModel lambdas that read those fields at call time, so a test edits a
 * field and then reads the effect. Card::value selects an analysis card on the controller, asks
 * the model to calculate, and reads one metric in one unit as padded text. Other cases check
 * Formulas directly, the padding rule and the name, unit and model lookup tables.
 */
#include "gui/backend/metrics/formulas.h"
#include "gui/backend/metrics/metrics_controller.h"
#include "gui/backend/metrics/metrics_model.h"
#include "gui/backend/results/fft_result.h"
#include "gui/backend/results/histogram.h"
#include "gui/backend/results/inl.h"

#include <QtTest>

#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace vrlgui;

namespace {

// A card over hand-set sources: a part, codes, an FFT result and sample bytes.
struct Card {
    PartFigures part;
    std::vector<int> codes;
    std::vector<int> bytes;
    FFTResult fft;
    INL inl{12};
    Histogram histogram;
    std::set<Analysis> failed;
    // The getter returns part by value at each call, so edits made to part after construction
    // reach every later formula.
    Formulas formulas{[this] { return part; }};
    // Members are built in declaration order, so every field handed to the model here is declared
    // above and already constructed; the FFT source returns a reference to the card's own result
    // rather than a copy.
    MetricsModel model{
        MetricsSources{[this] { return codes; }, [this]() -> const FFTResult& { return fft; }, [this] { return bytes; },
                       [this](std::int64_t raw) {
                           // The shift drops the bits below the part's resolution: 24-bit
                           // resolution in 4 bytes gives 8 * 4 - 24 = 8.
                           const int shift = 8 * part.bytesPerSample - part.resolution;
                           std::int64_t code = raw >> shift;
                           // The sign comes from the top bit of the whole sample width, not from
                           // bit resolution - 1. For raw 0xFFFE with 2 bytes and 16 bits, shift is
                           // 0 and bit 15 is set, so code = 0xFFFE | -65536 = -2, the code
                           // bitViewTexts expects.
                           if (part.twosComplement && ((raw >> (8 * part.bytesPerSample - 1)) & 1)) {
                               code |= -(std::int64_t{1} << part.resolution);
                           }
                           return code;
                       },
                       [this](Analysis which) { return failed.count(which) != 0; }},
        formulas, inl, histogram};
    MetricsController controller{model};

    // The returned text keeps its padding, so expectations below include the leading blanks.
    std::string value(Analysis a, const char* name, const char* unit) {
        controller.selectCard(a);
        model.calculateOrGetValues();
        return controller.getValue(name, unit);
    }
};

// Expected texts are built with this to match the blanks the padding rule adds.
std::string blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

}  // namespace

class MetricsTest : public QObject {
    Q_OBJECT

private slots:
    void lsbOfASixteenBitPart() {
        Card card;
        card.part.resolution = 16;
        card.part.vref = 4.096;
        card.part.twosComplement = false;
        // Multiplied by 1e6 to compare in microvolts. Unsigned, the step is 4.096 / 65536 = 62.5
        // uV. With two's complement it doubles to 2 * 4.096 / 65536 = 125 uV, while the code span
        // stays 65536.
        QCOMPARE(card.formulas.getLSB() * 1e6, 62.5);
        QCOMPARE(card.formulas.getMaxCode(), 65536.0);
        QCOMPARE(card.formulas.getMinCode(), 0.0);
        card.part.twosComplement = true;
        QCOMPARE(card.formulas.getLSB() * 1e6, 125.0);
        QCOMPARE(card.formulas.getMaxCode(), 32768.0);
        QCOMPARE(card.formulas.getMinCode(), -32768.0);
        QCOMPARE(card.formulas.getCodesSpan(), 65536.0);
        card.part.sampleRate = 500;
        QCOMPARE(card.formulas.getTimeStep(), 2.0);
        // The codes card reports the same 125 uV step as text with seven decimals.
        QCOMPARE(QString::fromStdString(card.value(Analysis::codes, "Calculated LSB", "uV")), QString("125.0000000"));
    }

    void fftValuesTable() {
        struct Row {
            const char* name;
            const char* unit;
            std::string text;
        };
        Card card;
        card.fft.clear(16, 1000);
        card.fft.snr = 70.1234;
        card.fft.fundPower = -1.5;
        card.fft.hdn[0] = -90;
        card.fft.enob = 11.5;
        card.fft.sinad = 2000000;
        card.fft.sfdr = 1048576;
        card.fft.noiseFloor = -120;
        card.fft.offset = 0.25;
        // SNR 70.1234 dB reads 71.62 dBFS (70.1234 + 1.5), and HD2 -90 dBc reads -91.50 dBFS (-90
        // - 1.5), both shifted by the -1.5 fundamental power. SFDR at 1048576 stays fixed, while
        // SINAD at 2000000 takes an exponent.
        const Row rows[] = {
            {"SNR", "dBFS", blanks(10) + "71.62"},
            {"SNR", "dB", blanks(10) + "70.12"},
            {"HD2", "dBFS", blanks(8) + "-91.50"},
            {"HD2", "dBc", blanks(8) + "-90.00"},
            {"ENOB", "", blanks(10) + "11.50"},
            {"SINAD", "dB", blanks(8) + "2.0e+6"},
            {"SFDR", "dB", "1048576.00"},
            {"Noise Floor", "dBFS/bin", blanks(6) + "-120.00"},
            {"Offset", "LSB", blanks(2) + "0.2500000"},
            {"Fundamental power", "dBFS", blanks(10) + "-1.50"},
        };
        // Each row goes through the full select, calculate and read path of Card::value.
        for (const auto& r : rows) {
            QCOMPARE(QString::fromStdString(card.value(Analysis::fft, r.name, r.unit)), QString::fromStdString(r.text));
        }
    }

    // A 24-bit part's ranges run past 2^20 codes; a count of codes stays a whole number.
    void wideRangesInCodesAreWholeNumbers() {
        Card card;
        card.part.resolution = 24;
        card.part.vref = 4.096;
        card.part.twosComplement = true;
        card.histogram.range = 14952567;
        QCOMPARE(QString::fromStdString(card.value(Analysis::histogram, "Data Range", "Codes")),
                 QString::fromStdString(blanks(4) + "14952567"));
        card.inl.range = 16777216;
        QCOMPARE(QString::fromStdString(card.value(Analysis::inl, "Data Range", "Codes")),
                 QString::fromStdString(blanks(4) + "16777216"));
        // The same range in millivolts keeps the rule for large values.
        card.part.vref = 4096;
        // 14952567 * 2 * 4096 / 2^24 is about 7301 V, or 7.3e+6 mV, large enough to be written
        // with an exponent.
        QCOMPARE(QString::fromStdString(card.value(Analysis::histogram, "Data Range", "mV")).trimmed(),
                 QString("7.3e+6"));
    }

    void noiseFloorUnits() {
        Card card;
        card.part.resolution = 16;
        card.part.twosComplement = true;
        card.part.vref = 4.096;
        card.part.sampleCount = 16384;
        card.part.rateKsps = 1000;
        card.fft.clear(16, 1000);
        card.fft.noiseFloor = 0;
        // 0 dBFS is the full-scale sine: 2^16 x 125 uV / (2 sqrt 2) = 2896.31 mV rms.
        const double expected = 65536 * 125e-6 / (2 * std::sqrt(2.0)) * 1e6;
        const std::string uv = card.value(Analysis::fft, "Noise Floor", "uVrms");
        QCOMPARE(QString::fromStdString(uv).trimmed(), QString::fromStdString(rangeRuleText(expected, "uVrms", 2)));
        card.fft.noiseFloor = -140;
        // At -140 dBFS the rms text still parses to a positive number; std::stod skips the leading
        // blanks.
        QVERIFY(std::stod(card.value(Analysis::fft, "Noise Floor", "uVrms")) > 0);
        card.fft.noiseFloor = -100;
        // Going from dBFS/bin to dBFS/Hz adds 10 log10 of the 8192 bins, half the 16384 samples.
        // It then subtracts 10 log10 of 500000 Hz, half of 1000 ksps.
        const double perHz = -100 + 10 * std::log10(8192.0) - 10 * std::log10(500000.0);
        QCOMPARE(QString::fromStdString(card.value(Analysis::fft, "Noise Floor", "dBFS/Hz")).trimmed(),
                 QString::fromStdString(rangeRuleText(perHz, "dBFS/Hz", 2)));
    }

    void codesCardWithoutAndWithCodes() {
        Card card;
        // With no codes held, the extremes and the range read NaN, while the offset reads
        // 0.0000000.
        QCOMPARE(QString::fromStdString(card.value(Analysis::codes, "Maximum Code", "")), QString("NaN"));
        QCOMPARE(QString::fromStdString(card.value(Analysis::codes, "Minimum Code", "")), QString("NaN"));
        QCOMPARE(QString::fromStdString(card.value(Analysis::codes, "Data Range", "Codes")), QString("NaN"));
        QCOMPARE(QString::fromStdString(card.value(Analysis::codes, "Offset", "LSB")),
                 QString::fromStdString(blanks(2) + "0.0000000"));
        card.codes = {1000, 2234, 1500, 1502};
        // The range is 2234 - 1000 = 1234, and the mean is (1000 + 2234 + 1500 + 1502) / 4 = 1559.
        QCOMPARE(QString::fromStdString(card.value(Analysis::codes, "Data Range", "Codes")),
                 QString::fromStdString(blanks(12) + "1234"));
        QCOMPARE(QString::fromStdString(card.value(Analysis::codes, "Maximum Code", "")),
                 QString::fromStdString(blanks(12) + "2234"));
        // The mean of the codes held, whatever the configured sample count.
        QCOMPARE(card.model.offset, 1559.0);
        card.part.resolution = 16;
        card.part.vref = 4.096;
        card.part.twosComplement = false;
        // For an unsigned 16-bit part at 4.096 V, 1234 * 62.5 uV = 77.125 mV, and the measurement
        // is the 1559 offset * 62.5 uV = 0.0974375 V.
        QCOMPARE(QString::fromStdString(card.value(Analysis::codes, "Data Range", "mV")),
                 QString::fromStdString(blanks(8) + "77.125"));
        QCOMPARE(QString::fromStdString(card.value(Analysis::codes, "Measurement", "V")).trimmed(),
                 QString("0.0974375"));
    }

    void inlAndHistogramCards() {
        Card card;
        card.inl.range = 4000;
        card.inl.maxCode = 4095;
        card.inl.minCode = 95;
        card.inl.maxInl = 0.75;
        QCOMPARE(QString::fromStdString(card.value(Analysis::inl, "Data Range", "Codes")),
                 QString::fromStdString(blanks(12) + "4000"));
        QCOMPARE(QString::fromStdString(card.value(Analysis::inl, "Maximum INL", "LSB")),
                 QString::fromStdString(blanks(12) + "0.75"));
        card.histogram.maxCode = 4094.9;
        // 4094.9 is shown as 4094, cut rather than rounded.
        QCOMPARE(QString::fromStdString(card.value(Analysis::histogram, "Maximum Code", "")),
                 QString::fromStdString(blanks(12) + "4094"));
    }

    void bitViewTexts() {
        Card card;
        card.part.resolution = 16;
        card.part.bytesPerSample = 2;
        card.part.twosComplement = true;
        card.part.vref = 4.096;
        card.bytes = {0xFF, 0xFE};
        QCOMPARE(QString::fromStdString(card.value(Analysis::byte, "Code", "")),
                 QString::fromStdString(blanks(16) + "-2"));
        // -2 * 125 uV = -0.0002500 V; at ten characters it gets no padding.
        QCOMPARE(QString::fromStdString(card.value(Analysis::byte, "Calculated Input Voltage", "V")),
                 QString("-0.0002500"));
        QCOMPARE(QString::fromStdString(card.value(Analysis::byte, "Digital Output(raw)", "")),
                 QString("1111111111111110"));
        // Extra bytes after the sample's own are not part of its code.
        card.bytes = {0x00, 0x05, 0xFF, 0xFF};
        // Only the first sample's two bytes form the code, while the raw view prints one line of
        // bits per sample.
        QCOMPARE(QString::fromStdString(card.value(Analysis::byte, "Code", "")).trimmed(), QString("5"));
        QCOMPARE(QString::fromStdString(card.value(Analysis::byte, "Digital Output(raw)", "")),
                 QString("0000000000000101\n1111111111111111"));
    }

    // One line per sample whatever its width: a three-byte sample is never split after its
    // second byte.
    void rawOutputBreaksAfterEachWholeSample_data() {
        QTest::addColumn<int>("bytesPerSample");
        QTest::addColumn<QList<int>>("bytes");
        QTest::addColumn<QString>("text");
        // Each byte becomes eight bits, most significant first, laid end to end within its
        // sample's line.
        QTest::newRow("one 24-bit sample") << 3 << QList<int>{0x80, 0x00, 0x01} << "100000000000000000000001";
        QTest::newRow("two 24-bit samples") << 3 << QList<int>{0xFF, 0x00, 0x0F, 0x00, 0x00, 0x00}
                                            << "111111110000000000001111\n000000000000000000000000";
        QTest::newRow("two 16-bit samples")
            << 2 << QList<int>{0x00, 0x05, 0xFF, 0xFF} << "0000000000000101\n1111111111111111";
        // A trailing byte that does not fill a whole sample gets its own shorter line.
        QTest::newRow("a part sample after a whole one")
            << 3 << QList<int>{0x00, 0x00, 0x00, 0xFF} << "000000000000000000000000\n11111111";
    }
    void rawOutputBreaksAfterEachWholeSample() {
        QFETCH(int, bytesPerSample);
        QFETCH(QList<int>, bytes);
        QFETCH(QString, text);
        Card card;
        // Resolution equals the full sample width, so no bits are shifted away.
        card.part.resolution = 8 * bytesPerSample;
        card.part.bytesPerSample = bytesPerSample;
        card.bytes.assign(bytes.begin(), bytes.end());
        QCOMPARE(QString::fromStdString(card.value(Analysis::byte, "Digital Output(raw)", "")), text);
    }

    void paddingRule() {
        // These follow two blanks for each character short of ten: five characters get 10 blanks,
        // ten get none, and empty text gets 20.
        QCOMPARE(QString::fromStdString(padMetricText("12345")), QString::fromStdString(blanks(10) + "12345"));
        QCOMPARE(QString::fromStdString(padMetricText("1234567890")), QString("1234567890"));
        QCOMPARE(QString::fromStdString(padMetricText("")), QString::fromStdString(blanks(20)));
    }

    void vocabulary() {
        // The FFT card lists 15 metrics and the byte card starts with the raw output. The third
        // noise-floor unit is uVrms, and reversedModelMap turns a model back into its display
        // name.
        QCOMPARE(metricsByAnalysis(Analysis::fft).size(), size_t{15});
        QCOMPARE(metricsByAnalysis(Analysis::byte).front().first, Model::output);
        QCOMPARE(modelByName().at("Calculated Input Voltage"), Model::input);
        QCOMPARE(unitsByModel().at(Model::noiseFloor).at(2), std::string("uVrms"));
        QCOMPARE(QString::fromStdString(reversedModelMap().at(Model::hd7)), QString("HD7"));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(MetricsTest)
#include "metrics_test.moc"
