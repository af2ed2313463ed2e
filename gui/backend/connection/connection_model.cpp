/*
 * Carries the connection flow's library side. Connecting a board starts a library timer for the
 * settings poll, waits for the board to report its mode, picks the family whose mode options
 * contain that mode, and rebuilds the device description from the library's answers for the
 * selected part. The host poll is a second library timer kept apart from the settings poll. Both
 * timer ids are -1 while stopped, so repeated start and stop calls are harmless. The leakage
 * setters store into the settings model first and push to the library only while a board is
 * connected. Mode changes end in refreshOpMode, which resyncs the period options, the analysis
 * choice and the SPI baud settings.
 */
#include "gui/backend/connection/connection_model.h"

#include "gui/backend/connection/connection_peers.h"
#include "gui/backend/device/device.h"
#include "gui/backend/device/strict_integer.h"
#include "gui/backend/facade/generic_comm.h"
#include "gui/backend/settings/settings_model.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QThread>
#include <climits>

namespace vrlgui {
namespace {

// Used as the rate when the library reports no actual rate, and as the only option when it lists
// no usable rate.
constexpr int kMissingRate = 1000;
// The OSR assumed when there is no enumerated name, or the name does not parse strictly, or it
// exceeds INT_MAX.
constexpr int kDefaultOsr = 256;
// awaitBoardOpMode asks every 20 ms for at most 3 s, so about 150 reads before it gives up.
constexpr int kBoardModeWaitMs = 3000;
constexpr int kBoardModePollMs = 20;

// Rates below 1 are no rates; an answer without any gives the single default.
std::set<int> usableRates(const std::set<int>& rates) {
    std::set<int> usable;
    for (int rate : rates) {
        if (rate >= 1) usable.insert(rate);
    }
    return usable;
}

}  // namespace

ConnectionModel::ConnectionModel(GenericComm& comm, Device& device, SettingsModel& settings, ConnectionPeers& peers)
    : comm_(comm), device_(device), settings_(settings), peers_(peers) {}

ApiVersion ConnectionModel::getAPIVersion() { return comm_.getAPIVersion(); }
QString ConnectionModel::getServiceVersion() { return comm_.getServiceVersion(); }
QString ConnectionModel::getModuleNameandDescription() { return comm_.getModuleNameandDescription(); }
bool ConnectionModel::checkConnectionMCU() { return comm_.getConnectionStatus(); }
int ConnectionModel::getSlot() { return comm_.getSlot(); }
std::optional<int> ConnectionModel::getSampleRateFromComm() { return comm_.getActualSampleRateFromComm(); }

bool ConnectionModel::setSpectralLeakage(double kHz) {
    // An equal value skips both the store and the push, and answers true even while offline.
    if (kHz == settings_.spectralLeakage) return true;
    settings_.spectralLeakage = kHz;
    // Offline, the new value stays stored and false is returned.
    return mcuConnected && comm_.setSpectralLeakage();
}

bool ConnectionModel::setDCLeakage(double kHz) {
    if (kHz == settings_.dcLeakage) return true;
    settings_.dcLeakage = kHz;
    return mcuConnected && comm_.setDCLeakage();
}

bool ConnectionModel::setOpMode(OperationMode mode) {
    // The view is refreshed even when the library refuses the mode; the caller gets the library's
    // answer.
    const bool accepted = comm_.setOpMode(mode);
    refreshOpMode();
    return accepted;
}

void ConnectionModel::refreshOpMode() {
    // Period options are recomputed here without a rate; createDeviceAndSettings passes the actual
    // rate.
    settings_.setPeriodoOptions(device_.info.family, std::nullopt);
    const bool genericSpi = device_.info.family.isGenericSpi();
    const Analysis current = peers_.analysis();
    // Only an analysis already on INL or histogram is moved, to histogram for generic-SPI families
    // and to INL for others; any other analysis is left alone.
    if (current == Analysis::inl || current == Analysis::histogram) {
        peers_.setAnalysis(genericSpi ? Analysis::histogram : Analysis::inl);
    }
    if (genericSpi) {
        // Only generic-SPI families read a baud range; other families keep the SPI baud settings
        // stored last.
        const auto [low, high] = comm_.getSpiBaudrateRange();
        settings_.spiBaudMin = low;
        settings_.spiBaudMax = high;
        settings_.spiBaudRate = comm_.getSpiBaudrate();
    }
}

bool ConnectionModel::createDeviceAndSettings(const QString& part, OperationMode currentMode,
                                              BoardModeSwitch modeSwitch) {
    // Taken before the select, so a failed read can give the library its previous part back.
    const QString previousPart = device_.info.partNumber;
    if (!comm_.selectPartNumber(part)) return false;
    settings_.vref = comm_.getVref();
    const std::optional<int> resolution = comm_.getResolution();
    const std::optional<bool> twosComplement = comm_.getComplementof2();
    // A missing channel count becomes 0 and does not fail the rebuild.
    const int channels = comm_.getNoCh().value_or(0);
    // The family is the one setDeviceFamilyName stored, not one derived from the part.
    const QString familyName = settings_.familyName;
    const OperationMode defaultMode = comm_.getDefaultOpMode(familyName);
    const DeviceType type = comm_.getDeviceType();
    DeviceFamily family(DeviceFamily::allOpModes(), defaultMode, familyName, type);
    // Only a missing resolution or two's-complement answer fails the rebuild; by then the Vref has
    // already gone into the settings.
    if (!resolution || !twosComplement) {
        // The library holds the new part now; give it the one the description still shows.
        if (previousPart != part && !comm_.selectPartNumber(previousPart)) {
            qDebug("Part %s could not be selected again", qPrintable(previousPart));
        }
        return false;
    }
    DeviceInfo info(*twosComplement, family, part, channels, *resolution, {});
    // The mode switch runs before the description is replaced, so the refreshOpMode inside
    // setOpMode still sees the old family.
    if (modeSwitch == BoardModeSwitch::toFamilyDefault && currentMode != defaultMode) setOpMode(defaultMode);
    device_.info = std::move(info);
    peers_.deviceRebuilt(*resolution);

    // Example: no actual rate and options {0, -5} give rate 1000 and options {1000}, since
    // usableRates drops rates below 1.
    const int rate = comm_.getActualSampleRateFromComm().value_or(kMissingRate);
    std::set<int> options = usableRates(comm_.getSampleRateOptions().value_or(std::set<int>{}));
    if (options.empty()) options = {kMissingRate};
    device_.info.sampleRate = rate;
    settings_.setPeriodoOptions(device_.info.family, rate);
    device_.info.sampleRateOptions = std::move(options);

    // The register map is loaded last, once the part is fully described; a DAC part then passes
    // its channel count (0 when unknown) to the DAC model.
    loadRegisterMap();
    if (type == DeviceType::mdt_DAC) peers_.updateDACModelFromDevice(channels);
    return true;
}

void ConnectionModel::loadRegisterMap() {
    // A part without registers gets an empty map, so no fields of the previous part remain.
    if (!comm_.hasRegisters()) {
        device_.clearRegisterMap();
        return;
    }
    device_.parseBitFieldsandPopulateDevice(comm_.getSVDFile());
}

QString ConnectionModel::getDefaultDeviceName(const QString& family) { return comm_.getDefaultDeviceName(family); }

bool ConnectionModel::setDeviceFamilyName(const QString& family) {
    settings_.familyName = family;
    populateSupportedDevices(family);
    return true;
}

void ConnectionModel::populateSupportedDevices(const QString& family) {
    settings_.supportedDevices = comm_.getSupportedDevices(family);
}

QStringList ConnectionModel::getDeviceFamilies() { return comm_.getDeviceFamilies(); }

bool ConnectionModel::onListDevices(QMap<QString, int>& idBySerial, QMap<QString, bool>& bootloaderBySerial) {
    return comm_.listDevices(idBySerial, bootloaderBySerial);
}

void ConnectionModel::stopSettingsPoll() {
    if (settingsTimerId == -1) return;
    comm_.removeExternalTimer(settingsTimerId);
    settingsTimerId = -1;
}

bool ConnectionModel::onConnectMCU(qint64 id) {
    // Reconnecting the board that is already connected does nothing, and its poll and description
    // are kept.
    if (id == deviceId && mcuConnected) return true;
    // The previous board's poll is removed before that board is disconnected.
    stopSettingsPoll();
    if (mcuConnected) comm_.disconnectDevice();
    // Ids outside int are refused before the narrowing cast; any refusal also runs
    // disconnectDevice, which leaves mcuConnected false and no poll running.
    if (id < INT_MIN || id > INT_MAX || !comm_.initializeConnectionToMCU(static_cast<int>(id))) {
        disconnectDevice();
        return false;
    }
    // The poll starts while mcuConnected is still false; the controller's refreshSettings returns
    // early on that flag, so ticks before the connect ends do nothing.
    settingsTimerId = comm_.addExternalTimer(
        [this](int timerId, int userValue) {
            if (settingsCallback) settingsCallback(timerId, userValue);
        },
        kSettingsPollMs);
    // This may block the caller for up to 3 s.
    const OperationMode boardMode = awaitBoardOpMode();

    const QStringList families = getDeviceFamilies();
    // The default is the first listed family, or the stored one when none is listed; the first
    // family whose options contain the board's mode replaces it.
    QString family = families.isEmpty() ? settings_.familyName : families.first();
    for (const QString& candidate : families) {
        if (comm_.dllComm.getOpModesOptions(candidate).contains(boardMode)) {
            family = candidate;
            break;
        }
    }
    setDeviceFamilyName(family);
    settings_.deviceName = getDefaultDeviceName(family);
    // The first family stands in for a board whose mode is not known; its default mode may
    // belong to another kind of converter than the board carries.
    createDeviceAndSettings(
        settings_.deviceName, boardMode,
        boardMode == OperationMode::dop_unknown ? BoardModeSwitch::keep : BoardModeSwitch::toFamilyDefault);
    // The bit view starts over against the new part.
    peers_.resetBitAnalysis();

    mcuConnected = true;
    deviceId = id;
    // The board's own mode overwrites the family default that the rebuild wrote into the
    // description, dop_unknown included.
    device_.info.family.opMode = boardMode;
    // Runs again so the analysis and baud settings follow the final mode and family.
    refreshOpMode();
    return true;
}

OperationMode ConnectionModel::awaitBoardOpMode() {
    // A freshly connected board reports its mode with its first metadata, a moment after the
    // connect; asking before that would attribute every board to the first family.
    QElapsedTimer waited;
    waited.start();
    // Example: a board that reports its mode on the third read returns after about 40 ms.
    OperationMode mode = comm_.getOpMode();
    while (mode == OperationMode::dop_unknown && waited.elapsed() < kBoardModeWaitMs) {
        QThread::msleep(kBoardModePollMs);
        mode = comm_.getOpMode();
    }
    return mode;
}

void ConnectionModel::disconnectDevice() {
    // The flag falls first, then the poll stops, and only then does the library drop the board.
    mcuConnected = false;
    stopSettingsPoll();
    comm_.disconnectDevice();
}

void ConnectionModel::startPeriodicUpdateForAttachedDevices() { comm_.startPeriodicUpdateForAttachedDevices(); }

void ConnectionModel::startHostPoll() {
    // A running poll is kept, so repeated starts do not stack timers.
    if (hostPollTimerId != -1) return;
    hostPollTimerId = comm_.addExternalTimer(
        [this](int, int) {
            // An empty callback makes the tick do nothing.
            if (hostPollCallback) hostPollCallback();
        },
        kSettingsPollMs);
}

void ConnectionModel::stopHostPoll() {
    if (hostPollTimerId == -1) return;
    comm_.removeExternalTimer(hostPollTimerId);
    hostPollTimerId = -1;
}

std::pair<std::optional<int>, std::optional<int>> ConnectionModel::refreshMaxSampleRate() {
    // A part that is not delta-sigma answers (none, none) without asking the library.
    if (device_.info.family.deviceType != DeviceType::mdt_DS_ADC) return {};
    int osr = kDefaultOsr;
    if (const std::optional<QString> name = device_.getFieldCurrentEnumeratedName()) {
        const std::optional<qint64> value = parseStrictInteger(*name);
        // Example: a current name "128" gives OSR 128; a name that fails strict parsing keeps 256.
        if (value && *value <= INT_MAX) osr = static_cast<int>(*value);
    }
    comm_.setOSRValueInBacked(osr);
    qint64 azmux = 0;
    // A missing AZ_MUX field, or one with no value, pushes 0.
    if (const BitFieldPtr field = device_.fieldsByName.value(QStringLiteral("AZ_MUX"))) {
        azmux = field->value.value_or(0);
    }
    comm_.setAZMUXValueinBackend(static_cast<int>(azmux));
    // The maximum is asked only after both OSR and AZ_MUX were pushed.
    return comm_.getMaxSampleRateFromComm();
}

}  // namespace vrlgui
