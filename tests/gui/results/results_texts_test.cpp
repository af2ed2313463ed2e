/*
 * Checks the text forms of results. doubleText and parseDouble must round-trip a fixed table of
 * values under the C locale and under a German locale with a comma decimal point. parseInteger and
 * parseDouble must refuse anything but a plain number. CsvWriter and parseCsv are checked against
 * each other. The CSV exports of FFTResult, INL and Histogram are cut into CRLF rows by splitRows
 * and compared field by field, and DACModel is resized from a device channel count.
 */
#include "gui/backend/dac/dac_model.h"
#include "gui/backend/results/csv_text.h"
#include "gui/backend/results/fft_result.h"
#include "gui/backend/results/histogram.h"
#include "gui/backend/results/inl.h"
#include "gui/backend/results/number_text.h"

#include <QtTest>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace vrlgui;

namespace {

// Splits on every CRLF, quoted or not. Text with no CRLF gives one row, and a trailing CRLF leaves
// an empty last row.
std::vector<std::string> splitRows(const std::string& text) {
    std::vector<std::string> rows;
    size_t start = 0;
    for (;;) {
        size_t end = text.find("\r\n", start);
        rows.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return rows;
}

struct DoubleCase {
    double value;
    const char* text;
};

// Magnitudes from 1e-6 up to below 1e21 are written fixed with at least one decimal. Smaller or
// larger ones take a signed exponent, and NaN and the infinities are written as words.
const DoubleCase kDoubles[] = {
    {1, "1.0"},
    {0.1, "0.1"},
    {1e-6, "0.000001"},
    {1e-7, "1e-7"},
    {1.5e21, "1.5e+21"},
    {1e20, "100000000000000000000.0"},
    {1e21, "1e+21"},
    {-2.5, "-2.5"},
    {4095, "4095.0"},
    {0, "0.0"},
    {123.456, "123.456"},
    {std::numeric_limits<double>::quiet_NaN(), "NaN"},
    {std::numeric_limits<double>::infinity(), "Infinity"},
    {-std::numeric_limits<double>::infinity(), "-Infinity"},
};

}  // namespace

class ResultsTextsTest : public QObject {
    Q_OBJECT

private:
    void checkDoubleTexts() {
        for (const auto& c : kDoubles) {
            QCOMPARE(QString::fromStdString(doubleText(c.value)), QString(c.text));
            // Each text must parse back to the same double; NaN is checked with isnan because it
            // never compares equal.
            auto back = parseDouble(c.text);
            QVERIFY(back.has_value());
            if (std::isnan(c.value)) {
                QVERIFY(std::isnan(*back));
            } else {
                QCOMPARE(*back, c.value);
            }
        }
        QCOMPARE(QString::fromStdString(fixedText(0.5, 2)), QString("0.50"));
        // The same exponent form the SINAD metric shows.
        QCOMPARE(QString::fromStdString(exponentText(2000000, 2)), QString("2.0e+6"));
    }

private slots:
    void doublesInTheCLocale() { checkDoubleTexts(); }

    void doublesUnderAGermanLocale() {
        // The old locale name is copied into a string because the pointer setlocale returns can be
        // overwritten by the next call.
        const std::string saved = std::setlocale(LC_ALL, nullptr);
        const char* set = std::setlocale(LC_ALL, "de_DE.UTF-8");
        if (set == nullptr) QFAIL("the de_DE.UTF-8 locale is not installed (setup generates it)");
        // Confirms the locale took effect, so the shared checks really run with a comma as the
        // decimal point.
        QCOMPARE(std::string(std::localeconv()->decimal_point), std::string(","));
        checkDoubleTexts();
        std::setlocale(LC_ALL, saved.c_str());
    }

    void integersParseStrictly() {
        // value_or(0) turns a failed parse into 0, which would fail the compare.
        QCOMPARE(parseInteger("-42").value_or(0), std::int64_t{-42});
        QVERIFY(!parseInteger("").has_value());
        QVERIFY(!parseInteger("12a").has_value());
        // Leading blanks, trailing text, decimals and values past the int64 range are all refused.
        // Doubles refuse lower-case nan and a comma decimal.
        QVERIFY(!parseInteger(" 1").has_value());
        QVERIFY(!parseInteger("1.0").has_value());
        QVERIFY(!parseInteger("99999999999999999999").has_value());
        QVERIFY(!parseDouble("nan").has_value());
        QVERIFY(!parseDouble("1,5").has_value());
    }

