// A stand-in for the device access library with scripted answers, for what the real one never
// answers: other API versions, analysis warnings, failing queries, over-long and Latin-1 texts,
// short metric blocks. Only the exports the tests need are here; the rest are missing on purpose.
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "dal/core/qvtr_dal.h"
#include "tests/gui/standin/stand_in_control.h"

// Exports get C linkage and default visibility so that a test, and the code under test, can find
// each one by its plain name once the library is opened.
#define STAND_IN_API extern "C" __attribute__((visibility("default")))

namespace {

// All scripted and recorded state, held in one static instance behind TheState; the exports reach
// it through Called, which also fills the defaults on first use.
struct State {
    // Script keys and their values; exports also record what they were passed here ("set_op_mode",
    // "window", the leakage keys), so Number reads scripted and recorded values alike.
    std::map<std::string, int32_t> numbers;
    // Call counts per export name, plus "*other*"; StandIn_Calls reads them without inserting, so
    // a name never called reads 0.
    std::map<std::string, int32_t> calls;
    // Statuses queued by StandIn_FftStatuses, taken from the front, one per offline FFT; an empty
    // queue answers OK.
    std::vector<int32_t> fftStatuses;
    // One buffer shared by every list export; each list call overwrites it, so callers must read
    // one list before asking for the next.
    std::vector<int32_t> values;
    std::vector<int32_t> codes;
    // An accepted acquisition: the user value it was given and the callback that is later called
    // with that value and the result.
    struct Pending {
        int32_t user;
        ResultCallback done;
    };
    std::vector<Pending> acquisitions;  // accepted, not completed yet
    // Rebuilt on each GetMetrics call; the pointer handed out refers to this static member and so
    // stays valid, but it reads the latest call's numbers.
    FftMetrics fft{};
    IdnlMetrics idnl{};
    // Address to the last accepted write; reading an address never written inserts it and answers
    // 0.
    std::map<uint32_t, uint32_t> registers;
    // Hook that QVTR_DAL_SetKspsSampleRate runs, and the pointer it is called with; both null
    // after a reset.
    StandInHookFn rateHook = nullptr;
    void* rateHookUser = nullptr;
};

// A function-local static, so the mutex exists before the first export runs, whatever order static
// objects are built in; it is not recursive, so no code may take it twice on one thread.
std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

// Built on first call, like Lock; the maps start empty, which is how Number, Called and
// StandIn_Set tell that the defaults are still to be filled.
State& TheState() {
    static State state;
    return state;
}

// Replaces numbers as a whole, so keys recorded by exports (set_op_mode, window, the leakage keys)
// vanish too and read 0 afterwards; fft, idnl and values keep their contents.
void Defaults(State& s) {
    s.numbers = {{"api_major", 1},
                 {"api_minor", 4},
                 {"api_patch", 9},
                 {"api_fails", 0},
                 {"type_id", 0},
                 {"op_mode", 2},
                 {"slot_fails", 0},
                 {"attr_multiplier_fails", 0},
                 {"noise_psd_fails", 0},
                 {"fft_metrics_count", 10},
                 {"idnl_metrics_count", 8},
                 {"curve_count", 65536},
                 {"resolution", 16},
                 {"psd_count", 2048},
                 {"harmonic_count", 6},
                 {"device_ids", 3},
                 {"write_register_status", 0},
                 {"host_connected", 1},
                 {"device_connected", 1},
                 {"device_online", 0},
                 {"continuous", 0},
                 {"known_families", 0},
                 {"scan_status", 0}};
    s.calls.clear();
    s.registers.clear();
    s.rateHook = nullptr;
    s.rateHookUser = nullptr;
    s.fftStatuses.clear();
    s.acquisitions.clear();
}

// Takes no lock of its own, so callers that already hold Lock can use it; operator[] inserts a
// missing key with 0, so unknown keys read 0.
int32_t Number(const char* key) {
    State& s = TheState();
    if (s.numbers.empty()) Defaults(s);
    return s.numbers[key];
}

// Counts the call; answers the state under its lock.
State& Called(const char* name) {
    // The guard ends on return, so the caller uses the returned state without the lock and may
    // then take Lock itself.
    std::lock_guard<std::mutex> guard(Lock());
    State& s = TheState();
    if (s.numbers.empty()) Defaults(s);
    s.calls[name]++;
    // The three queries that any library is asked are left out of "*other*", so a test can check
    // that nothing beyond them was called, for example after refusing a library.
    if (std::strcmp(name, "QVTR_DAL_GetAPIVersion") != 0 && std::strcmp(name, "QVTR_DAL_GetModuleName") != 0 &&
        std::strcmp(name, "QVTR_DAL_GetModuleVersion") != 0)
        s.calls["*other*"]++;
    return s;
}

// 150 bytes of module name, a family name of 40 bytes and one with a byte above 127.
const std::string kLongName(150, 'M');
const char* const kFamilies[] = {"FamilyNameOfFortyBytesXXXXXXXXXXXXXXXXXX", "Fam\xE9"};
// Families whose modes the stand-in knows, for the connection flow ("known_families").
const char* const kKnownFamilies[] = {"Known", "Odd"};
// Boards 1 and 3 report the same serial, so the code under test meets a duplicate.
const char* const kSerials[] = {"SN-A", "SN-B", "SN-A"};

// Fills the shared buffer with 0, scale, 2·scale and so on, for example count 3 and scale M gives
// 0, M, 2M; a count of 0 leaves it empty.
const int32_t* Values(State& s, int32_t count, int32_t scale) {
    s.values.assign(static_cast<size_t>(count), 0);
    for (int32_t i = 0; i < count; ++i) s.values[static_cast<size_t>(i)] = i * scale;
    return s.values.data();
}

}  // namespace

