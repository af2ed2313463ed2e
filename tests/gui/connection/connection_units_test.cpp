// The connection flow's own rules, over a binding that has no library: host texts, device-list
// entries, the firmware upload's checks, the busy gate and what the settings refuse offline.
#include "connection_fixture.h"
#include "dal/core/qvtr_dal.h"
#include "gui/backend/connection/board_entry.h"
#include "gui/backend/connection/host_text.h"
#include "gui/backend/connection/screenshot_controller.h"

#include <QtTest>

using namespace vrlgui;
using namespace vrlgui::test;

namespace {

// Each fixture below is built on this library path, so the binding behind the controller has no
// library and every call that reaches it fails; the offline checks rely on that.
const std::string kNoLibrary = "/nonexistent/libqvtr_dal.so";

}  // namespace

// Each slot builds its own ConnectionFixture, so no state carries over from one test to the next.
class ConnectionUnitsTest : public QObject {
    Q_OBJECT

private slots:
    // Rows pair what a user typed with the host checkedHost should return. Surrounding whitespace
    // is trimmed, and IPv6 forms with colons or brackets pass as typed. Inner whitespace, control
    // characters, ';', '%' and non-ASCII letters are refused.
    void hostTexts_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("host");  // empty: refused
        QTest::newRow("name") << QStringLiteral("eval-host-1.lab.example") << QStringLiteral("eval-host-1.lab.example");
        // Leading spaces and the trailing tab are stripped, and the address in between is returned
        // unchanged.
        QTest::newRow("trimmed") << QStringLiteral("  127.0.0.2\t") << QStringLiteral("127.0.0.2");
        QTest::newRow("IPv6") << QStringLiteral("fe80::1") << QStringLiteral("fe80::1");
        QTest::newRow("bracketed IPv6") << QStringLiteral("[::1]") << QStringLiteral("[::1]");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("blank") << QStringLiteral("   ") << QString();
        QTest::newRow("inner blank") << QStringLiteral("a b") << QString();
        QTest::newRow("control character") << QStringLiteral("host\x01") << QString();
        // A line break is refused even though trimming would remove one at the edges; here it sits
        // inside the text.
        QTest::newRow("new line inside") << QStringLiteral("a\nb") << QString();
        QTest::newRow("shell text") << QStringLiteral("host;reboot") << QString();
        QTest::newRow("percent") << QStringLiteral("%s%n") << QString();
        QTest::newRow("non-ASCII") << QStringLiteral("h\u00f6st") << QString();
        // The length limit falls between these two rows: 253 characters come back unchanged, and
        // 254 are refused outright rather than cut.
        QTest::newRow("253 bytes") << QString(253, u'a') << QString(253, u'a');
        QTest::newRow("254 bytes") << QString(254, u'a') << QString();
    }
    // Because an empty expected host stands for refusal, no row can expect an accepted empty
    // result; the empty and blank rows both check refusal.
    void hostTexts() {
        QFETCH(QString, typed);
        QFETCH(QString, host);
        const std::optional<QString> checked = checkedHost(typed);
        if (host.isEmpty()) {
            QVERIFY(!checked);
        } else {
            // Comparing optionals checks both presence and value, so an accepted host must equal
            // the trimmed text exactly.
            QCOMPARE(checked, std::optional<QString>(host));
        }
    }

    // A host with an inner space is refused before any connection attempt. ignoreMessage also
    // makes the test fail if the "Host refused" debug line is not logged.
    void refusedHostCallsNothing() {
        ConnectionFixture f(kNoLibrary);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Host refused")));
        // The refusal leaves the host flag down and the device list at its single "Offline" entry.
        QVERIFY(!f.controller->onConnectHost(QStringLiteral("bad host")));
        QVERIFY(!f.model->hostConnected);
        QCOMPARE(f.controller->deviceList, QStringList{QStringLiteral("Offline")});
    }

    // The entry is the board name, "SN:" and the serial, then "Bootloader Mode" when the flag is
    // true. When the flag is false, the text ends in a bare trailing space.
    void boardEntries() {
        QCOMPARE(boardEntry(QStringLiteral("SN0001"), false),
                 QStringLiteral("Zemkor Tarvik Data Capture Board SN:SN0001 "));
        QCOMPARE(boardEntry(QStringLiteral("SN0002"), true),
                 QStringLiteral("Zemkor Tarvik Data Capture Board SN:SN0002 Bootloader Mode"));
        // The literal is split so that "\x01" is not read together with the next hex digit. Each
        // character outside printable ASCII (0x01, DEL, é) is shown as '?', which gives "A?B?C?".
        QCOMPARE(shownSerial(QStringLiteral("A\x01"
                                            "B\x7f"
                                            "C\u00e9")),
                 QStringLiteral("A?B?C?"));
        // A 150-character serial is cut to exactly kMaxSerialShown characters.
        QCOMPARE(shownSerial(QString(150, u'S')).size(), kMaxSerialShown);
    }

    // Checks the state of a fresh fixture: no device id, nothing connected, no settings timer (id
    // -1) but a settings callback set, and only "Offline" to pick.
    void defaults() {
        ConnectionFixture f(kNoLibrary);
        QCOMPARE(f.model->deviceId, qint64{0});
        QVERIFY(!f.model->mcuConnected);
        QVERIFY(!f.model->hostConnected);
        QCOMPARE(f.model->settingsTimerId, -1);
        QVERIFY(f.model->settingsCallback);
        QCOMPARE(f.controller->selectedDevice, QStringLiteral("Offline"));
        QCOMPARE(f.controller->deviceList, QStringList{QStringLiteral("Offline")});
        QCOMPARE(f.controller->fwVersion, QStringLiteral("25.05.001"));
        QVERIFY(!f.controller->scanning);
        QVERIFY(!f.controller->fwMode);
        QVERIFY(!f.controller->fwUpdateRunning);
        QVERIFY(!f.controller->configChangeRunning);
        QVERIFY(f.controller->selectedSerial.isEmpty());
        QVERIFY(f.controller->deviceIdBySerial.isEmpty());
        QVERIFY(!f.controller->isOldFW());
        // With the version cleared, isOldFW turns true, so an unknown version counts as old.
        f.controller->fwVersion = QString();
        QVERIFY(f.controller->isOldFW());
    }

    // One row for each of the six busy sources that the switch below sets.
    void busyGate_data() {
        QTest::addColumn<int>("which");
        for (int i = 0; i < 6; ++i) QTest::newRow(QByteArray::number(i).constData()) << i;
    }
    // Each busy source on its own makes isDataExchGoingOn true. The WithoutContAcq check leaves
    // out only continuous acquisition.
    void busyGate() {
        QFETCH(int, which);
        ConnectionFixture f(kNoLibrary);
        QVERIFY(!f.controller->isDataExchGoingOn());
        QVERIFY(!f.controller->isDataExchGoingOnWithoutContAcq());
        switch (which) {
            case 0: f.peers.continuousFlag = true; break;
            case 1: f.peers.singleShotFlag = true; break;
            case 2: f.peers.busyFlag = true; break;
            case 3: f.peers.injecting = true; break;
            case 4: f.controller->fwUpdateRunning = true; break;
            default: f.controller->configChangeRunning = true; break;
        }
        QVERIFY(f.controller->isDataExchGoingOn());
        // Row 0 sets only the continuous flag, so the second check must stay false there and be
        // true for the other five rows.
        QCOMPARE(f.controller->isDataExchGoingOnWithoutContAcq(), which != 0);
    }

    // Builds one acceptable image and four bad ones: the same bytes under a .txt name, a directory
    // named .zip, a file one byte over the size limit, and a path that does not exist.
    void firmwareUploadChecksSerialAndImage() {
        ConnectionFixture f(kNoLibrary);
        QTemporaryDir dir;
        const QString zip = dir.filePath(QStringLiteral("image.zip"));
        QFile file(zip);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("PK\x03\x04 image");
        file.close();
        const QString text = dir.filePath(QStringLiteral("image.txt"));
        QVERIFY(QFile::copy(zip, text));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.zip")));
        const QString big = dir.filePath(QStringLiteral("big.zip"));
        QFile bigFile(big);
        QVERIFY(bigFile.open(QIODevice::WriteOnly));
        // resize pads the file with zeros up to kMaxFirmwareImageBytes + 1, one byte past the
        // limit.
        QVERIFY(bigFile.resize(kMaxFirmwareImageBytes + 1));
        bigFile.close();

        // The progress callback only records that it ran. It must never run, because no upload
        // gets going.
        bool called = false;
        auto callback = [&called](int, int) { called = true; };
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("no scanned board")));
        // The serial is not yet in deviceIdBySerial, so the request is refused before the image is
        // looked at.
        QCOMPARE(f.controller->fwUpdate(QStringLiteral("SN9"), zip, callback), kFirmwareUploadRefused);
        // Any id makes the serial known, so the following calls get past the board check and reach
        // the image checks.
        f.controller->deviceIdBySerial.insert(QStringLiteral("SN9"), 10001);
        for (const QString& path :
             {text, dir.filePath(QStringLiteral("folder.zip")), big, dir.filePath(QStringLiteral("missing.zip"))}) {
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("no .zip image")));
            QCOMPARE(f.controller->fwUpdate(QStringLiteral("SN9"), path, callback), kFirmwareUploadRefused);
        }
        // A sound request reaches the binding, which refuses it without a library.
        const int status = f.controller->fwUpdate(QStringLiteral("SN9"), zip, callback);
        // The refusal comes from the binding, so the status is only known to differ from
        // QVTR_API_OK. Afterwards the running flag is cleared, the version is kept and the
        // callback has not run.
        QVERIFY(status != QVTR_API_OK);
        QVERIFY(!f.controller->fwUpdateRunning);
        QCOMPARE(f.controller->fwVersion, QStringLiteral("25.05.001"));
        QVERIFY(!called);
    }

    // The slot is set to 2 first, so a poll that reset it would show. With no board, neither
    // refreshSettings nor the settings callback changes the slot, mode or rate, or asks for a
    // repaint.
    void offlineSettingsPollDoesNothing() {
        ConnectionFixture f(kNoLibrary);
        const DeviceInfo before = f.device.info;
        f.settings.slot = 2;
        f.controller->refreshSettings();
        f.controller->callbackSettings(1, 0);
        QCOMPARE(f.settings.slot, 2);
        QCOMPARE(f.device.info.family.opMode, before.family.opMode);
        QCOMPARE(f.device.info.sampleRate, before.sampleRate);
        QCOMPARE(f.peers.mainPanelRepaints, 0);
    }

    // Offline, a changed leakage cannot be sent, so the setter returns false, yet the new value is
    // still stored locally and the main panel repaints.
    void leakagesOffline() {
        ConnectionFixture f(kNoLibrary);
        QVERIFY(f.model->setSpectralLeakage(2));  // unchanged: nothing to send
        QVERIFY(!f.model->setSpectralLeakage(0.5));
        QCOMPARE(f.settings.spectralLeakage, 0.5);
        QVERIFY(!f.settingsController->setDCLeakage(0.25));
        QCOMPARE(f.settings.dcLeakage, 0.25);
        QVERIFY(f.peers.mainPanelRepaints > 0);
    }

    // The FFT window and sample rate need the board and are refused. The window keeps "Blackman",
    // but the requested rate is stored anyway. Vref and periodogram length are accepted offline,
    // while zero and negative lengths are refused and leave 4096 in place.
    void settingsRefusedOffline() {
        ConnectionFixture f(kNoLibrary);
        QVERIFY(!f.settingsController->setFFTWindow(QStringLiteral("Kaiser")));
        QCOMPARE(f.settings.fftWindow, QStringLiteral("Blackman"));
        QVERIFY(!f.settingsController->setSampleRate(250));
        QCOMPARE(f.device.info.requestedSampleRate, 250);
        QVERIFY(f.settingsController->setVref(2.5));
        QCOMPARE(f.settings.vref, 2.5);
        QVERIFY(f.settingsController->setPeriodogramLength(4096));
        QCOMPARE(f.settings.sampleCount, 4096);
        QVERIFY(!f.settingsController->setPeriodogramLength(0));
        QVERIFY(!f.settingsController->setPeriodogramLength(-5));
        QCOMPARE(f.settings.sampleCount, 4096);
        QVERIFY(!f.controller->changeSlot(0));
    }

    // Without a library the part cannot be selected, and the device's part number stays what it
    // was.
    void failedPartSelectionChangesNothing() {
        ConnectionFixture f(kNoLibrary);
        const QString part = f.device.info.partNumber;
        QVERIFY(!f.model->createDeviceAndSettings(QStringLiteral("TQD824R"), OperationMode::dop_fw_acq_spi));
        QCOMPARE(f.device.info.partNumber, part);
    }

    // A window that goes away withdraws its own capture, never the one of the window after it.
    void screenshotCaptureFollowsItsLender() {
        // A controller with nothing attached has no capture to give.
        ScreenshotController screenshots;
        QVERIFY(!screenshots.capturePng());
        // The two ints serve only as distinct addresses that name the lenders; their equal values
        // play no part.
        const int first = 0;
        const int second = 0;
        screenshots.attach(&first, [] { return std::optional<QByteArray>("first"); });
        screenshots.attach(&second, [] { return std::optional<QByteArray>("second"); });
        // Detaching the older lender leaves the newer one's capture in place.
        screenshots.detach(&first);
        QCOMPARE(screenshots.capturePng().value_or(QByteArray()), QByteArray("second"));
        screenshots.detach(&second);
        QVERIFY(!screenshots.capturePng());
    }
};

// The GUI-less main creates a core application only, which is all these tests need since none of
// them shows a widget.
QTEST_GUILESS_MAIN(ConnectionUnitsTest)
#include "connection_units_test.moc"
