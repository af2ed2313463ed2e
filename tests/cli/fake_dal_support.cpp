/*
 * Builds a library table of lambdas that capture nothing and all work on one process-wide
 * FakeDalState. Each recorded export takes the state's lock, appends its name to the call list,
 * and returns a preset status if the name is in `failing`. Otherwise it reads or updates the
 * state. Tests call ResetFake before building a table, set fields to shape answers, then inspect
 * calls with CallCount and FirstCall. Single shots, ring reads and stops model the acquisition
 * flow: start sets the running flag, reads take scripted steps in turn, and stop or a -330 step
 * clears it.
 */
#include "tests/cli/fake_dal.h"

#include <algorithm>
#include <cstring>

namespace qvtr::test {
namespace {

// Allocated once and never deleted, so no static destructor runs on it at exit.
FakeDalState* g_state = new FakeDalState();

// Records the call and holds the state's lock for the rest of the export; an export named in
// `failing` returns its status at once.
#define FAKE_CALL(name)                        \
    FakeDalState& s = Fake();                  \
    std::lock_guard<std::mutex> guard(s.lock); \
    s.calls.emplace_back(name);                \
    if (auto failure = s.failing.find(name); failure != s.failing.end()) return failure->second

// Hands out a pointer into the vector itself, valid only until that vector changes; an empty
// vector gives nullptr with count 0.
int32_t Array(const std::vector<int32_t>& values, const int32_t** out, int32_t* count) {
    *out = values.empty() ? nullptr : values.data();
    *count = static_cast<int32_t>(values.size());
    return 0;
}

// The pointers point into the strings of `parts`. They stay valid only until the next call or
// until `parts` changes, since the static list is rebuilt each time.
const char* const* PartList(const FakeDalState& s, int32_t* count) {
    static std::vector<const char*> names;
    names.clear();
    for (const std::string& p : s.parts) names.push_back(p.c_str());
    *count = static_cast<int32_t>(names.size());
    return names.data();
}

}  // namespace

// Every export and helper reaches the state through here, so all share the single object.
FakeDalState& Fake() { return *g_state; }

// The lock is held throughout, so an export on another thread sees either the old state or the
// reset one.
void ResetFake() {
    // A fresh state in place: the lock stays the same object for threads that hold its address.
    FakeDalState& s = Fake();
    std::lock_guard<std::mutex> guard(s.lock);
    // std::mutex cannot be assigned, so the whole struct cannot be copied over; each field is
    // assigned from this local default instead.
    FakeDalState defaults;
    s.calls.clear();
    s.failing.clear();
// The call list and failure map are cleared above; this macro reassigns the remaining fields one
// by one.
#define RESET(field) s.field = defaults.field
    RESET(hostConnected);
    RESET(host);
    RESET(hostConnectStatus);
    RESET(deviceConnected);
    RESET(deviceId);
    RESET(attachedIds);
    RESET(opMode);
    RESET(opModeStatus);
    RESET(typeId);
    RESET(httpConnected);
    RESET(verdict);
    RESET(logLevel);
    RESET(consoleLogging);
    RESET(rawWords);
    RESET(lastSingleShotCount);
    RESET(singleShotStatus);
    RESET(duringSingleShot);
    RESET(sampleRate);
    RESET(dcLeakageKHz);
    RESET(spectralLeakageKHz);
    RESET(fftStatus);
    RESET(ringSteps);
    RESET(ringIndex);
    RESET(caqRunning);
    RESET(startStatus);
    RESET(duringStart);
    RESET(duringStop);
    RESET(stopStatuses);
    RESET(ringFailsWhenStopped);
    RESET(supportedKsps);
    RESET(dsSetStatus);
    RESET(lastDsRequest);
    RESET(lastKspsSet);
    RESET(lastOpModeSet);
    RESET(lastWaveformSet);
    RESET(slots);
    RESET(lastSlotSet);
    RESET(parts);
    RESET(lastAnalysisCount);
    RESET(lastWindow);
    RESET(multiplier);
    RESET(frequency);
    RESET(inputPsd);
    RESET(signalPsd);
    RESET(noisePsd);
    RESET(hdn);
    RESET(harmonicFrequency);
    RESET(harmonicTones);
    RESET(fftMetrics);
    RESET(fftMetricsCount);
    RESET(histogramCodes);
    RESET(histogramCounts);
    RESET(inl);
    RESET(dnl);
    RESET(idnlMetrics);
    RESET(idnlError);
    RESET(ksps);
    RESET(loggingDuringResults);
#undef RESET
}

// Matching is exact, so exports recorded with their argument, such as "EnableBenchmark(1)", must
// be counted under that full name.
size_t CallCount(const std::string& name) {
    FakeDalState& s = Fake();
    std::lock_guard<std::mutex> guard(s.lock);
    return static_cast<size_t>(std::count(s.calls.begin(), s.calls.end(), name));
}

// The index is a position in the call list across all exports, so two results can be compared to
// check call order.
int FirstCall(const std::string& name) {
    FakeDalState& s = Fake();
    std::lock_guard<std::mutex> guard(s.lock);
    auto found = std::find(s.calls.begin(), s.calls.end(), name);
    return found == s.calls.end() ? -1 : static_cast<int>(found - s.calls.begin());
}

// Entries not set here stay unbound in the returned table.
DalApiTable FakeDalTable() {
    DalApiTable t;
    // Not recorded and takes no lock, so `failing` cannot make it fail. Only -330 gets its own
    // text; every other code reads "Fake failure".
    t.QVTR_DAL_GetErrorMessage = [](int32_t code, const char** text) -> int32_t {
        *text = code == -330 ? "Continuous acquisition not running" : "Fake failure";
        return 0;
    };
    t.QVTR_DAL_SetLogLevel = [](int32_t level) -> int32_t {
        // FAKE_CALL declares `s` and the guard in this scope, so the lock is held until the lambda
        // returns. The name is recorded before the failure check, so failed calls are counted too.
        FAKE_CALL("SetLogLevel");
        s.logLevel = level;
        return 0;
    };
    t.QVTR_DAL_EnableConsoleLogging = [](int32_t on) -> int32_t {
        // The recorded name carries the argument, so `failing` and CallCount must use
        // "EnableConsoleLogging(1)" or "EnableConsoleLogging(0)".
        FAKE_CALL(on ? "EnableConsoleLogging(1)" : "EnableConsoleLogging(0)");
        s.consoleLogging = on != 0;
        return 0;
    };
    t.QVTR_DAL_GetModuleVersion = [](const char** version) -> int32_t {
        FAKE_CALL("GetModuleVersion");
        *version = "1.4.0";
        return 0;
    };
    t.QVTR_DAL_GetModuleName = [](const char** name) -> int32_t {
        FAKE_CALL("GetModuleName");
        *name = "qvtr_dal";
        return 0;
    };
    t.QVTR_DAL_GetModuleDescription = [](const char** description) -> int32_t {
        FAKE_CALL("GetModuleDescription");
        *description = "Device access layer";
        return 0;
    };
    t.QVTR_DAL_GetServiceVersion = [](uint8_t* major, uint8_t* minor, uint8_t* patch) -> int32_t {
        FAKE_CALL("GetServiceVersion");
        *major = 2;
        *minor = 1;
        *patch = 0;
        return 0;
    };
    t.QVTR_DAL_HttpConnect = [](void) -> int32_t {
        FAKE_CALL("HttpConnect");
        s.httpConnected = true;
        return 0;
    };
    t.QVTR_DAL_HttpDisconnect = [](void) -> int32_t {
        FAKE_CALL("HttpDisconnect");
        s.httpConnected = false;
        return 0;
    };
    t.QVTR_DAL_HttpGetConnectionStatus = [](bool* connected, int32_t* port) -> int32_t {
        FAKE_CALL("HttpGetConnectionStatus");
        *connected = s.httpConnected;
        *port = s.httpConnected ? 12110 : 0;
        return 0;
    };
    t.QVTR_DAL_HostGetConnectionStatus = [](bool* connected, const char** host) -> int32_t {
        FAKE_CALL("HostGetConnectionStatus");
        *connected = s.hostConnected;
        *host = s.hostConnected ? s.host.c_str() : "";
        return 0;
    };
    t.QVTR_DAL_HostConnect = [](const char* host) -> int32_t {
        FAKE_CALL("HostConnect");
        // A preset status fails the connect before any state changes.
        if (s.hostConnectStatus != 0) return s.hostConnectStatus;
        s.hostConnected = true;
        s.host = std::string(host) == "localhost" ? "127.0.0.1" : host;
        return 0;
    };
    t.QVTR_DAL_HostDisconnect = [](int32_t) -> int32_t {
        FAKE_CALL("HostDisconnect");
        // Refuses with -332 while continuous acquisition runs; otherwise both host and device
        // become disconnected.
        if (s.caqRunning) return -332;
        s.hostConnected = false;
        s.deviceConnected = false;
        return 0;
    };
    t.QVTR_DAL_FindAttachedDevices = [](int32_t* count) -> int32_t {
        FAKE_CALL("FindAttachedDevices");
        *count = static_cast<int32_t>(s.attachedIds.size());
        return 0;
    };
    t.QVTR_DAL_GetAllDevicesIDs = [](const int32_t** ids, int32_t* count) -> int32_t {
        FAKE_CALL("GetAllDevicesIDs");
        return Array(s.attachedIds, ids, count);
    };
    t.QVTR_DAL_GetBridgeName = [](int32_t id, const char** name) -> int32_t {
        FAKE_CALL("GetBridgeName");
        *name = id == 1 ? "QVTR data capture board" : "second board";
        return 0;
    };
    t.QVTR_DAL_GetDeviceSN = [](int32_t id, const char** serial) -> int32_t {
        FAKE_CALL("GetDeviceSN");
        // Every id other than 1 fails with -130 and leaves the serial unwritten.
        if (id != 1) return -130;
        *serial = "QVB00001";
        return 0;
    };
    t.QVTR_DAL_GetFwVersion = [](int32_t, const char** version) -> int32_t {
        FAKE_CALL("GetFwVersion");
        *version = "2.4.1";
        return 0;
    };
    t.QVTR_DAL_GetDeviceName = [](int32_t, const char** name) -> int32_t {
        FAKE_CALL("GetDeviceName");
        *name = "Unknown";
        // Always writes "Unknown" and returns -150, whatever the id.
        return -150;
    };
    t.QVTR_DAL_DeviceConnect = [](int32_t id) -> int32_t {
        FAKE_CALL("DeviceConnect");
        s.deviceConnected = true;
        s.deviceId = id;
        return 0;
    };
    t.QVTR_DAL_DeviceGetConnectionStatus = [](bool* connected, int32_t* id, bool* online) -> int32_t {
        FAKE_CALL("DeviceGetConnectionStatus");
        *connected = s.deviceConnected;
        *id = s.deviceConnected ? s.deviceId : -1;
        *online = s.deviceConnected;
        return 0;
    };
    t.QVTR_DAL_ValidateDeviceConfiguration = [](int32_t* verdict) -> int32_t {
        FAKE_CALL("ValidateDeviceConfiguration");
        *verdict = s.verdict;
        return 0;
    };
    t.QVTR_DAL_GetDeviceOpMode = [](int32_t* mode) -> int32_t {
        FAKE_CALL("GetDeviceOpMode");
        *mode = s.opModeStatus == 0 ? s.opMode : 0;
        return s.opModeStatus;
    };
    t.QVTR_DAL_GetSingleShotAcquisition = [](void* buffer, uint32_t count) -> int32_t {
        FAKE_CALL("GetSingleShotAcquisition");
        // The count is recorded before the status check, so a failed shot still shows what was
        // asked.
        s.lastSingleShotCount = count;
        if (s.singleShotStatus != 0) return s.singleShotStatus;
        auto* out = static_cast<uint8_t*>(buffer);
        const size_t word = 2;  // the fake's parts in single shots are 16-bit words
        // Each word copies the first two bytes of rawWords, so rawWords needs at least two bytes
        // and the buffer count*2. With the default {0xFE, 0xFF} and count 3, the buffer gets FE FF
        // FE FF FE FF.
        for (uint32_t k = 0; k < count; ++k) std::memcpy(out + k * word, s.rawWords.data(), word);
        // The hook runs after the buffer is filled while the lock is still held, so it must not
        // call an export of this table, which would lock the mutex again.
        if (s.duringSingleShot) s.duringSingleShot();
        return 0;
    };
    t.QVTR_DAL_StartContinuousAcquisition = [](uint32_t) -> int32_t {
        FAKE_CALL("StartContinuousAcquisition");
        // A preset start status returns before the hook runs and leaves the running flag
        // unchanged.
        if (s.startStatus != 0) return s.startStatus;
        // Runs under the lock and before caqRunning turns true, so the hook sees acquisition as
        // not yet running.
        if (s.duringStart) s.duringStart();
        s.caqRunning = true;
        return 0;
    };
    // Unlike the other exports, the lock is taken only to copy the hook, and released before it
    // runs.
    t.QVTR_DAL_StopContinuousAcquisition = [](void) -> int32_t {
        // Outside the lock, so that the hook may let other threads call the fake meanwhile.
        std::function<void()> during;
        {
            std::lock_guard<std::mutex> guard(Fake().lock);
            during = Fake().duringStop;
        }
        if (during) during();
        // Recorded after the hook, so exports the hook triggers appear earlier in the call list
        // than this stop.
        FAKE_CALL("StopContinuousAcquisition");
        int32_t status = 0;
        // Scripted statuses are used front first. For example, with {-5} while running, the first
        // stop returns -5 and leaves acquisition running, the second returns 0 and stops it, and
        // the third returns -330.
        if (!s.stopStatuses.empty()) {
            status = s.stopStatuses.front();
            s.stopStatuses.erase(s.stopStatuses.begin());
        } else if (!s.caqRunning) {
            status = -330;
        }
        // Any other status leaves the running flag as it was.
        if (status == 0 || status == -330) s.caqRunning = false;
        return status;
    };
    t.QVTR_DAL_GetRingAvailableSamples = [](void* buffer, int32_t count, int32_t* read, int32_t* available) -> int32_t {
        FAKE_CALL("GetRingAvailableSamples");
        *read = 0;
        *available = 0;
        // Fails without advancing ringIndex, so the scripted steps wait for a later start; with
        // ringFailsWhenStopped false, stopped reads go on taking steps.
        if (!s.caqRunning && s.ringFailsWhenStopped) return -330;
        // Past the last step a read succeeds with nothing read, and available stays 0 in every
        // case.
        if (s.ringIndex >= s.ringSteps.size()) return 0;
        const FakeDalState::RingStep& step = s.ringSteps[s.ringIndex++];
        if (step.status != 0) {
            // A -330 step also ends acquisition, as a library that stopped on its own would.
            if (step.status == -330) s.caqRunning = false;
            return step.status;
        }
        // The copy is capped at count*3 bytes, and the reported read count is the copied bytes
        // halved; a 6-byte step with count 10 copies 6 bytes and reports 3.
        const size_t bytes = std::min(step.bytes.size(), static_cast<size_t>(count) * 3);
        std::memcpy(buffer, step.bytes.data(), bytes);
        *read = static_cast<int32_t>(bytes / 2);  // 16-bit parts
        return 0;
    };
    t.QVTR_DAL_DeviceGetActiveTypeId = [](int32_t* type) -> int32_t {
        FAKE_CALL("DeviceGetActiveTypeId");
        *type = s.typeId;
        return 0;
    };
    t.QVTR_DAL_GetSupportedKsps = [](const int32_t** ksps, int32_t* count) -> int32_t {
        FAKE_CALL("GetSupportedKsps");
        return Array(s.supportedKsps, ksps, count);
    };
    t.QVTR_DAL_SetKspsSampleRate = [](uint32_t ksps) -> int32_t {
        FAKE_CALL("SetKspsSampleRate");
        s.lastKspsSet = ksps;
        return 0;
    };
    t.QVTR_DAL_DSAdcSetSampleRate = [](uint32_t sps, int32_t* actual) -> int32_t {
        FAKE_CALL("DSAdcSetSampleRate");
        s.lastDsRequest = sps;
        if (s.dsSetStatus != 0) return s.dsSetStatus;
        *actual = static_cast<int32_t>(sps);
        return 0;
    };
    t.QVTR_DAL_SetDeviceOpMode = [](int32_t mode) -> int32_t {
        FAKE_CALL("SetDeviceOpMode");
        s.lastOpModeSet = mode;
        s.opMode = mode;
        return 0;
    };
    t.QVTR_DAL_SetMcuSimulatedWaveform = [](int32_t waveform) -> int32_t {
        FAKE_CALL("SetMcuSimulatedWaveform");
        s.lastWaveformSet = waveform;
        return 0;
    };
    t.QVTR_DAL_GetSupportedMikrobusSlots = [](uint8_t* count) -> int32_t {
        FAKE_CALL("GetSupportedMikrobusSlots");
        *count = s.slots;
        return 0;
    };
    t.QVTR_DAL_SetActiveMikrobusSlot = [](uint8_t slot) -> int32_t {
        FAKE_CALL("SetActiveMikrobusSlot");
        s.lastSlotSet = slot;
        // Slot 0 is refused with -301 but still recorded in lastSlotSet.
        return slot == 0 ? -301 : 0;
    };
    t.QVTR_DAL_DeviceGetSupportedPartNo = [](const char*, const char* const** parts, int32_t* count) -> int32_t {
        FAKE_CALL("DeviceGetSupportedPartNo");
        *parts = PartList(s, count);
        return 0;
    };
    t.QVTR_DAL_DeviceSelectPartNo = [](const char* part) -> int32_t {
        FAKE_CALL("DeviceSelectPartNo");
        // Exact match against `parts`; any other name gets -312.
        return std::find(s.parts.begin(), s.parts.end(), part) == s.parts.end() ? -312 : 0;
    };
    t.QVTR_DAL_GetKspsSampleRate = [](int32_t* ksps) -> int32_t {
        FAKE_CALL("GetKspsSampleRate");
        *ksps = s.ksps;
        return 0;
    };
    t.QVTR_DAL_EnableBenchmark = [](int32_t on) -> int32_t {
        FAKE_CALL(on ? "EnableBenchmark(1)" : "EnableBenchmark(0)");
        return 0;
    };
    t.QVTR_DAL_ShowBenchmarkResults = [](void) -> int32_t {
        FAKE_CALL("ShowBenchmarkResults");
        // Records whether console logging was on when the results were shown.
        s.loggingDuringResults = s.consoleLogging;
        return 0;
    };
    t.QVTR_DAL_FFT_SetActiveWindow = [](int32_t window) -> int32_t {
        FAKE_CALL("FFT_SetActiveWindow");
        s.lastWindow = window;
        return 0;
    };
    t.QVTR_DAL_FFT_SingleShotAcqCalculate = [](uint32_t count) -> int32_t {
        FAKE_CALL("FFT_SingleShotAcqCalculate");
        s.lastAnalysisCount = count;
        return s.fftStatus;
    };
    t.QVTR_DAL_GetSampleRate = [](int32_t* rate) -> int32_t {
        FAKE_CALL("GetSampleRate");
        *rate = s.sampleRate;
        return 0;
    };
    t.QVTR_DAL_FFT_SetDcLeakage = [](int32_t value, int32_t divisor) -> int32_t {
        FAKE_CALL("FFT_SetDcLeakage");
        // The pair is stored as a quotient; value 25 with divisor 10 stores 2.5.
        s.dcLeakageKHz = static_cast<double>(value) / divisor;
        return 0;
    };
    t.QVTR_DAL_FFT_SetSpectralLeakage = [](int32_t value, int32_t divisor) -> int32_t {
        FAKE_CALL("FFT_SetSpectralLeakage");
        s.spectralLeakageKHz = static_cast<double>(value) / divisor;
        return 0;
    };
    t.QVTR_DAL_FFT_GetRealOutputValuesMultiplier = [](int32_t* m) -> int32_t {
        FAKE_CALL("FFT_GetRealOutputValuesMultiplier");
        *m = s.multiplier;
        return 0;
    };
// The name recorded is the export name without the prefix, made from the macro argument, for
// example "FFT_GetSignalPSD".
#define FAKE_ARRAY(exportName, field)                                                 \
    t.QVTR_DAL_##exportName = [](const int32_t** values, int32_t* count) -> int32_t { \
        FAKE_CALL(#exportName);                                                       \
        return Array(s.field, values, count);                                         \
    }
    FAKE_ARRAY(FFT_GetSignalPSD, signalPsd);
    FAKE_ARRAY(FFT_GetInputPSD, inputPsd);
    FAKE_ARRAY(FFT_GetNoisePSD, noisePsd);
    FAKE_ARRAY(FFT_GetFreqSpectrum, frequency);
    FAKE_ARRAY(FFT_GetHdnDb, hdn);
    FAKE_ARRAY(FFT_GetHarmonicFreq, harmonicFrequency);
    FAKE_ARRAY(FFT_GetHarmonicTones, harmonicTones);
    FAKE_ARRAY(IDNL_GetInl, inl);
    FAKE_ARRAY(IDNL_GetDnl, dnl);
#undef FAKE_ARRAY
    t.QVTR_DAL_FFT_GetMetrics = [](const FftMetrics** metrics, int32_t* count) -> int32_t {
        FAKE_CALL("FFT_GetMetrics");
        *metrics = &s.fftMetrics;
        *count = s.fftMetricsCount;
        return 0;
    };
    t.QVTR_DAL_IDNL_SingleShotAcqCalculateHistogram = [](uint32_t count) -> int32_t {
        FAKE_CALL("IDNL_SingleShotAcqCalculateHistogram");
        s.lastAnalysisCount = count;
        return 0;
    };
    t.QVTR_DAL_IDNL_GetHistogram = [](const int32_t** codes, const int32_t** counts, int32_t* count) -> int32_t {
        FAKE_CALL("IDNL_GetHistogram");
        *codes = s.histogramCodes.data();
        *counts = s.histogramCounts.data();
        *count = static_cast<int32_t>(std::min(s.histogramCodes.size(), s.histogramCounts.size()));
        return 0;
    };
    t.QVTR_DAL_IDNL_SingleShotAcqCalculateHistogramInlDnl = [](uint32_t count) -> int32_t {
        FAKE_CALL("IDNL_SingleShotAcqCalculateHistogramInlDnl");
        s.lastAnalysisCount = count;
        return 0;
    };
    t.QVTR_DAL_IDNL_GetErrorCode = [](int32_t* error) -> int32_t {
        FAKE_CALL("IDNL_GetErrorCode");
        *error = s.idnlError;
        return 0;
    };
    t.QVTR_DAL_IDNL_GetRealOutputValuesMultiplier = [](int32_t* m) -> int32_t {
        FAKE_CALL("IDNL_GetRealOutputValuesMultiplier");
        *m = s.multiplier;
        return 0;
    };
    t.QVTR_DAL_IDNL_GetMetrics = [](const IdnlMetrics** metrics, int32_t* count) -> int32_t {
        FAKE_CALL("IDNL_GetMetrics");
        *metrics = &s.idnlMetrics;
        *count = QVTR_IDNL_METRICS_COUNT;
        return 0;
    };
    return t;
}

}  // namespace qvtr::test