// Only the scripted and recorded numbers, counts, registers, hook, FFT queue and pending
// acquisitions go back; the buffers keep their contents.
STAND_IN_API void StandIn_Reset() {
    std::lock_guard<std::mutex> guard(Lock());
    Defaults(TheState());
}

STAND_IN_API void StandIn_Set(const char* key, int32_t value) {
    std::lock_guard<std::mutex> guard(Lock());
    State& s = TheState();
    // Filling the defaults first matters: a Set before any export would otherwise leave numbers
    // non-empty with one key, the defaults would never be filled, and every other key would read
    // 0.
    if (s.numbers.empty()) Defaults(s);
    s.numbers[key] = value;
}

STAND_IN_API void StandIn_FftStatuses(const int32_t* statuses, int32_t count) {
    std::lock_guard<std::mutex> guard(Lock());
    // Replaces any statuses still queued; a count of 0 empties the queue, so the following FFTs
    // all answer OK.
    TheState().fftStatuses.assign(statuses, statuses + count);
}

STAND_IN_API void StandIn_CompleteAcquisitions(int32_t result) {
    std::vector<State::Pending> pending;
    {
        std::lock_guard<std::mutex> guard(Lock());
        // The list is swapped out under the lock and the callbacks run without it, so a callback
        // may start a new acquisition (Accept takes the lock) without deadlock; new ones wait for
        // the next completion.
        pending.swap(TheState().acquisitions);
    }
    for (const State::Pending& p : pending) p.done(p.user, result);
}

STAND_IN_API int32_t StandIn_Calls(const char* name) {
    std::lock_guard<std::mutex> guard(Lock());
    auto it = TheState().calls.find(name);
    return it == TheState().calls.end() ? 0 : it->second;
}

STAND_IN_API ApiErrorCode QVTR_DAL_GetAPIVersion(uint8_t* major, uint8_t* minor, uint8_t* patch) {
    Called("QVTR_DAL_GetAPIVersion");
    // A failure returns before the out parameters are written; the cast keeps the low byte, so 256
    // reads as 0.
    if (Number("api_fails") != 0) return QVTR_API_ERR_INVALID_REQUEST;
    *major = static_cast<uint8_t>(Number("api_major"));
    *minor = static_cast<uint8_t>(Number("api_minor"));
    *patch = static_cast<uint8_t>(Number("api_patch"));
    return QVTR_API_OK;
}

STAND_IN_API ApiErrorCode QVTR_DAL_GetModuleName(const char** name) {
    Called("QVTR_DAL_GetModuleName");
    *name = kLongName.c_str();
    return QVTR_API_OK;
}