    void csvQuotesOnlyWhatNeedsIt() {
        CsvWriter csv;
        csv.addRow({"a", "b,c", "say \"hi\""});
        csv.addRow({"line\r\nbreak"});
        const std::string text = csv.text();
        // Only fields holding a comma, a quote or a line break are quoted, inner quotes are
        // doubled, and no CRLF follows the last row.
        QCOMPARE(QString::fromStdString(text), QString("a,\"b,c\",\"say \"\"hi\"\"\"\r\n\"line\r\nbreak\""));
        auto rows = parseCsv(text);
        QVERIFY(rows.has_value());
        QCOMPARE(rows->size(), size_t{2});
        QCOMPARE(QString::fromStdString((*rows)[0][2]), QString("say \"hi\""));
        QCOMPARE(QString::fromStdString((*rows)[1][0]), QString("line\r\nbreak"));
    }

    void csvReaderRefusesBrokenQuotes() {
        // An unclosed quote or text after a closing quote fails the whole parse. A trailing CRLF
        // adds no row, and empty text gives zero rows.
        QVERIFY(!parseCsv("1,\"open").has_value());
        QVERIFY(!parseCsv("1,\"a\"b").has_value());
        auto rows = parseCsv("1,2\r\n3,4\r\n");
        QVERIFY(rows.has_value());
        QCOMPARE(rows->size(), size_t{2});
        QCOMPARE(parseCsv("")->size(), size_t{0});
    }

    void fftTextOfAClearedResult() {
        FFTResult result;
        result.clear(16384, 1000);
        const auto rows = splitRows(result.convertToString());
        // 16384 samples give 8192 bin rows plus the header.
        QCOMPARE(rows.size(), size_t{8193});
        QCOMPARE(QString::fromStdString(rows[0]),
                 QString("Freq(kHz),Input_PSD(dBFS),Signal_PSD(dBFS),Harmonics_Freq(kHz),"
                         "Harmonics_Signal(dBFS),HD#(dBc),Offset(LSB),Noise_Floor(dBFS/bin),"
                         "Fund_Freq(kHz),Fund_Power(dBFS),SNR(dB),SINAD(dB),SFDR(dBc),ENOB,THD(dBc)"));
        QCOMPARE(QString::fromStdString(rows[1]),
                 QString("0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0"));
        // Bin spacing is 1000 / 16384 = 0.06103515625 kHz, so the last bin is 8191 times that,
        // 499.93896484375. Summary values sit only on the first data row, and later rows are
        // shorter: six fields on row 2, three on row 7.
        QCOMPARE(QString::fromStdString(rows[2]), QString("0.06103515625,0.0,0.0,0.0,0.0,0.0"));
        QCOMPARE(QString::fromStdString(rows[7]), QString("0.3662109375,0.0,0.0"));
        QCOMPARE(QString::fromStdString(rows.back()), QString("499.93896484375,0.0,0.0"));
    }

    void fftCopyIsDeep() {
        FFTResult a;
        a.clear(8, 1000);
        a.snr = 70;
        FFTResult b = a.copyWith();
        // Writing into a's array after the copy leaves b's at 0.0, so the copy owns separate
        // arrays.
        a.inputPSD[0] = -3;
        QCOMPARE(b.inputPSD[0], 0.0);
        QCOMPARE(b.snr, 70.0);
    }

    void fftMetricNaNIsWrittenNaN() {
        FFTResult a;
        a.clear(16, 1000);
        a.snr = std::numeric_limits<double>::quiet_NaN();
        const auto rows = splitRows(a.convertToString());
        // SNR is the fifth-last column, so NaN lands between Fund_Power and SINAD.
        QVERIFY(QString::fromStdString(rows[1]).endsWith(",0.0,NaN,0.0,0.0,0.0,0.0"));
    }

