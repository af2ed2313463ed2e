// The connection flows through the real library against the simulator: host connect and the
// board list with a board in its bootloader, board connect with the settings poll, going
// offline and connecting again, part and family switches with their register maps, mode and
// rate changes, the poll's change detection, the firmware upload and the host disconnect.
#include "connection_fixture.h"
#include "dal/core/qvtr_dal.h"
#include "gui/backend/connection/board_entry.h"
#include "sim/sim_server.h"
#include "tests/gui/support/event_loop_wait.h"
#include "tests/gui/support/sim_rig.h"

#include <QSet>
#include <QtTest>
#include <cstddef>
#include <cstdlib>

using namespace vrlgui;
using namespace vrlgui::test;

namespace {

const QString kHost = QStringLiteral("127.0.0.2");  // not the local host: no start script
// Serials of the three simulated boards: the SAR part, the delta-sigma part running its
// application, and the delta-sigma part held in its bootloader.
const QString kSarSerial = QStringLiteral("SNSAR1");
const QString kDsSerial = QStringLiteral("SNDS3");
const QString kBootSerial = QStringLiteral("SNBOOT2");

}  // namespace

// The slots share one simulator and one fixture and run in declaration order. Each slot starts
// from the connection state the previous one left, so the host connect must come first and
// reordering slots breaks later checks.
class ConnectionSimTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SimRig> sim_;
    std::unique_ptr<ConnectionFixture> f_;

    // Returns -1 for a serial the controller has not listed, which the `id > 0` checks reject.
    int idOf(const QString& serial) const { return f_->controller->deviceIdBySerial.value(serial, -1); }

    // Counts polls in a stretch of wall-clock time; used only where the expected count is zero,
    // which bunching cannot hide.
    int pollsDuring(int ms) {
        const int before = f_->polls;
        QTest::qWait(ms);
        return f_->polls - before;
    }

    // The timers that ran the next `count` polls (none when they did not come). Their ids, not
    // their number in a stretch of wall-clock time, tell one poll timer from two: a loaded machine
    // delays and bunches the ticks, and those queued during a connect arrive after it.
    QSet<int> timersOfNextPolls(int count) {
        // The count is taken before waiting, so only polls that arrive after this call are
        // gathered.
        const size_t first = f_->pollTimers.size();
        // If `waitFor` gives up, the empty set compares unequal to any one-timer set, and the
        // check fails.
        if (!waitFor([&] { return f_->pollTimers.size() >= first + static_cast<size_t>(count); })) return {};
        return QSet<int>(f_->pollTimers.begin() + static_cast<std::ptrdiff_t>(first), f_->pollTimers.end());
    }

