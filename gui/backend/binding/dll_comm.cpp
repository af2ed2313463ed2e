/*
 * Binds the program to the board access library. The constructor sizes the sample buffer and the
 * FFT arrays from the settings, opens the native listener channel, then loads the shared library.
 * It accepts that library only when the library's API version passes the rule. Each call looks up
 * its entry point and returns a fallback or false when the entry is missing or returns a non-zero
 * status. Counts, ranges and null pointers are checked before library arrays are read. Connecting
 * a board, selecting a part and changing the slot bring the sample buffer back to the settings
 * after they succeed. cleanupResources ends everything once.
 */
#include "gui/backend/binding/dll_comm.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <mutex>
#include <vector>

#include "gui/backend/binding/dll_comm_internal.h"
#include "client/api_version_rule.h"
#include "client/dal_library_path.h"
#include "gui/backend/binding/native_channel.h"

namespace vrlgui {
namespace {

// A library of another API version is never unloaded: its threads may still run.
void KeepLoadedForever(std::unique_ptr<vrl::platform::SharedLibrary> library) {
    // Both statics are function-local. The vector is allocated and never deleted, so no destructor
    // at process exit unloads the libraries it holds. The mutex covers concurrent callers.
    static std::mutex lock;
    static auto* kept = new std::vector<std::unique_ptr<vrl::platform::SharedLibrary>>();
    std::lock_guard<std::mutex> guard(lock);
    kept->push_back(std::move(library));
}

template <typename Enum>
std::optional<Enum> EnumFromIndex(long long index, int count) {
    // With count 4, indices 0 to 3 convert; -1 or 4 give nullopt, and the callers then use their
    // fallback.
    if (index < 0 || index >= count) return std::nullopt;
    return static_cast<Enum>(index);
}

}  // namespace

DllComm::DllComm(BindingModels models, BindingPaths paths)
    : models_(models),
      paths_(std::move(paths)),
      sampleBuffer_(models.settings.getCacheBufferSize(models.device.sampleRate()), models.settings.getNoBytes()) {
    const int n = models_.settings.sampleCount();
    // A sample count of zero or less gives empty FFT arrays and no frequency axis.
    const int half = n > 0 ? n / 2 : 0;
    const auto halfSize = static_cast<std::size_t>(half);
    publishedFft_.inputPSD.assign(halfSize, 0.0);
    publishedFft_.signalPSD.assign(halfSize, 0.0);
    publishedFft_.hdn.assign(halfSize, 0.0);
    publishedFft_.noisePSD.assign(halfSize, 0.0);
    publishedFft_.spectrumFreq.assign(halfSize, 0.0);
    publishedFft_.harmonicsFreq.assign(halfSize, 0.0);
    publishedFft_.harmonicsTones.assign(halfSize, 0.0);
    // The copy is taken before the loop, so only the working copy receives the frequency axis
    // here.
    workingFft_ = publishedFft_;
    const double rate = models_.device.sampleRate();
    // Bin i lies at i·rate/n. For example, with n = 1024 and rate 1000, bin 1 is at about 0.977
    // and the last bin, 511, is at about 499.0.
    for (int i = 0; i < half; ++i) workingFft_.spectrumFreq[static_cast<std::size_t>(i)] = i * rate / n;

    channel_ = NativeChannel::Open(
        [this](NativeCallKind kind, int first, int second) { deliver(static_cast<int>(kind), first, second); });
    // Loading continues without a channel; the library can still be opened and queried.
    if (!channel_) qDebug().noquote() << "qvtr_dal: no listener channel left; requests are refused";

    // An empty configured path means the library is searched for beside the program or in the
    // install prefix.
    std::string path = paths_.libraryPath.empty() ? vrl::client::FindDalLibraryForThisProgram() : paths_.libraryPath;
    if (path.empty()) {
        qDebug().noquote() << "qvtr_dal: libqvtr_dal.so not found beside the program or in the install prefix";
        return;
    }
    // A relative path is refused before any loading is tried, leaving library_ null.
    if (!std::filesystem::path(path).is_absolute()) {
        qDebug().noquote() << "qvtr_dal: library path is not absolute:" << QString::fromStdString(path);
        return;
    }
    std::string reason;
    library_ = vrl::platform::SharedLibrary::Open(path, &reason);
    // Every early return leaves library_ null, so isLibraryOpen() and isLibraryCompatible() stay
    // false.
    if (!library_) {
        qDebug().noquote() << "qvtr_dal: cannot load" << QString::fromStdString(path) << ":"
                           << QString::fromStdString(reason);
        return;
    }
    // The version is asked of the library just opened, before compatible_ is set.
    ApiVersion version = getAPIVersion();
    // Any 1.4.x; the development version is never asked for.
    const vrl::client::ApiVersionRule rule{kApiMajor, kApiMinor, 0, std::nullopt};
    // A failed version query makes version.ok false, so the library counts as incompatible even
    // when the numbers would match.
    compatible_ = version.ok && vrl::client::IsAccepted(vrl::client::CompareApiVersion(
                                    vrl::client::ApiVersion{version.major, version.minor, version.patch, 0}, rule));
    if (!compatible_) qDebug().noquote() << "qvtr_dal: library of another API version; it is not used";
}

DllComm::~DllComm() { cleanupResources(); }

// Both checks turn false after cleanup, whatever became of the library object.
bool DllComm::isLibraryOpen() const { return library_ != nullptr && !cleanedUp_; }
bool DllComm::isLibraryCompatible() const { return isLibraryOpen() && compatible_; }

// The sequence wraps to 0 once it reaches kSequenceLimit, and a negative value also restarts at 0;
// for example, 5 becomes 6.
int DllComm::NextSequenceNumber(int current) { return current >= kSequenceLimit || current < 0 ? 0 : current + 1; }

void DllComm::advanceSequence() { sequenceNumber_ = NextSequenceNumber(sequenceNumber_); }

// ---- Module, host and service ------------------------------------------------------------------

ApiVersion DllComm::getAPIVersion() {
    ApiVersion version;
    auto f = VRL_DAL_ANY(QVTR_DAL_GetAPIVersion);
    if (f == nullptr) return version;
    std::uint8_t major = 0, minor = 0, patch = 0;
    // The numbers are copied even on failure; callers must look at ok first.
    version.ok = f(&major, &minor, &patch) == 0;
    version.major = major;
    version.minor = minor;
    version.patch = patch;
    return version;
}

QString DllComm::getModuleNameandDescription() {
    auto name = VRL_DAL_ANY(QVTR_DAL_GetModuleName);
    auto version = VRL_DAL_ANY(QVTR_DAL_GetModuleVersion);
    // The name is required; the version is appended only when its own query succeeds, as "
    // Version:" followed by the text.
    if (name == nullptr) return {};
    const char* nameText = nullptr;
    if (name(&nameText) != 0) return {};
    QString text = TextFromLibrary(nameText, kLongTextCap);
    const char* versionText = nullptr;
    if (version != nullptr && version(&versionText) == 0)
        text += QStringLiteral(" Version:") + TextFromLibrary(versionText, kLongTextCap);
    return text;
}

QString DllComm::getServiceVersion() {
    QString text = QStringLiteral("QVTR Pontavo Service version:");
    auto f = VRL_DAL(QVTR_DAL_GetServiceVersion);
    // On any failure the caller still gets the bare prefix, with no number after it.
    if (f == nullptr) return text;
    std::uint8_t major = 0, minor = 0, patch = 0;
    if (f(&major, &minor, &patch) != 0) return text;
    return text + QString::number(major) + QLatin1Char('.') + QString::number(minor) + QLatin1Char('.') +
           QString::number(patch);
}

bool DllComm::setLogLevel() {
    auto f = VRL_DAL(QVTR_DAL_SetLogLevel);
    return f != nullptr && f(QVTR_LOG_LEVEL_ERROR) == 0;
}

bool DllComm::initializeConnectionToHost(const QString& host) {
    auto f = VRL_DAL(QVTR_DAL_HostConnect);
    if (f == nullptr) return false;
    // The UTF-8 bytes are kept in a local so the pointer stays valid for the whole call.
    QByteArray text = host.toUtf8();
    return f(text.constData()) == 0;
}

bool DllComm::disconnect() {
    auto f = VRL_DAL(QVTR_DAL_HostDisconnect);
    return f != nullptr && f(1) == 0;
}

bool DllComm::getHostConnectionStatus() {
    auto f = VRL_DAL(QVTR_DAL_HostGetConnectionStatus);
    if (f == nullptr) return false;
    bool connected = false;
    const char* host = nullptr;
    // Only the connected flag counts; the host text the library returns is ignored.
    return f(&connected, &host) == 0 && connected;
}

void DllComm::toggleHttpConnection(bool on) {
    if (auto f = VRL_DAL(QVTR_DAL_HostActivateHttpConnection)) f(on ? 1 : 0);
}

void DllComm::startPeriodicUpdateForAttachedDevices() {
    if (auto f = VRL_DAL(QVTR_DAL_SetPeriodicUpdateForAttachedDevices)) f(30);
}

// ---- Boards ----------------------------------------------------------------------------------

int DllComm::scanBoards() {
    auto find = VRL_DAL(QVTR_DAL_FindAttachedDevices);
    std::int32_t found = 0;
    // A missing entry point is recorded as NOT_SUPPORTED, so lastScanFoundNoService() then returns
    // false.
    lastScanStatus_ = find != nullptr ? find(&found) : QVTR_API_ERR_NOT_SUPPORTED;
    return lastScanStatus_;
}

bool DllComm::lastScanFoundNoService() const {
    // Only these connection and host statuses mean that no service answered; any other status,
    // including success, returns false.
    switch (lastScanStatus_) {
        case QVTR_API_ERR_CONNECTION_ABORTED:
        case QVTR_API_ERR_CONNECTION_SHUTDOWN:
        case QVTR_API_ERR_HOST_NOT_AVAILABLE:
        case QVTR_API_ERR_CONTROL_CONNECT:
        case QVTR_API_ERR_NO_HOST:
        case QVTR_API_ERR_HOST_ISSUES:
        case QVTR_API_ERR_RX_TIMEOUT: return true;
        default: return false;
    }
}

bool DllComm::listDevices(QMap<QString, int>& idBySerialOut, QMap<QString, bool>& bootloaderBySerial) {
    auto allIds = VRL_DAL(QVTR_DAL_GetAllDevicesIDs);
    auto serialOf = VRL_DAL(QVTR_DAL_GetDeviceSN);
    auto isBootloader = VRL_DAL(QVTR_DAL_IsBootloaderMode);
    // The cached map and list are emptied before any check, so a failed listing leaves them empty.
    idBySerial_.clear();
    listedSerials_.clear();
    if (allIds == nullptr || serialOf == nullptr || isBootloader == nullptr) return false;
    if (scanBoards() != 0) return false;
    const std::int32_t* idArray = nullptr;
    std::int32_t count = 0;
    if (allIds(&idArray, &count) != 0 || count <= 0 || idArray == nullptr) return false;
    // At most kMaxListEntries ids are read, however many the library reports.
    std::vector<int> ids(idArray, idArray + std::min(count, kMaxListEntries));
    QMap<QString, bool> bootloaders;
    for (int id : ids) {
        const char* serialText = nullptr;
        if (serialOf(id, &serialText) != 0 || serialText == nullptr) continue;
        QString serial = TextFromLibrary(serialText, kLongTextCap);
        // When two ids report the same serial, the later id wins in the map, and the serial is
        // listed only once.
        idBySerial_.insert(serial, id);
        if (!listedSerials_.contains(serial)) listedSerials_.append(serial);
        bool bootloader = false;  // a cell of this board's own
        // A failed bootloader query counts as "not in bootloader".
        if (isBootloader(id, &bootloader) != 0) bootloader = false;
        bootloaders.insert(serial, bootloader);
    }
    // The caller's maps are added to, not cleared, so their earlier keys remain.
    for (auto it = idBySerial_.cbegin(); it != idBySerial_.cend(); ++it) idBySerialOut.insert(it.key(), it.value());
    for (auto it = bootloaders.cbegin(); it != bootloaders.cend(); ++it)
        bootloaderBySerial.insert(it.key(), it.value());
    return true;
}

QString DllComm::getFWVersion(int id) {
    auto f = VRL_DAL(QVTR_DAL_GetFwVersion);
    if (f == nullptr) return {};
    const char* text = nullptr;
    if (f(id, &text) != 0) return {};
    return TextFromLibrary(text, kLongTextCap);
}

bool DllComm::initializeConnectionToMCU(int id) {
    auto f = VRL_DAL(QVTR_DAL_DeviceConnect);
    if (f == nullptr || f(id) != 0) return false;
    bringBufferToSettings();
    return true;
}

bool DllComm::disconnectDevice() {
    auto f = VRL_DAL(QVTR_DAL_DeviceDisconnect);
    return f != nullptr && f(1) == 0;
}

bool DllComm::getConnectionStatus() {
    auto f = VRL_DAL(QVTR_DAL_DeviceGetConnectionStatus);
    if (f == nullptr) return false;
    bool connected = false, online = false;
    std::int32_t id = 0;
    // The result is the online flag, not the connected flag.
    return f(&connected, &id, &online) == 0 && online;
}

// ---- Catalogue and attributes --------------------------------------------------------------------

namespace {

QStringList TextList(const char* const* texts, std::int32_t count, int cap) {
    QStringList list;
    // Null entries are skipped, duplicates keep their first position, and at most kMaxListEntries
    // entries are read.
    if (texts == nullptr || count <= 0) return list;
    for (std::int32_t i = 0; i < std::min(count, kMaxListEntries); ++i) {
        if (texts[i] == nullptr) continue;
        QString text = TextFromLibrary(texts[i], cap);
        if (!list.contains(text)) list.append(text);
    }
    return list;
}

}  // namespace

QStringList DllComm::getDeviceFamilies() {
    auto f = VRL_DAL(QVTR_DAL_DeviceGetSupportedFamilies);
    if (f == nullptr) return {};
    const char* const* texts = nullptr;
    std::int32_t count = 0;
    if (f(&texts, &count) != 0) return {};
    return TextList(texts, count, kShortTextCap);
}

QStringList DllComm::getSupportedDevices(const QString& family) {
    auto f = VRL_DAL(QVTR_DAL_DeviceGetSupportedPartNo);
    if (f == nullptr) return {};
    QByteArray text = family.toUtf8();
    const char* const* texts = nullptr;
    std::int32_t count = 0;
    if (f(text.constData(), &texts, &count) != 0) return {};
    return TextList(texts, count, kShortTextCap);
}

QString DllComm::getDefaultDeviceName(const QString& family) {
    auto f = VRL_DAL(QVTR_DAL_DeviceGetDefaultPartNo);
    if (f == nullptr) return {};
    QByteArray text = family.toUtf8();
    const char* part = nullptr;
    if (f(text.constData(), &part) != 0) return {};
    return TextFromLibrary(part, kShortTextCap);
}

bool DllComm::selectPartNumber(const QString& part) {
    auto f = VRL_DAL(QVTR_DAL_DeviceSelectPartNo);
    if (f == nullptr) return false;
    QByteArray text = part.toUtf8();
    if (f(text.constData()) != 0) return false;
    bringBufferToSettings();
    return true;
}

DeviceType DllComm::getDeviceType() {
    auto f = VRL_DAL(QVTR_DAL_DeviceGetActiveTypeId);
    if (f == nullptr) return DeviceType::mdt_SAR_ADC;
    std::int32_t type = 0;
    if (f(&type) != 0) return DeviceType::mdt_SAR_ADC;
    // A missing call, a failure or a type index at or above QVTR_MDT_TYPES_NO all give a SAR ADC.
    return EnumFromIndex<DeviceType>(type, QVTR_MDT_TYPES_NO).value_or(DeviceType::mdt_SAR_ADC);
}

QList<OperationMode> DllComm::getOpModesOptions(const QString& family) {
    auto f = VRL_DAL(QVTR_DAL_DeviceGetSupportedOpmodes);
    if (f == nullptr) return {};
    QByteArray text = family.toUtf8();
    const std::int32_t* modes = nullptr;
    std::int32_t count = 0;
    if (f(text.constData(), &modes, &count) != 0 || count <= 0 || modes == nullptr) return {};
    QList<OperationMode> list;
    for (std::int32_t i = 0; i < std::min(count, kMaxListEntries); ++i) {
        // Only indices 0 to 3 convert.
        auto mode = EnumFromIndex<OperationMode>(modes[i], 4);
        if (!mode) return {};  // a number the program does not know: the list is not trusted
        list.append(*mode);
    }
    return list;
}

std::optional<int> DllComm::getNoCh() {
    auto f = VRL_DAL(QVTR_DAL_DeviceAttrGetNoChannels);
    if (f == nullptr) return std::nullopt;
    std::int32_t channels = 0;
    // Channel counts outside 1 to kMaxListEntries count as unknown.
    if (f(&channels) != 0 || channels < 1 || channels > kMaxListEntries) return std::nullopt;
    return channels;
}

std::optional<int> DllComm::getResolution() {
    auto f = VRL_DAL(QVTR_DAL_DeviceAttrGetBitResolution);
    if (f == nullptr) return std::nullopt;
    std::uint8_t bits = 0;
    // Resolutions outside 1 to 32 bits count as unknown.
    if (f(&bits) != 0 || bits < 1 || bits > 32) return std::nullopt;
    return bits;
}

std::optional<bool> DllComm::getComplementof2() {
    auto f = VRL_DAL(QVTR_DAL_DeviceAttrGetEncodingScheme);
    if (f == nullptr) return std::nullopt;
    std::int32_t scheme = 0;
    if (f(&scheme) != 0) return std::nullopt;
    // This is true only for the two's complement scheme; any other scheme gives false.
    return scheme == QVTR_ENCODING_TWOS_COMPLEMENT;
}

double DllComm::getVref() {
    constexpr double kDefaultVref = 4.096;
    auto multiplierOf = VRL_DAL(QVTR_DAL_DeviceAttrGetRealOutputMultiplier);
    auto vrefOf = VRL_DAL(QVTR_DAL_DeviceAttrGetVref);
    if (multiplierOf == nullptr || vrefOf == nullptr) return kDefaultVref;
    std::int32_t multiplier = 0;
    // A multiplier of zero or less would break the division below, so it falls back to 4.096.
    if (multiplierOf(&multiplier) != 0 || multiplier <= 0) return kDefaultVref;
    std::int32_t vref = 0;
    if (vrefOf(&vref) != 0) return kDefaultVref;
    // For example, vref 4096 with multiplier 1000 gives 4.096.
    return static_cast<double>(vref) / multiplier;
}

bool DllComm::hasRegisters() {
    auto f = VRL_DAL(QVTR_DAL_DeviceAttrHasRegisters);
    if (f == nullptr) return false;
    bool has = false;
    return f(&has) == 0 && has;
}

// ---- Board configuration -------------------------------------------------------------------------

OperationMode DllComm::getOpMode() {
    auto f = VRL_DAL(QVTR_DAL_GetDeviceOpMode);
    if (f == nullptr) return OperationMode::dop_unknown;
    std::int32_t mode = 0;
    if (f(&mode) != 0) return OperationMode::dop_unknown;
    return EnumFromIndex<OperationMode>(mode, 4).value_or(OperationMode::dop_unknown);
}

bool DllComm::setOpMode(OperationMode mode) {
    auto f = VRL_DAL(QVTR_DAL_SetDeviceOpMode);
    return f != nullptr && f(static_cast<std::int32_t>(mode)) == 0;
}

int DllComm::getSlot() {
    auto f = VRL_DAL(QVTR_DAL_GetActiveMikrobusSlot);
    // Slot 1 is returned when the slot cannot be read.
    if (f == nullptr) return 1;
    std::uint8_t slot = 0;
    if (f(&slot) != 0) return 1;
    return slot;
}

bool DllComm::setSlot(int slot) {
    // Only 1 to 255 fit the library's byte; 0 and 256 are refused before the library is called.
    if (slot <= 0 || slot > std::numeric_limits<std::uint8_t>::max()) return false;
    auto f = VRL_DAL(QVTR_DAL_SetActiveMikrobusSlot);
    if (f == nullptr || f(static_cast<std::uint8_t>(slot)) != 0) return false;
    bringBufferToSettings();
    return true;
}

std::optional<int> DllComm::getSampleRate() {
    auto f = VRL_DAL(QVTR_DAL_GetSampleRate);
    if (f == nullptr) return std::nullopt;
    std::int32_t rate = 1000;
    if (f(&rate) != 0 || rate < 0) return std::nullopt;
    // For a SAR ADC the library's value is divided by 1000, so 250000 becomes 250. Other types
    // keep the value as read. Either way, the model is updated as well.
    int value = models_.device.deviceType() == DeviceType::mdt_SAR_ADC ? rate / 1000 : rate;
    models_.device.setSampleRate(value);
    return value;
}

std::optional<std::set<int>> DllComm::getSampleRateOptions() {
    auto f = VRL_DAL(QVTR_DAL_GetSupportedKsps);
    if (f == nullptr) return std::nullopt;
    const std::int32_t* rates = nullptr;
    std::int32_t count = 0;
    // A count of zero gives an empty set, not nullopt.
    if (f(&rates, &count) != 0 || count < 0 || (count > 0 && rates == nullptr)) return std::nullopt;
    std::set<int> set;
    // The set drops duplicate rates and keeps them sorted.
    for (std::int32_t i = 0; i < std::min(count, kMaxListEntries); ++i) set.insert(rates[i]);
    return set;
}

bool DllComm::setSampleRate(int rate) {
    switch (models_.device.deviceType()) {
        case DeviceType::mdt_SAR_ADC: {
            auto f = VRL_DAL(QVTR_DAL_SetKspsSampleRate);
            // The connection controller's flag is raised for the whole call and lowered whatever
            // the result; the model changes only on success.
            models_.setConfigChangeRunning(true);
            bool ok = f != nullptr && rate >= 0 && f(static_cast<std::uint32_t>(rate)) == 0;
            if (ok) models_.device.setSampleRate(rate);
            models_.setConfigChangeRunning(false);
            return ok;
        }
        case DeviceType::mdt_DS_ADC: {
            auto f = VRL_DAL(QVTR_DAL_DSAdcSetSampleRate);
            // In this branch the rate comes from the device model's requested rate, and the
            // library answers with the rate it actually set.
            const int requested = models_.device.requestedSampleRate();
            if (f == nullptr || requested < 0) return false;
            std::int32_t actual = 1000;
            if (f(static_cast<std::uint32_t>(requested), &actual) != 0 || actual < 0) return false;
            models_.device.setSampleRate(actual);
            // The periodogram options follow the rate that was actually set.
            models_.settings.setPeriodoOptions(models_.device.familyName(), actual);
            return true;
        }
        // Other device types are refused without calling the library.
        default: models_.setConfigChangeRunning(false); return false;
    }
}

std::optional<int> DllComm::getSpiBaudrate() {
    auto f = VRL_DAL(QVTR_DAL_GetSpiBaudrate);
    if (f == nullptr) return std::nullopt;
    std::int32_t rate = 0;
    if (f(&rate) != 0) return std::nullopt;
    return rate;
}

std::pair<std::optional<int>, std::optional<int>> DllComm::getSpiBaudrateRange() {
    auto f = VRL_DAL(QVTR_DAL_GetSpiBaudRange);
    if (f == nullptr) return {};
    std::int32_t minimum = 0, maximum = 0;
    if (f(&minimum, &maximum) != 0) return {};
    // On failure both halves of the pair are empty.
    return {minimum, maximum};
}

bool DllComm::setSpiBaudrate(int rate) {
    auto f = VRL_DAL(QVTR_DAL_SetSpiBaudrate);
    return f != nullptr && f(rate) == 0;
}

std::pair<std::optional<int>, std::optional<int>> DllComm::getMaxSampleRateFromComm() {
    auto f = VRL_DAL(QVTR_DAL_DSAdcGetMaxSrRange);
    if (f == nullptr) return {};
    std::int32_t lower = 0, upper = 0;
    if (f(&lower, &upper) != 0) return {};
    return {lower, upper};
}

void DllComm::setAZMUXValueinBackend(int value) {
    if (auto f = VRL_DAL(QVTR_DAL_DSAdcSetAzmux)) f(static_cast<std::uint32_t>(value));
}

void DllComm::setOSRValueInBacked(int value) {
    if (auto f = VRL_DAL(QVTR_DAL_DSAdcSetOsr)) f(value);
}

namespace {

std::uint32_t RegisterWidth(const BindingDevice& device, int address) {
    std::optional<int> bits = device.registerSizeBits(address);
    // When the register map gives no size, or one outside 1 to 32 bits, the width falls back to 8
    // bits.
    return bits && *bits >= 1 && *bits <= 32 ? static_cast<std::uint32_t>(*bits) : 8u;
}

}  // namespace

std::optional<int> DllComm::getRegisterValue(int address) {
    if (address < 0) return std::nullopt;
    auto f = VRL_DAL(QVTR_DAL_ReadRegister);
    if (f == nullptr) return std::nullopt;
    std::int32_t value = 0;
    if (f(static_cast<std::uint32_t>(address), RegisterWidth(models_.device, address), &value) != 0)
        return std::nullopt;
    return value;
}

bool DllComm::saveRegisterValue(int address, int value) {
    // Writability comes from the register map and is checked before the library is reached.
    if (address < 0 || !models_.device.registerIsWritable(address)) return false;
    auto f = VRL_DAL(QVTR_DAL_WriteRegister);
    return f != nullptr && f(static_cast<std::uint32_t>(address), RegisterWidth(models_.device, address),
                             static_cast<std::uint32_t>(value)) == 0;
}

// ---- DAC injection -------------------------------------------------------------------------------

bool DllComm::prepareSignalInjection() {
    auto f = VRL_DAL(QVTR_DAL_DAC_PrepareSignalInjection);
    if (f == nullptr) return false;
    std::vector<std::uint32_t> channels;
    int sineChannels = 0;
    for (int channel : models_.dac.selectedChannels) {
        // One negative channel refuses the whole injection before the library is called.
        if (channel < 0) return false;
        channels.push_back(static_cast<std::uint32_t>(channel));
        if (models_.dac.channelOrDefault(channel).signal == Signal::Sine) ++sineChannels;
    }
    const int requested = models_.device.requestedSampleRate();
    if (requested < 0) return false;
    std::uint32_t actual = 0;
    static const std::uint32_t kNoChannel = 0;
    // An empty selection still passes a valid pointer to a zero, with a count of 0.
    const std::uint32_t* base = channels.empty() ? &kNoChannel : channels.data();
    if (f(base, static_cast<std::uint32_t>(channels.size()), static_cast<std::uint32_t>(requested), &actual) != 0)
        return false;
    // A rate too large for int is not stored, but the call still succeeds. For example, 1000 with
    // two sine channels gives a channel rate of 500; with no sine channel the divisor is 1, so it
    // stays 1000.
    if (actual <= static_cast<std::uint32_t>(std::numeric_limits<int>::max())) {
        models_.device.setSampleRate(static_cast<int>(actual));
        // The library's rate is the total over the sine channels, which take turns.
        models_.dac.channelRate = static_cast<int>(actual) / std::max(sineChannels, 1);
    }
    return true;
}

bool DllComm::setSignalInCodes(int channel, int signal, int frequency, int minCode, int maxCode, int dcCode) {
    // Only signal kinds 0 and 1 are passed through.
    if (channel < 0 || signal < 0 || signal > 1 || frequency < 0) return false;
    auto f = VRL_DAL(QVTR_DAL_DAC_SetSignalInCodes);
    return f != nullptr && f(static_cast<std::uint32_t>(channel), static_cast<std::uint32_t>(signal),
                             static_cast<std::uint32_t>(frequency), minCode, maxCode, dcCode) == 0;
}

bool DllComm::startSignalInjection() {
    auto f = VRL_DAL(QVTR_DAL_DAC_StartSignalInjection);
    return f != nullptr && f() == 0;
}

bool DllComm::stopSignalInjection() {
    auto f = VRL_DAL(QVTR_DAL_DAC_StopSignalInjection);
    return f != nullptr && f() == 0;
}

bool DllComm::isInj() {
    auto f = VRL_DAL(QVTR_DAL_DAC_IsInjectionRunning);
    if (f == nullptr) return false;
    bool running = false;
    return f(&running) == 0 && running;
}

std::vector<int> DllComm::getDACChannelOutputs(int channel) {
    if (channel < 0) return {};
    auto f = VRL_DAL(QVTR_DAL_DAC_GetOutputs);
    if (f == nullptr) return {};
    const std::int32_t* codes = nullptr;
    std::int32_t count = 0;
    if (f(static_cast<std::uint32_t>(channel), &codes, &count) != 0 || count <= 0 || codes == nullptr) return {};
    // At most kMaxHistogramEntries codes are copied.
    return std::vector<int>(codes, codes + std::min(count, kMaxHistogramEntries));
}

// ---- Exit clean-up -------------------------------------------------------------------------------

void DllComm::cleanupResources() {
    // Later calls, such as the one from the destructor, return at once.
    if (cleanedUp_) return;
    // Only a compatible library is asked to clean up; an incompatible one is never called.
    if (library_ && compatible_) {
        if (auto f = VRL_DAL(QVTR_DAL_Cleanup)) f();  // joins every library thread
    }
    // The flag is set before the channel closes and the listeners go, so the library reads as
    // closed from this point on.
    cleanedUp_ = true;
    // The library's clean-up has already run, so no library thread should still call into the
    // listeners freed below.
    if (channel_) channel_->close();  // calls already posted are dropped on arrival
    listeners_.clear();               // also frees the retired sample blocks
    uploadTexts_.clear();
    if (library_) {
        if (compatible_) {
            library_.reset();
        } else {
            // The incompatible library is handed to the static keeper and never unloaded.
            KeepLoadedForever(std::move(library_));
        }
    }
}

}  // namespace vrlgui