    void inlTextOfAResetTwosComplementPart() {
        INL inl(16);
        const auto rows = splitRows(inl.convertToString(true));
        // A 16-bit INL writes 65536 code rows plus the header.
        QCOMPARE(rows.size(), size_t{65537});
        QCOMPARE(QString::fromStdString(rows[0]),
                 QString("Code,INL(LSB),DNL(LSB),Offset(LSB),Data_Range(LSB),Maximum_Code,Minmum_Code,"
                         "Maximum_INL(LSB),Maximum_DNL(LSB)"));
        // Two's complement rows run from -32768 to 32767. Summary values appear on the first data
        // row only, with Data_Range and the code bounds as whole numbers.
        QCOMPARE(QString::fromStdString(rows[1]), QString("-32768,0.0,0.0,0.0,0,0,0,0.0,0.0"));
        QCOMPARE(QString::fromStdString(rows.back()), QString("32767,0.0,0.0"));
        const auto straight = splitRows(inl.convertToString(false));
        // Without two's complement the codes run from 0 to 65535.
        QCOMPARE(QString::fromStdString(straight[1]).left(2), QString("0,"));
        QCOMPARE(QString::fromStdString(straight.back()), QString("65535,0.0,0.0"));
    }

    void inlRowsBoundedByTheLists() {
        INL inl(12);
        inl.maxCode = 4095;
        inl.inl.resize(3);
        const auto rows = splitRows(inl.convertToString(false));
        // Shrinking the inl list to 3 limits the export to 3 data rows.
        QCOMPARE(rows.size(), size_t{4});
        QCOMPARE(QString::fromStdString(rows[1]), QString("0,0.0,0.0,0.0,0,4095,0,0.0,0.0"));
        // At the same resolution the call returns false and keeps maxCode. At 4 bits it returns
        // true, resizes to 2^4 = 16 entries and zeroes maxCode.
        QVERIFY(!inl.resetIfResolutionChanged(12));
        QCOMPARE(inl.maxCode, 4095);
        QVERIFY(inl.resetIfResolutionChanged(4));
        QCOMPARE(inl.inl.size(), size_t{16});
        QCOMPARE(inl.maxCode, 0);
    }

    void histogramText() {
        Histogram h;
        h.codes = {4094, 4095};
        h.counts = {3, 5};
        h.offset = 0.5;
        h.range = 2;
        h.maxCode = 4095;
        h.minCode = 4094;
        // Counts are written as whole numbers, while the summary values are written as doubles.
        QCOMPARE(QString::fromStdString(h.convertToString()),
                 QString("Code,Qty.,Offset(LSB),Data_Range(LSB),Maximum_Code,Minmum_Code\r\n"
                         "4094,3,0.5,2.0,4095.0,4094.0\r\n4095,5"));
        h.clear();
        // After clear only the header remains, with no trailing CRLF.
        QCOMPARE(QString::fromStdString(h.convertToString()),
                 QString("Code,Qty.,Offset(LSB),Data_Range(LSB),Maximum_Code,Minmum_Code"));
    }

    void dacModelFromDevice() {
        DACModel model;
        QCOMPARE(model.channels.size(), size_t{1});
        model.selectedChannels = {2, 3};
        // Four channels each become DC at frequency 10 with zero codes, and the selection resets
        // to channel 0.
        model.updateDACModelFromDevice(4);
        QCOMPARE(model.channels.size(), size_t{4});
        for (const auto& [ch, c] : model.channels) {
            QVERIFY(c.signal == Signal::DC);
            QCOMPARE(c.frequency, 10);
            QCOMPARE(c.minCode + c.maxCode + c.dcCode, 0);
        }
        QCOMPARE(model.selectedChannels, std::vector<int>{0});
        // Zero channels empty the map, but the selection stays {0}. channelOrDefault answers a
        // missing channel with a default at frequency 10.
        model.updateDACModelFromDevice(0);
        QVERIFY(model.channels.empty());
        QCOMPARE(model.selectedChannels, std::vector<int>{0});
        QCOMPARE(model.channelOrDefault(7).frequency, 10);
    }
};

QTEST_GUILESS_MAIN(ResultsTextsTest)
#include "results_texts_test.moc"