STAND_IN_API ApiErrorCode QVTR_DAL_GetModuleVersion(const char** version) {
    Called("QVTR_DAL_GetModuleVersion");
    *version = "7.8.9";
    return QVTR_API_OK;
}

STAND_IN_API ApiErrorCode QVTR_DAL_Cleanup(void) {
    Called("QVTR_DAL_Cleanup");
    return QVTR_API_OK;
}

STAND_IN_API ApiErrorCode QVTR_DAL_GetServiceVersion(uint8_t* major, uint8_t* minor, uint8_t* patch) {
    Called("QVTR_DAL_GetServiceVersion");
    *major = 1;
    *minor = 6;
    *patch = 2;
    return QVTR_API_OK;
}

STAND_IN_API ApiErrorCode QVTR_DAL_DeviceGetSupportedFamilies(const char* const** families, int32_t* count) {
    Called("QVTR_DAL_DeviceGetSupportedFamilies");
    *families = Number("known_families") != 0 ? kKnownFamilies : kFamilies;
    *count = 2;
    return QVTR_API_OK;
}

STAND_IN_API ApiErrorCode QVTR_DAL_DeviceGetDefaultPartNo(const char* family, const char** part) {
    Called("QVTR_DAL_DeviceGetDefaultPartNo");
    (void)family;
    *part = "PART\xB5-0123456789012345678901234567890";
    return QVTR_API_OK;
}

STAND_IN_API ApiErrorCode QVTR_DAL_DeviceGetActiveTypeId(int32_t* type) {
    Called("QVTR_DAL_DeviceGetActiveTypeId");
    *type = Number("type_id");
    return QVTR_API_OK;
}

STAND_IN_API ApiErrorCode QVTR_DAL_GetDeviceOpMode(int32_t* mode) {
    Called("QVTR_DAL_GetDeviceOpMode");
    *mode = Number("op_mode");
    return *mode == 0 ? QVTR_API_ERR_DATA_NOT_AVAILABLE : QVTR_API_OK;  // no mode known
}

// The mode asked for, for the tests to read back ("set_op_mode"); the board then reports it.
STAND_IN_API ApiErrorCode QVTR_DAL_SetDeviceOpMode(int32_t mode) {
    Called("QVTR_DAL_SetDeviceOpMode");
    // StandIn_Set takes the lock itself, which works because Called has already released it.
    StandIn_Set("set_op_mode", mode);
    StandIn_Set("op_mode", mode);
    return QVTR_API_OK;
}

// Any board connects and disconnects; any part is taken.
STAND_IN_API ApiErrorCode QVTR_DAL_DeviceConnect(int32_t id) {
    Called("QVTR_DAL_DeviceConnect");
    (void)id;
    return QVTR_API_OK;
}

STAND_IN_API ApiErrorCode QVTR_DAL_DeviceDisconnect(int32_t force) {
    Called("QVTR_DAL_DeviceDisconnect");
    (void)force;
    return QVTR_API_OK;
}

STAND_IN_API ApiErrorCode QVTR_DAL_DeviceSelectPartNo(const char* part) {
    Called("QVTR_DAL_DeviceSelectPartNo");
    (void)part;
    return QVTR_API_OK;
}

STAND_IN_API ApiErrorCode QVTR_DAL_DeviceAttrGetEncodingScheme(int32_t* scheme) {
    Called("QVTR_DAL_DeviceAttrGetEncodingScheme");
    *scheme = QVTR_ENCODING_TWOS_COMPLEMENT;
    return QVTR_API_OK;
}

STAND_IN_API ApiErrorCode QVTR_DAL_DeviceGetSupportedOpmodes(const char* family, const int32_t** modes,
                                                             int32_t* count) {
    Called("QVTR_DAL_DeviceGetSupportedOpmodes");
    static const int32_t kModes[] = {2, 3};
    static const int32_t kBadModes[] = {2, 7};
    // "Known" answers modes 2 and 3, "Odd" answers 2 and 7, and a null or any other family answers
    // no modes, still with OK.
    if (family != nullptr && std::strcmp(family, "Known") == 0) {
        *modes = kModes;
        *count = 2;
    } else if (family != nullptr && std::strcmp(family, "Odd") == 0) {
        *modes = kBadModes;
        *count = 2;
    } else {
        *modes = nullptr;
        *count = 0;
    }
    return QVTR_API_OK;
}

