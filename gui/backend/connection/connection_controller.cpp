#include "gui/backend/connection/connection_controller.h"

#include "gui/backend/connection/board_entry.h"
#include "gui/backend/connection/connection_model.h"
#include "gui/backend/connection/connection_peers.h"
#include "gui/backend/connection/host_text.h"
#include "gui/backend/device/device.h"
#include "gui/backend/facade/generic_comm.h"
#include "gui/backend/settings/settings_model.h"

#include <QDebug>
#include <QFileInfo>
#include <set>
#include <utility>

namespace vrlgui {
namespace {

// One per cent of the rate (samples per second in generic-SPI mode), in kHz.

}  // namespace

ConnectionController::ConnectionController(ConnectionModel& model, GenericComm& comm, Device& device,
                                           SettingsModel& settings, ConnectionPeers& peers)
    : model_(model), comm_(comm), device_(device), settings_(settings), peers_(peers) {
    model_.settingsCallback = [this](int timerId, int userValue) { callbackSettings(timerId, userValue); };
    model_.hostPollCallback = [this] { pollHost(); };
}

bool ConnectionController::onConnectHost(const QString& host) {
    bool done = false;
    if (model_.hostConnected) {
        model_.stopHostPoll();
        disconnectDevice();
        done = comm_.disconnect();
        model_.hostConnected = false;
        model_.mcuConnected = false;
    } else {
        const std::optional<QString> checked = checkedHost(host);
        if (!checked) {
            qDebug("Host refused: %s", qPrintable(host.left(kMaxHostBytes)));
            return false;
        }
        done = comm_.initializeConnectionToHost(*checked);
        if (done) model_.hostConnected = true;
    }
    if (!done) return false;
    settings_.deviceFamilies = model_.getDeviceFamilies();
    refreshDevices();
    if (model_.hostConnected) {
        model_.startPeriodicUpdateForAttachedDevices();
        model_.startHostPoll();
    } else {
        disconnectDevice();
    }
    return true;
}

void ConnectionController::refreshDevices() {
    comm_.setLogLevel();
    scanning = true;
    deviceIdBySerial.clear();
    deviceList.clear();
    QMap<QString, bool> bootloaderBySerial;
    const bool listed = model_.onListDevices(deviceIdBySerial, bootloaderBySerial);
    deviceList.append(kOfflineEntry);
    if (!listed) {
        scanning = false;
        // No list because the service is gone: said, and followed, as a lost connection is.
        if (followLostHost(comm_.lastScanFoundNoService())) return;
        disconnectDevice();
        return;
    }
    rebuildDeviceList(bootloaderBySerial);
    scanning = false;
    peers_.refreshConnection();
}

void ConnectionController::rebuildDeviceList(const QMap<QString, bool>& bootloaderBySerial) {
    // In the library's order, which the maps keyed by serial do not keep.
    for (const QString& serial : comm_.listedSerials()) {
        if (!deviceIdBySerial.contains(serial)) continue;
        const QString entry = boardEntry(serial, bootloaderBySerial.value(serial, false));
        if (!deviceList.contains(entry)) deviceList.append(entry);
    }
}

bool ConnectionController::onConnectMCU(int id) {
    if (id == model_.deviceId && model_.mcuConnected) return true;
    if (!model_.onConnectMCU(id)) return false;
    // The model leaves dop_unknown for a board whose mode it could not read: that board keeps its
    // mode until the user picks one.
    if (device_.info.family.opMode != OperationMode::dop_unknown) {
        model_.setOpMode(comm_.getDefaultOpMode(device_.info.family.name));
    }
    refreshSettings();
    return model_.mcuConnected;
}

void ConnectionController::disconnectDevice() {
    comm_.resetBufferLength(settings_.getCacheBufferSize(device_.info.sampleRate));
    peers_.clearResults();
    selectedDevice = kOfflineEntry;
    model_.disconnectDevice();
    model_.setDeviceFamilyName(kOfflineFamily);
    settings_.deviceName = kOfflinePart;
    model_.createDeviceAndSettings(kOfflinePart, OperationMode::dop_fw_acq_spi);
    // The bit view would read the last sample's bytes as a word of the fall-back part.
    peers_.resetBitAnalysis();
    peers_.refreshConnection();
    peers_.refreshMainPanel();
}

void ConnectionController::setFirmwareMode(bool on) {
    if (on) {
        model_.mcuConnected = false;
        fwMode = true;
        comm_.toggleHttpConnection(true);
        model_.startHostPoll();
    } else {
        fwMode = false;
        comm_.toggleHttpConnection(false);
    }
    refreshDevices();
}

void ConnectionController::pollHost() {
    if (!model_.hostConnected) return;
    if (fwMode) {
        followLostHost();
        return;
    }
    // A connected board's settings poll watches the host.
    if (model_.mcuConnected) return;
    // With no board nothing goes to the service, so nothing would show that it went: a board
    // scan asks it.
    if (comm_.scanBoards() != 0) followLostHost(comm_.lastScanFoundNoService());
}

bool ConnectionController::followLostHost(bool serviceMissing) {
    if (!model_.hostConnected) return false;
    const bool libraryHasHost = comm_.getHostConnectionStatus();
    if (libraryHasHost && !serviceMissing) return false;
    qDebug("Host lost%s", fwMode ? " in firmware-update mode" : "");
    model_.stopHostPoll();
    // Only a lost board or HTTP link makes the library forget the host; a scan that found no
    // service does not.
    if (libraryHasHost) comm_.disconnect();
    if (fwMode) {
        fwMode = false;
        comm_.toggleHttpConnection(false);
    }
    disconnectDevice();
    model_.hostConnected = false;
    deviceIdBySerial.clear();
    deviceList = QStringList{kOfflineEntry};
    selectedSerial.clear();
    if (connectionLostListener) connectionLostListener();
    return true;
}

void ConnectionController::getFWVersion(int id) { fwVersion = comm_.getFWVersion(id); }

bool ConnectionController::isOldFW() const { return fwVersion != kExpectedFirmwareVersion; }

bool ConnectionController::isUploadableImage(const QString& path) const {
    const QFileInfo image(path);
    return image.isFile() && image.suffix().compare(QStringLiteral("zip"), Qt::CaseInsensitive) == 0 &&
           image.size() > 0 && image.size() <= kMaxFirmwareImageBytes;
}

int ConnectionController::fwUpdate(const QString& serial, const QString& path, NativeListener callback) {
    if (!deviceIdBySerial.contains(serial)) {
        qDebug("Firmware upload refused: %s is no scanned board", qPrintable(shownSerial(serial)));
        return kFirmwareUploadRefused;
    }
    if (!isUploadableImage(path)) {
        qDebug("Firmware upload refused: %s is no .zip image of at most %lld bytes", qPrintable(path),
               static_cast<long long>(kMaxFirmwareImageBytes));
        return kFirmwareUploadRefused;
    }
    const int status =
        comm_.fwUpdate(serial, path, [this, callback = std::move(callback)](int sequence, int completion) {
            fwUpdateRunning = false;
            // The board runs the new image only once the upload completed.
            if (completion == 0) fwVersion = kExpectedFirmwareVersion;
            peers_.refreshConnection();
            if (callback) callback(sequence, completion);
        });
    if (status != 0) return status;
    fwUpdateRunning = true;
    peers_.refreshConnection();
    return 0;
}

bool ConnectionController::changeSlot(int slot) {
    if (slot == 0) return false;
    return comm_.setSlot(slot);
}

bool ConnectionController::checkConnectionMCU() { return model_.checkConnectionMCU(); }

bool ConnectionController::isDataExchGoingOn() const {
    return peers_.continuous() || isDataExchGoingOnWithoutContAcq();
}

bool ConnectionController::isDataExchGoingOnWithoutContAcq() const {
    return peers_.injectionRunning() || peers_.singleShot() || peers_.acquisitionBusy() || fwUpdateRunning ||
           configChangeRunning;
}

void ConnectionController::callbackSettings(int timerId, int userValue) {
    (void)timerId;
    (void)userValue;
    refreshSettings();
}

void ConnectionController::refreshSettings() {
    // A poll after the board went away would store failure answers into the offline part.
    if (!model_.mcuConnected) return;
    if (followLostConnection()) return;
    bool changed = false;
    bool connectionChanged = false;

    const OperationMode mode = comm_.getOpMode();
    if (mode != device_.info.family.opMode) changed = true;
    device_.info.family.opMode = mode;

    if (!configChangeRunning) {
        if (const std::optional<std::set<int>> options = comm_.getSampleRateOptions()) {
            std::set<int> usable;
            for (int rate : *options) {
                if (rate >= 1) usable.insert(rate);
            }
            if (!usable.empty()) {
                if (usable != device_.info.sampleRateOptions) changed = true;
                device_.info.sampleRateOptions = std::move(usable);
            }
        }
        const int before = device_.info.sampleRate;
        if (const std::optional<int> rate = comm_.getActualSampleRateFromComm()) {
            if (*rate != before) changed = true;
            device_.info.sampleRate = *rate;
        }
    }

    const int slot = model_.getSlot();
    if (slot != settings_.slot) changed = true;
    settings_.slot = slot;

    const bool continuous = comm_.isContAcq();
    if (continuous != peers_.continuous()) changed = connectionChanged = true;
    peers_.setContinuousFromLibrary(continuous);

    const bool injecting = comm_.isInj();
    if (injecting != peers_.injectionRunning()) changed = connectionChanged = true;
    peers_.setInjectionRunning(injecting);

    // Leakages that the rate now in force cannot take (set for another board, mode or rate) would
    // fail every FFT: they go to the rate's default as after a detected change.
    if (changed || !settings_.leakagesFitRate()) {
        const double leakage = settings_.defaultLeakageKHz();
        model_.setDCLeakage(leakage);
        model_.setSpectralLeakage(leakage);
        peers_.refreshMainPanel();
    }
    if (connectionChanged) peers_.refreshConnection();
}

bool ConnectionController::followLostConnection() {
    // The library drops a board that stopped answering, and with a dead link the host too,
    // without telling the program: only asking shows it.
    if (checkConnectionMCU() && comm_.getHostConnectionStatus()) return false;
    const qint64 id = model_.deviceId;
    // What ran on the board ends with it: no completion of its release will come over a dead
    // link, so the bar lets the user connect again.
    peers_.endExchangesOfLostBoard();
    disconnectDevice();  // stops the poll
    // Asked after the board's disconnect: a dying link has had that long to take the host along.
    const bool hostKept = comm_.getHostConnectionStatus();
    qDebug("Board %lld lost; host %s", static_cast<long long>(id), hostKept ? "kept" : "lost");
    if (!hostKept) {
        model_.stopHostPoll();
        model_.hostConnected = false;
        deviceIdBySerial.clear();
        deviceList = QStringList{kOfflineEntry};
    }
    if (connectionLostListener) connectionLostListener();
    return true;
}

bool ConnectionController::saveRegisterValue(int address, int value) { return comm_.saveRegisterValue(address, value); }

}  // namespace vrlgui