private slots:
    // Board 2 runs older firmware in its bootloader; it is the target of the upload test.
    void initTestCase() {
        sim_ = std::make_unique<SimRig>(
            std::vector<std::string>{"--address", kHost.toStdString(), "--verbose", "0", "--fast", "--board",
                                     "id=1,part=TQS7430D-10,serial=SNSAR1,fw=25.05.001", "--board",
                                     "id=2,part=TQD824R,serial=SNBOOT2,fw=25.04.000,state=bootloader", "--board",
                                     "id=3,part=TQD824R,serial=SNDS3,fw=25.05.001"});
        QVERIFY2(sim_->ok(), sim_->error().c_str());
        // The stage directory is the install prefix from which the firmware folder is derived.
        f_ = std::make_unique<ConnectionFixture>(VRL_QVTR_DAL_PATH, QStringLiteral(VRL_STAGE_DIR));
        QVERIFY(f_->comm->dllComm.isLibraryCompatible());
    }

    // Library resources are released while the simulator still runs, and the simulator is stopped
    // last.
    void cleanupTestCase() {
        if (f_) f_->comm->cleanupResources();
        f_.reset();
        sim_.reset();
    }

    void hostConnectListsTheBoards() {
        // The padded address shows that blanks around the host are trimmed before connecting.
        QVERIFY(f_->controller->onConnectHost(QStringLiteral("  ") + kHost + QStringLiteral(" ")));
        QVERIFY(f_->model->hostConnected);
        QVERIFY(!f_->model->mcuConnected);
        QVERIFY(f_->settings.deviceFamilies.contains(QStringLiteral("TQS74x0")));
        QVERIFY(f_->settings.deviceFamilies.contains(QStringLiteral("TQD82xR")));
        QCOMPARE(f_->controller->deviceList,
                 (QStringList{QStringLiteral("Offline"), QStringLiteral("Zemkor Tarvik Data Capture Board SN:SNSAR1 "),
                              QStringLiteral("Zemkor Tarvik Data Capture Board SN:SNDS3 "),
                              QStringLiteral("Zemkor Tarvik Data Capture Board SN:SNBOOT2 Bootloader Mode")}));
        QVERIFY(!f_->controller->scanning);
        // The bootloader board is listed under an id above 10000, not its simulator id 2.
        QVERIFY(idOf(kBootSerial) > 10000);
        // No board: the device stays the offline part and no poll runs.
        QCOMPARE(f_->device.info.partNumber, QStringLiteral("TQS7430D-10"));
        // -1 marks that no settings poll timer is running.
        QCOMPARE(f_->model->settingsTimerId, -1);
    }

    void boardConnectStartsTheSettingsPoll() {
        const int id = idOf(kSarSerial);
        QVERIFY(id > 0);
        QVERIFY(f_->controller->onConnectMCU(id));
        QVERIFY(f_->model->mcuConnected);
        QCOMPARE(f_->model->deviceId, qint64{id});
        // A running poll timer has an id other than -1.
        QVERIFY(f_->model->settingsTimerId != -1);
        QCOMPARE(f_->settings.familyName, QStringLiteral("TQS74x0"));
        QCOMPARE(f_->settings.deviceName, QStringLiteral("TQS7430D-10"));
        QVERIFY(f_->settings.supportedDevices.contains(QStringLiteral("TQS7410-10")));
        QCOMPARE(f_->device.info.partNumber, QStringLiteral("TQS7430D-10"));
        QCOMPARE(f_->device.info.resolution, 16);
        QCOMPARE(f_->device.info.family.deviceType, DeviceType::mdt_SAR_ADC);
        QCOMPARE(f_->device.info.family.opMode, OperationMode::dop_fw_acq_spi);
        QVERIFY(!f_->device.info.sampleRateOptions.empty());
        QVERIFY(f_->device.registerAddresses.isEmpty());  // the SAR parts have no registers
        // Connecting a board resets the bit analysis at least once.
        QVERIFY(f_->peers.bitResets > 0);
        QVERIFY(f_->controller->checkConnectionMCU());
        // Two consecutive polls both come from the model's one timer.
        QCOMPARE(timersOfNextPolls(2), QSet<int>{f_->model->settingsTimerId});
        // The connected board again: nothing to do.
        const int timer = f_->model->settingsTimerId;
        // Connecting the already connected board keeps the same timer id, so no second poll timer
        // is started.
        QVERIFY(f_->controller->onConnectMCU(id));
        QCOMPARE(f_->model->settingsTimerId, timer);
    }

    void partSwitchWithinTheFamily() {
        // Switching within the family to the 12-bit part drops the sample width to two bytes.
        QVERIFY(f_->model->createDeviceAndSettings(QStringLiteral("TQS7410-10"), f_->device.info.family.opMode));
        QCOMPARE(f_->device.info.partNumber, QStringLiteral("TQS7410-10"));
        QCOMPARE(f_->device.info.resolution, 12);
        QVERIFY(!f_->device.info.twosComplement);
        QCOMPARE(f_->settings.getNoBytes(), 2);
        // An unknown part is refused, and the current part stays as it was.
        QVERIFY(!f_->model->createDeviceAndSettings(QStringLiteral("NO-SUCH-PART"), f_->device.info.family.opMode));
        QCOMPARE(f_->device.info.partNumber, QStringLiteral("TQS7410-10"));
        // Restores the 16-bit part for the slots that follow.
        QVERIFY(f_->model->createDeviceAndSettings(QStringLiteral("TQS7430D-10"), f_->device.info.family.opMode));
        QCOMPARE(f_->device.info.resolution, 16);
    }

    void rateChange() {
        QVERIFY(f_->device.info.sampleRateOptions.size() > 1);
        const int current = f_->device.info.sampleRate;
        int other = current;
        // The loop keeps the last option that differs from the current rate; the size check above
        // guarantees there is one.
        for (int rate : f_->device.info.sampleRateOptions) {
            if (rate != current) other = rate;
        }
        const int repaints = f_->peers.mainPanelRepaints;
        QVERIFY(f_->settingsController->setSampleRate(other));
        QCOMPARE(f_->device.info.requestedSampleRate, other);
        QCOMPARE(f_->device.info.sampleRate, other);
        // The fixture's hook clears this flag once the binding reports that the change has
        // finished.
        QVERIFY(!f_->controller->configChangeRunning);
        QVERIFY(f_->peers.mainPanelRepaints > repaints);
        // Reading the settings back from the board keeps the new rate, so the board took it.
        f_->controller->refreshSettings();
        QCOMPARE(f_->device.info.sampleRate, other);
        // A zero rate is refused.
        QVERIFY(!f_->settingsController->setSampleRate(0));
    }

    void modeChangeIsDetectedByThePoll() {
        // Generator mode is set through the model, and a refresh must pick it up and repaint the
        // panel.
        QVERIFY(f_->model->setOpMode(OperationMode::dop_gen_spi));
        const int repaints = f_->peers.mainPanelRepaints;
        f_->controller->refreshSettings();
        QCOMPARE(f_->device.info.family.opMode, OperationMode::dop_gen_spi);
        QVERIFY(f_->peers.mainPanelRepaints > repaints);
        // One per cent of the simulator's 800 samples per second, in kHz.
        QCOMPARE(f_->device.info.sampleRate, 800);
        QCOMPARE(f_->settings.dcLeakage, 0.008);
        QCOMPARE(f_->settings.spectralLeakage, 0.008);
        // Refreshing the mode loads the generator's sample-count options and the SPI baud rate.
        f_->model->refreshOpMode();
        QCOMPARE(f_->settings.sampleCount, 512);
        QCOMPARE(*f_->settings.sampleCountOptions.begin(), 32);
        QVERIFY(f_->settings.spiBaudRate.has_value());

        // A change the program did not make itself reaches it through the 500 ms poll.
        QVERIFY(f_->comm->setOpMode(OperationMode::dop_fw_acq_spi));
        QTRY_COMPARE_WITH_TIMEOUT(f_->device.info.family.opMode, OperationMode::dop_fw_acq_spi, 3000);
        // Leaving generator mode brings both leakages back to 2.0.
        QCOMPARE(f_->settings.dcLeakage, 2.0);
        QCOMPARE(f_->settings.spectralLeakage, 2.0);
        // Nothing changed since: the poll leaves the leakages alone.
        QVERIFY(f_->model->setDCLeakage(1.5));
        // One poll runs after the leakage is set to 1.5, and the value survives it.
        QVERIFY(!timersOfNextPolls(1).isEmpty());
        QCOMPARE(f_->settings.dcLeakage, 1.5);
        // Restores the leakage for later slots.
        QVERIFY(f_->settingsController->setDCLeakage(2));
    }

    void fftWindowNeedsTheBoard() {
        // Sets a Kaiser window and then restores Blackman.
        QVERIFY(f_->settingsController->setFFTWindow(QStringLiteral("Kaiser")));
        QCOMPARE(f_->settings.fftWindow, QStringLiteral("Kaiser"));
        QVERIFY(f_->settingsController->setFFTWindow(QStringLiteral("Blackman")));
    }

    void offlineAndConnectAgainLeaveOnePoll() {
        // Switches to the 12-bit part first, so the return to the 16-bit offline part on
        // disconnect can be seen.
        f_->model->createDeviceAndSettings(QStringLiteral("TQS7410-10"), f_->device.info.family.opMode);
        f_->controller->disconnectDevice();
        QVERIFY(!f_->model->mcuConnected);
        QCOMPARE(f_->model->settingsTimerId, -1);
        QCOMPARE(f_->controller->selectedDevice, QStringLiteral("Offline"));
        QCOMPARE(f_->device.info.partNumber, QStringLiteral("TQS7430D-10"));
        QCOMPARE(f_->device.info.family.name, QStringLiteral("TQS74x0"));
        QCOMPARE(f_->device.info.resolution, 16);
        QVERIFY(f_->peers.resultClears > 0);
        QTest::qWait(100);  // polls already queued
        // No poll runs in 1200 ms, more than two poll periods, once the board is disconnected.
        QCOMPARE(pollsDuring(1200), 0);

        // Reconnecting must replace the stopped timer, not add a second one beside a leftover.
        QVERIFY(f_->controller->onConnectMCU(idOf(kSarSerial)));
        // Two timers, both at 500 ms, would each run some of four polls in a row.
        QCOMPARE(timersOfNextPolls(4), QSet<int>{f_->model->settingsTimerId});
    }

    void familySwitchReadsTheRegisterMap() {
        QVERIFY(f_->controller->onConnectMCU(idOf(kDsSerial)));
        QCOMPARE(f_->settings.familyName, QStringLiteral("TQD82xR"));
        QCOMPARE(f_->device.info.family.name, QStringLiteral("TQD82xR"));
        QCOMPARE(f_->device.info.partNumber, QStringLiteral("TQD824R"));
        QCOMPARE(f_->device.info.family.deviceType, DeviceType::mdt_DS_ADC);
        // The delta-sigma part is 24-bit, so each sample takes three bytes.
        QCOMPARE(f_->device.info.resolution, 24);
        QCOMPARE(f_->settings.getNoBytes(), 3);
        QCOMPARE(f_->device.registerAddresses.size(), 16);
        QCOMPARE(f_->device.registerSizeBits.value(0), 24);
        // Register 0xE has a reset value of 0xB in the loaded map.
        QCOMPARE(f_->device.registerResetValue.value(0xE), qint64{0xB});
        QVERIFY(f_->device.fieldsByName.contains(QStringLiteral("OSR")));
        // The chip answers with the same map: its identity register holds the map's reset value.
        QCOMPARE(f_->comm->getRegisterValue(0xE), std::optional<int>(0xB));
        // `refreshMaxSampleRate` returns a pair of optional bounds, and both must be read.
        const auto [low, high] = f_->model->refreshMaxSampleRate();
        QVERIFY(low.has_value() && high.has_value());

        // Another part of the family reads its own map.
        QVERIFY(f_->model->createDeviceAndSettings(QStringLiteral("TQD822R"), f_->device.info.family.opMode));
        QCOMPARE(f_->device.registerAddresses.size(), 16);
        QCOMPARE(f_->device.info.partNumber, QStringLiteral("TQD822R"));
        QVERIFY(f_->model->createDeviceAndSettings(QStringLiteral("TQD824R"), f_->device.info.family.opMode));

        // Back to a part without registers: the map goes with the part.
        f_->controller->disconnectDevice();
        QVERIFY(f_->device.registerAddresses.isEmpty());
        QCOMPARE(f_->device.info.family.deviceType, DeviceType::mdt_SAR_ADC);
    }

    void firmwareUploadToTheBoardInItsBootloader() {
        // Firmware mode and the HTTP link are switched on before listing, so the bootloader board
        // is offered for upload.
        f_->controller->fwMode = true;
        f_->comm->toggleHttpConnection(true);
        f_->controller->refreshDevices();
        QVERIFY(f_->controller->deviceIdBySerial.contains(kBootSerial));
        QTemporaryDir dir;
        const QString zip = dir.filePath(QStringLiteral("board_25_05_001.zip"));
        QFile file(zip);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The image starts with the standard ZIP local-header signature followed by 3000 filler
        // bytes, 3004 bytes in all.
        const QByteArray image = QByteArray("PK\x03\x04") + QByteArray(3000, 'i');
        file.write(image);
        file.close();

        // Starts from the bootloader board's old version.
        f_->controller->fwVersion = QStringLiteral("25.04.000");
        int completions = 0;
        int status = -1;
        // The callback counts completions and keeps the last status.
        const int started = f_->controller->fwUpdate(kBootSerial, zip, [&](int, int s) {
            ++completions;
            status = s;
        });
        // The upload runs in the background: the call returns OK at once and marks an exchange as
        // running, and the version is unchanged until it completes.
        QCOMPARE(started, QVTR_API_OK);
        QVERIFY(f_->controller->fwUpdateRunning);
        QVERIFY(f_->controller->isDataExchGoingOn());
        QCOMPARE(f_->controller->fwVersion, QStringLiteral("25.04.000"));
        // Waits up to 15 s for exactly one completion.
        QTRY_COMPARE_WITH_TIMEOUT(completions, 1, 15000);
        QCOMPARE(status, QVTR_API_OK);
        QVERIFY(!f_->controller->fwUpdateRunning);
        QCOMPARE(f_->controller->fwVersion, QStringLiteral("25.05.001"));
        // The simulator stored one upload of exactly the image's size.
        const auto stored = sim_->server().Service().Uploads().Entries();
        QCOMPARE(stored.size(), size_t{1});
        QCOMPARE(stored.front().bytes, static_cast<size_t>(image.size()));

        // After its reboot the board runs its application again and reports its version.
        f_->comm->toggleHttpConnection(false);
        f_->controller->fwMode = false;
        // Each try refreshes the list and then looks for the board's normal, non-bootloader entry,
        // for up to 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(
            (f_->controller->refreshDevices(), f_->controller->deviceList.contains(boardEntry(kBootSerial, false))),
            10000);
        // The board still reports 25.04.000 after the reboot, which the controller counts as old
        // firmware.
        f_->controller->getFWVersion(idOf(kBootSerial));
        QCOMPARE(f_->controller->fwVersion, QStringLiteral("25.04.000"));
        QVERIFY(f_->controller->isOldFW());
    }

    void hostDisconnectGoesOffline() {
        QVERIFY(f_->controller->onConnectMCU(idOf(kSarSerial)));
        // Connecting to the already connected host disconnects it, and the call still succeeds.
        QVERIFY(f_->controller->onConnectHost(kHost));
        QVERIFY(!f_->model->hostConnected);
        QVERIFY(!f_->model->mcuConnected);
        QCOMPARE(f_->model->settingsTimerId, -1);
        QCOMPARE(f_->controller->deviceList, QStringList{QStringLiteral("Offline")});
        QCOMPARE(f_->device.info.partNumber, QStringLiteral("TQS7430D-10"));
        QTest::qWait(100);
        // The host disconnect also stops the settings poll, so no poll runs in 1100 ms.
        QCOMPARE(pollsDuring(1100), 0);
    }
};

QTEST_GUILESS_MAIN(ConnectionSimTest)
#include "connection_sim_test.moc"