STAND_IN_API ApiErrorCode QVTR_DAL_GetActiveMikrobusSlot(uint8_t* slot) {
    Called("QVTR_DAL_GetActiveMikrobusSlot");
    if (Number("slot_fails") != 0) return QVTR_API_ERR_DATA_NOT_AVAILABLE;
    *slot = 2;
    return QVTR_API_OK;
}

STAND_IN_API ApiErrorCode QVTR_DAL_SetActiveMikrobusSlot(uint8_t slot) {
    Called("QVTR_DAL_SetActiveMikrobusSlot");
    // Slots 1 and 2 answer 0 and others -301; the slot is not stored, so GetActiveMikrobusSlot
    // still reports 2.
    return slot == 1 || slot == 2 ? 0 : -301;
}

STAND_IN_API ApiErrorCode QVTR_DAL_DeviceAttrGetRealOutputMultiplier(int32_t* multiplier) {
    Called("QVTR_DAL_DeviceAttrGetRealOutputMultiplier");
    if (Number("attr_multiplier_fails") != 0) return QVTR_API_ERR_INVALID_REQUEST;
    *multiplier = 1000;
    return QVTR_API_OK;
}

STAND_IN_API ApiErrorCode QVTR_DAL_DeviceAttrGetVref(int32_t* vref) {
    Called("QVTR_DAL_DeviceAttrGetVref");
    *vref = 2500;
    return QVTR_API_OK;
}

STAND_IN_API ApiErrorCode QVTR_DAL_DeviceAttrGetBitResolution(uint8_t* bits) {
    Called("QVTR_DAL_DeviceAttrGetBitResolution");
    *bits = static_cast<uint8_t>(Number("resolution"));
    return QVTR_API_OK;
}

STAND_IN_API ApiErrorCode QVTR_DAL_FindAttachedDevices(int32_t* count) {
    Called("QVTR_DAL_FindAttachedDevices");
    *count = Number("device_ids");
    // The count is written even when "scan_status" makes the scan fail.
    return Number("scan_status");
}

STAND_IN_API ApiErrorCode QVTR_DAL_GetAllDevicesIDs(const int32_t** ids, int32_t* count) {
    Called("QVTR_DAL_GetAllDevicesIDs");
    // "device_ids" picks how many of these fixed ids are reported, for example 2 reports ids 1 and
    // 2.
    static const int32_t kIds[] = {1, 2, 3};
    *ids = kIds;
    *count = Number("device_ids");
    return QVTR_API_OK;
}

STAND_IN_API ApiErrorCode QVTR_DAL_GetDeviceSN(int32_t id, const char** serial) {
    Called("QVTR_DAL_GetDeviceSN");
    // Ids 1 to 3 map to kSerials in order; any other id fails without writing the serial.
    if (id < 1 || id > 3) return QVTR_API_ERR_DEVICE_ID_UNAVAILABLE;
    *serial = kSerials[id - 1];
    return QVTR_API_OK;
}

// Board 2 is in its bootloader; the query about board 3 fails after setting its cell.
STAND_IN_API ApiErrorCode QVTR_DAL_IsBootloaderMode(int32_t id, bool* bootloader) {
    Called("QVTR_DAL_IsBootloaderMode");
    *bootloader = id >= 2;
    return id == 3 ? -130 : 0;
}

STAND_IN_API ApiErrorCode QVTR_DAL_FFT_PerformCalculation(const void* base, uint32_t offset, uint32_t count) {
    State& s = Called("QVTR_DAL_FFT_PerformCalculation");
    (void)base;
    (void)offset;
    (void)count;
    // The lock is taken again here because Called released it; queued statuses {5, 7} make the
    // next calls answer 5, then 7, then OK.
    std::lock_guard<std::mutex> guard(Lock());
    if (s.fftStatuses.empty()) return QVTR_API_OK;
    int32_t status = s.fftStatuses.front();
    s.fftStatuses.erase(s.fftStatuses.begin());
    return status;
}

