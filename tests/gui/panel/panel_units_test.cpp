// The analysis panel's texts and result files without a library: tab labels, the save tooltip,
// the file names, the saved texts of codes and bits, and the background save with its copies.
#include <QtTest>

#include <QThread>

#include <atomic>
#include <chrono>

#include "gui/screens/analysis/panel/panel_texts.h"
#include "gui/screens/analysis/panel/result_files.h"
#include "gui/screens/analysis/panel/result_save_worker.h"
#include "gui/screens/analysis/panel/result_texts.h"

using namespace vrlgui;

namespace {

// 4 March 2025, 10:15:30.123456 UTC.
std::chrono::system_clock::time_point fixedTime() {
    // The count carries six sub-second digits, and the worker test expects all six, 123456, to
    // appear in the saved file name.
    return std::chrono::system_clock::time_point(std::chrono::microseconds(1741083330123456));
}

}  // namespace

// Pure text helpers are called directly, and ResultSaveWorker runs with an injected save callback
// and clock, so no real file is written and no wall-clock time is read.
class PanelUnitsTest : public QObject {
    Q_OBJECT

private slots:
    // The analysis travels as an int and is cast back in the test. With the continuous flag, codes
    // gets a recording text that uses the seconds argument while FFT saves one processed sample;
    // in single shot, codes and bits differ only by the word "processed".
    void saveTooltip_data() {
        QTest::addColumn<bool>("continuous");
        QTest::addColumn<int>("analysis");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("recording") << true << int(Analysis::codes) << "Save 5 seconds of data";
        QTest::newRow("one result") << true << int(Analysis::fft) << "Save one sample of processed data";
        QTest::newRow("single codes") << false << int(Analysis::codes) << "Save single shot data";
        QTest::newRow("single bits") << false << int(Analysis::byte) << "Save single shot processed data";
    }
    void saveTooltip() {
        QFETCH(bool, continuous);
        QFETCH(int, analysis);
        QFETCH(QString, tooltip);
        // The 5 is the seconds count, and only the continuous codes row shows it.
        QCOMPARE(saveButtonTooltip(continuous, Analysis(analysis), 5), tooltip);
    }

    void tabsPerMode() {
        // The two lists differ only at index 2, where SPI mode shows Histogram and the other mode
        // shows Linearity Analysis.
        const QStringList spi{"Time Domain", "Spectral Analysis", "Histogram", "Bit Analysis"};
        const QStringList other{"Time Domain", "Spectral Analysis", "Linearity Analysis", "Bit Analysis"};
        for (int i = 0; i < kAnalysisTabCount; ++i) {
            QCOMPARE(analysisTabLabel(i, true), spi[i]);
            QCOMPARE(analysisTabLabel(i, false), other[i]);
        }
        QCOMPARE(analysisOfTab(2, true), Analysis::histogram);
        QCOMPARE(analysisOfTab(2, false), Analysis::inl);
        // Index 7 lies beyond the four labels, yet it still maps to the bit analysis.
        QCOMPARE(analysisOfTab(7, false), Analysis::byte);
        // Only the start, one join and the end are checked, including the space kept before each
        // "\n".
        QVERIFY(zoomHelpText().startsWith("To zoom in dbl click with the left button"));
        QVERIFY(zoomHelpText().contains("release the button! \nZoom in method 2: click"));
        QVERIFY(zoomHelpText().endsWith("CTRL-. \nTo restore original view double left click!"));
    }

    // Counts are shown in units of 1024: 4194304 is 4096k and shows as 4M, 8192 shows as 8k, and
    // 999/1024 truncates to 0k rather than rounding up.
    void fileNames_data() {
        QTest::addColumn<int>("analysis");
        QTest::addColumn<int>("sampleCount");
        QTest::addColumn<QString>("name");
        QTest::newRow("INL") << int(Analysis::inl) << 4194304 << "DataProcessing_INL_4MSamples_S";
        QTest::newRow("FFT") << int(Analysis::fft) << 8192 << "DataProcessing_FFT_8kSamples_S";
        // The bit analysis keeps the space in its name.
        QTest::newRow("bits") << int(Analysis::byte) << 16384 << "DataProcessing_Bit Analysis_16kSamples_S";
        QTest::newRow("histogram") << int(Analysis::histogram) << 999 << "DataProcessing_Histogram_0kSamples_S";
    }
    void fileNames() {
        QFETCH(int, analysis);
        QFETCH(int, sampleCount);
        QFETCH(QString, name);
        QCOMPARE(resultFileName(sampleCount, Analysis(analysis), "S"), name);
        // Recording names use their own prefix and carry no analysis name.
        QCOMPARE(recordingFileName(16384, "S"), QString("Continuous_acq_16kSamples_S"));
    }