STAND_IN_API ApiErrorCode QVTR_DAL_FFT_GetRealOutputValuesMultiplier(int32_t* multiplier) {
    Called("QVTR_DAL_FFT_GetRealOutputValuesMultiplier");
    *multiplier = QVTR_REAL_OUTPUT_VALUES_MULTIPLIER;
    return QVTR_API_OK;
}

// Each spectrum's entry i is i (scaled); the harmonic lists i + 1000.
#define STAND_IN_LIST(name, countKey, offset)                                              \
    STAND_IN_API ApiErrorCode name(const int32_t** values, int32_t* count) {               \
        State& s = Called(#name);                                                          \
        *count = Number(countKey);                                                         \
        *values = Values(s, *count, QVTR_REAL_OUTPUT_VALUES_MULTIPLIER);                   \
        for (int32_t i = 0; i < *count; ++i) s.values[static_cast<size_t>(i)] += (offset); \
        return QVTR_API_OK;                                                                \
    }
// With "psd_count" 2048 the three spectra each read 0, M, …, 2047·M, where M is the multiplier;
// with "harmonic_count" 6 the harmonic lists read 1000·M, 1001·M, …, 1005·M, all in the one shared
// buffer.
STAND_IN_LIST(QVTR_DAL_FFT_GetInputPSD, "psd_count", 0)
STAND_IN_LIST(QVTR_DAL_FFT_GetSignalPSD, "psd_count", 0)
STAND_IN_LIST(QVTR_DAL_FFT_GetFreqSpectrum, "psd_count", 0)
STAND_IN_LIST(QVTR_DAL_FFT_GetHdnDb, "harmonic_count", 1000 * QVTR_REAL_OUTPUT_VALUES_MULTIPLIER)
STAND_IN_LIST(QVTR_DAL_FFT_GetHarmonicFreq, "harmonic_count", 1000 * QVTR_REAL_OUTPUT_VALUES_MULTIPLIER)
STAND_IN_LIST(QVTR_DAL_FFT_GetHarmonicTones, "harmonic_count", 1000 * QVTR_REAL_OUTPUT_VALUES_MULTIPLIER)

STAND_IN_API ApiErrorCode QVTR_DAL_FFT_GetNoisePSD(const int32_t** values, int32_t* count) {
    State& s = Called("QVTR_DAL_FFT_GetNoisePSD");
    // The failure returns before the count or the values are written.
    if (Number("noise_psd_fails") != 0) return QVTR_API_ERR_NO_SAMPLES;
    *count = Number("psd_count");
    *values = Values(s, *count, QVTR_REAL_OUTPUT_VALUES_MULTIPLIER);
    return QVTR_API_OK;
}

STAND_IN_API ApiErrorCode QVTR_DAL_FFT_GetMetrics(const FftMetrics** metrics, int32_t* count) {
    State& s = Called("QVTR_DAL_FFT_GetMetrics");
    // A count from "fft_metrics_count" below the number of fields makes a short metric block; the
    // fields themselves do not change.
    s.fft = FftMetrics{7000000, 7100000, 9000000, -8000000, -100000, 1234500, -3, -25000, -12000000, 1150000};
    *metrics = &s.fft;
    *count = Number("fft_metrics_count");
    return QVTR_API_OK;
}

STAND_IN_API ApiErrorCode QVTR_DAL_IDNL_GetRealOutputValuesMultiplier(int32_t* multiplier) {
    Called("QVTR_DAL_IDNL_GetRealOutputValuesMultiplier");
    *multiplier = QVTR_REAL_OUTPUT_VALUES_MULTIPLIER;
    return QVTR_API_OK;
}

STAND_IN_API ApiErrorCode QVTR_DAL_IDNL_GetMetrics(const IdnlMetrics** metrics, int32_t* count) {
    State& s = Called("QVTR_DAL_IDNL_GetMetrics");
    // As with the FFT metrics, "idnl_metrics_count" alone decides how many of these fields the
    // caller is told about.
    s.idnl = IdnlMetrics{50000, 25000, 9000000, 2, 50000, 60000, -30000, 30000};
    *metrics = &s.idnl;
    *count = Number("idnl_metrics_count");
    return QVTR_API_OK;
}

STAND_IN_API ApiErrorCode QVTR_DAL_IDNL_GetInl(const int32_t** values, int32_t* count) {
    State& s = Called("QVTR_DAL_IDNL_GetInl");
    *count = Number("curve_count");
    *values = Values(s, *count, 1);
    return QVTR_API_OK;
}

STAND_IN_API ApiErrorCode QVTR_DAL_IDNL_GetDnl(const int32_t** values, int32_t* count) {
    State& s = Called("QVTR_DAL_IDNL_GetDnl");
    *count = Number("curve_count");
    *values = Values(s, *count, 1);
    return QVTR_API_OK;
}

// The leakage numerators as passed, for the tests to read back.
STAND_IN_API ApiErrorCode QVTR_DAL_FFT_SetSpectralLeakage(int32_t value, int32_t divisor) {
    Called("QVTR_DAL_FFT_SetSpectralLeakage");
    StandIn_Set("spectral_numerator", value);
    StandIn_Set("spectral_divisor", divisor);
    // The values are recorded even when refused; a numerator of 0 or below answers -301.
    return value <= 0 ? -301 : 0;
}

STAND_IN_API ApiErrorCode QVTR_DAL_FFT_SetDcLeakage(int32_t value, int32_t divisor) {
    Called("QVTR_DAL_FFT_SetDcLeakage");
    StandIn_Set("dc_numerator", value);
    StandIn_Set("dc_divisor", divisor);
    return value <= 0 ? -301 : 0;
}

STAND_IN_API int32_t StandIn_Number(const char* key) {
    std::lock_guard<std::mutex> guard(Lock());
    // The lock is held around Number here, since a test may read while the library's threads call
    // exports.
    return Number(key);
}

// Acquisitions and INL/DNL requests are accepted and complete when the test says so.
namespace {
ApiErrorCode Accept(const char* name, int32_t userValue, ResultCallback callback) {
    // Called has released the lock by the time it is taken here; the callback is only stored,
    // never called, until StandIn_CompleteAcquisitions.
    State& s = Called(name);
    std::lock_guard<std::mutex> guard(Lock());
    s.acquisitions.push_back(State::Pending{userValue, callback});
    return QVTR_API_OK;
}
}  // namespace

STAND_IN_API ApiErrorCode QVTR_DAL_DoSingleShotAcquisition(void* /*buffer*/, uint32_t /*count*/, int32_t userValue,
                                                           ResultCallback callback) {
    return Accept("QVTR_DAL_DoSingleShotAcquisition", userValue, callback);
}

STAND_IN_API ApiErrorCode QVTR_DAL_DoChunkContinuousAcquisition(void* /*buffer*/, int32_t /*count*/, int32_t userValue,
                                                                ResultCallback callback) {
    return Accept("QVTR_DAL_DoChunkContinuousAcquisition", userValue, callback);
}

STAND_IN_API ApiErrorCode QVTR_DAL_IDNL_DoChunkContinuousAcqCalculate(int32_t /*count*/, int32_t userValue,
                                                                      ResultCallback callback) {
    return Accept("QVTR_DAL_IDNL_DoChunkContinuousAcqCalculate", userValue, callback);
}

STAND_IN_API ApiErrorCode QVTR_DAL_IDNL_DoSingleShotAcqCalculateHistogramInlDnl(int32_t /*count*/, int32_t userValue,
                                                                                ResultCallback callback) {
    return Accept("QVTR_DAL_IDNL_DoSingleShotAcqCalculateHistogramInlDnl", userValue, callback);
}

STAND_IN_API ApiErrorCode QVTR_DAL_IDNL_PerformHistogramCalculation(const void* base, uint32_t byteOffset,
                                                                    uint32_t count) {
    Called("QVTR_DAL_IDNL_PerformHistogramCalculation");
    (void)base;
    (void)byteOffset;
    (void)count;
    // The histogram input is ignored and the call always succeeds, so the INL and DNL lists come
    // only from the scripted counts.
    return QVTR_API_OK;
}

// Registers: a write the script refuses changes nothing; reads answer what was last written.
STAND_IN_API ApiErrorCode QVTR_DAL_WriteRegister(uint32_t address, uint32_t widthBits, uint32_t value) {
    State& s = Called("QVTR_DAL_WriteRegister");
    (void)widthBits;
    std::lock_guard<std::mutex> guard(Lock());
    const int32_t status = Number("write_register_status");
    // A non-zero status is both returned and a refusal, leaving the register as it was.
    if (status == 0) s.registers[address] = value;
    return status;
}

STAND_IN_API ApiErrorCode QVTR_DAL_ReadRegister(uint32_t address, uint32_t widthBits, int32_t* value) {
    State& s = Called("QVTR_DAL_ReadRegister");
    (void)widthBits;
    std::lock_guard<std::mutex> guard(Lock());
    *value = static_cast<int32_t>(s.registers[address]);
    return QVTR_API_OK;
}

// The window index as passed, for the tests to read back ("window").
STAND_IN_API ApiErrorCode QVTR_DAL_FFT_SetActiveWindow(int32_t window) {
    Called("QVTR_DAL_FFT_SetActiveWindow");
    StandIn_Set("window", window);
    return QVTR_API_OK;
}

// A host that is set or not ("host_connected"), without a text.
STAND_IN_API ApiErrorCode QVTR_DAL_HostGetConnectionStatus(bool* connected, const char** host) {
    Called("QVTR_DAL_HostGetConnectionStatus");
    std::lock_guard<std::mutex> guard(Lock());
    *connected = Number("host_connected") != 0;
    *host = "";
    return QVTR_API_OK;
}

// Forgets the host.
STAND_IN_API ApiErrorCode QVTR_DAL_HostDisconnect(int32_t /*force*/) {
    Called("QVTR_DAL_HostDisconnect");
    // A later status query then reports no host, until a test sets "host_connected" again.
    StandIn_Set("host_connected", 0);
    return QVTR_API_OK;
}

// A board that is connected ("device_connected") and answers or not ("device_online").
STAND_IN_API ApiErrorCode QVTR_DAL_DeviceGetConnectionStatus(bool* connected, int32_t* id, bool* online) {
    Called("QVTR_DAL_DeviceGetConnectionStatus");
    std::lock_guard<std::mutex> guard(Lock());
    *connected = Number("device_connected") != 0;
    *id = *connected ? 1 : -1;
    *online = *connected && Number("device_online") != 0;
    return QVTR_API_OK;
}

// The continuous acquisition's flag ("continuous"), raised by the start, lowered by the stop.
STAND_IN_API ApiErrorCode QVTR_DAL_StartContinuousAcquisition(uint32_t sampleCount) {
    Called("QVTR_DAL_StartContinuousAcquisition");
    (void)sampleCount;
    // The sample count is ignored; only the flag changes, which IsContinuousAcquisition reads.
    StandIn_Set("continuous", 1);
    return QVTR_API_OK;
}

STAND_IN_API ApiErrorCode QVTR_DAL_StopContinuousAcquisition(void) {
    Called("QVTR_DAL_StopContinuousAcquisition");
    StandIn_Set("continuous", 0);
    return QVTR_API_OK;
}

STAND_IN_API ApiErrorCode QVTR_DAL_IsContinuousAcquisition(bool* running) {
    Called("QVTR_DAL_IsContinuousAcquisition");
    std::lock_guard<std::mutex> guard(Lock());
    *running = Number("continuous") != 0;
    return QVTR_API_OK;
}

STAND_IN_API void StandIn_OnSampleRate(StandInHookFn hook, void* user) {
    std::lock_guard<std::mutex> guard(Lock());
    // Replaces any earlier hook; a null hook leaves the sample-rate call doing nothing more.
    TheState().rateHook = hook;
    TheState().rateHookUser = user;
}

// Runs the test's hook while the rate change is under way, as the caller waits for it.
STAND_IN_API ApiErrorCode QVTR_DAL_SetKspsSampleRate(uint32_t ksps) {
    State& s = Called("QVTR_DAL_SetKspsSampleRate");
    (void)ksps;
    // The hook is copied under the lock and called without it, so the hook may call StandIn_
    // functions that take the lock themselves.
    StandInHookFn hook = nullptr;
    void* user = nullptr;
    {
        std::lock_guard<std::mutex> guard(Lock());
        hook = s.rateHook;
        user = s.rateHookUser;
    }
    if (hook != nullptr) hook(user);
    return QVTR_API_OK;
}