    void codesTexts() {
        // An empty list still yields a lone CRLF, while each code in a non-empty list, negatives
        // included, ends with its own CRLF.
        QCOMPARE(codesResultText({}), std::string("\r\n"));
        QCOMPARE(codesResultText({-3, 0, 12}), std::string("-3\r\n0\r\n12\r\n"));
    }

    void bitTextFromTheTopBitDown() {
        // A 12-bit part in two bytes: 0xA5 0x30 holds 1010 0101 0011, then four spare bits.
        BytePlotInput input;
        input.sampleBytes = {0xA5, 0x30};
        input.resolution = 12;
        input.byteCount = 2;
        // The 16-bit default differs from the 12-bit resolution, yet the text lists only bits 11
        // down to 0.
        input.defaultResolution = 16;
        const std::string text = bitAnalysisText(input);
        QCOMPARE(text, std::string("Bit,Value\r\n11,1\r\n10,0\r\n9,1\r\n8,0\r\n7,0\r\n6,1\r\n5,0\r\n4,1\r\n"
                                   "3,0\r\n2,0\r\n1,1\r\n0,1\r\n"));
        // Bytes that are not a whole sample read as zeros, as the bit view shows them.
        input.sampleBytes = {0xFF};
        // The first 19 characters are the 11-character header, the 6-character "11,0\r\n" and
        // "10". Bit 11 reads 0 although 0xFF has its top bit set, because one byte is short of
        // byteCount 2.
        QCOMPARE(bitAnalysisText(input).substr(0, 19), std::string("Bit,Value\r\n11,0\r\n10"));
    }

    // The save callback records which thread it ran on, the full name and the bytes, and fixedTime
    // makes the timestamp in the name predictable.
    void workerSavesCopiesOffTheUiThread() {
        std::atomic<Qt::HANDLE> savedOn{nullptr};
        QString savedName;
        QByteArray savedBytes;
        ResultSaveWorker worker(
            [&](const QString& name, const QString& extension, const QByteArray& bytes) -> std::optional<QString> {
                // The worker thread writes this value and the test thread reads it afterwards,
                // which is why it is atomic.
                savedOn = QThread::currentThreadId();
                savedName = name + "." + extension;
                savedBytes = bytes;
                return name;
            },
            fixedTime);
        std::vector<int> codes{5, -7};
        std::optional<bool> result;
        worker.saveFileinADifferentIsolate(codes, 16384, [&](bool saved) { result = saved; });
        // Overwriting the caller's vector after the call must not change what is saved; the bytes
        // still hold 5 and -7.
        codes.assign(3, 0);  // the worker has its own copy
        // QTRY_VERIFY keeps the event loop running until the completion callback has stored a
        // result, or its timeout expires.
        QTRY_VERIFY(result.has_value());
        QVERIFY(*result);
        // No job is counted once the completion callback has run.
        QCOMPARE(worker.pending(), 0);
        QVERIFY(savedOn != QThread::currentThreadId());
        // The date keeps its dashes, a space follows, underscores separate the time fields, six
        // fraction digits come next, and then the csv extension.
        QCOMPARE(savedName, QString("Continuous_acq_16kSamples_2025-03-04 10_15_30_123456.csv"));
        QCOMPARE(savedBytes, QByteArray("5\r\n-7\r\n"));
    }

    // A nullopt return and an exception from the save callback must both arrive at the completion
    // callback as false.
    void workerFailures_data() {
        QTest::addColumn<bool>("throws");
        QTest::newRow("not saved") << false;
        QTest::newRow("threw") << true;
    }
    void workerFailures() {
        QFETCH(bool, throws);
        ResultSaveWorker worker(
            [throws](const QString&, const QString&, const QByteArray&) -> std::optional<QString> {
                if (throws) throw std::runtime_error("disk");
                return std::nullopt;
            },
            fixedTime);
        std::optional<bool> result;
        // The single shot path reports failure through the same callback shape as the recording
        // path.
        worker.saveDataSingleShot(Analysis::fft, "x", 8192, [&](bool saved) { result = saved; });
        QTRY_VERIFY(result.has_value());
        QVERIFY(!*result);
    }
};

QTEST_MAIN(PanelUnitsTest)
#include "panel_units_test.moc"
