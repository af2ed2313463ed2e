// The acquisition family of the C interface: continuous acquisition into the ring and its
// reads, single shots into the caller's buffer, gap reports and fresh metadata.

#include <cstring>
#include <vector>

#include "dal/core/api/api_boundary.h"
#include "dal/core/ctrl/device_ctrl.h"
#include "dal/core/log/log.h"
#include "dal/core/ring/gap_record.h"
#include "dal/core/ring/ring_buffer.h"
#include "dal/core/root/device_access.h"

namespace {

using namespace qvtr::api;
using qvtr::DeviceAccess;
using qvtr::LogMessage;
using enum qvtr::ApiErrorCode;
using enum qvtr::LogLevel;

// The records go out as the public struct; both are the same four words.
static_assert(sizeof(qvtr::GapRecord) == sizeof(::GapRecord));
// The layout is checked field by field as well as in total size, because the detailed gaps export
// copies the internal records into the public array with a single memcpy. A reordered or resized
// field stops this file compiling instead of handing callers shifted values.
static_assert(offsetof(qvtr::GapRecord, position) == offsetof(::GapRecord, position));
static_assert(offsetof(qvtr::GapRecord, serviceDroppedBytes) == offsetof(::GapRecord, serviceDroppedBytes));
static_assert(offsetof(qvtr::GapRecord, mcuDroppedFlag) == offsetof(::GapRecord, mcuDroppedFlag));
static_assert(offsetof(qvtr::GapRecord, backendDroppedBytes) == offsetof(::GapRecord, backendDroppedBytes));

// Holds the array that QVTR_DAL_GetLastAcquisitionDetailedGapsReport hands out, so the caller's
// pointer points into storage kept here and not into the export's local vector, which is gone when
// the call returns.
ArraySnapshot<::GapRecord> g_gapsSnapshot;

// Used by the two running queries so that they still answer true while the controller reports the
// acquisition as releasing, not only while it is running.
bool IsReleasing(DeviceAccess& root) { return root.Ctrl().IsAcquisitionReleasing(); }

// Shared body of the two ring reads, which differ only in the partial flag. Null pointers and a
// negative count are refused before WithRoot is entered, and a count of zero goes through to the
// controller. The controller writes the samples read and still available through the references to
// *read and *available.
ApiErrorCode ReadRing(const char* exportName, void* buffer, int32_t count, int32_t* read, int32_t* available,
                      bool partial) {
    if (AnyNull(buffer, read, available)) return RefuseNull(exportName);
    if (count < 0) return RefuseNegative(exportName, count);
    return WithRoot(exportName, [&](DeviceAccess& root) -> ApiErrorCode {
        return root.Ctrl().ReadRing(static_cast<uint8_t*>(buffer), count, partial, *read, *available);
    });
}

// Shared body of the flag getters. A null out pointer is refused; otherwise the read lambda is
// evaluated inside WithRoot and its value stored, and the result is API_OK whenever the body is
// reached.
template <typename T, typename Read>
ApiErrorCode RingValue(const char* exportName, T* out, Read read) {
    if (out == nullptr) return RefuseNull(exportName);
    return WithRoot(exportName, [&](DeviceAccess& root) -> ApiErrorCode {
        *out = read(root);
        return API_OK;
    });
}

}  // namespace

extern "C" {

QVTR_DAL_API ApiErrorCode QVTR_DAL_StartContinuousAcquisition(uint32_t sampleCount) {
    Trace("QVTR_DAL_StartContinuousAcquisition: reqSampleCount = %d", static_cast<int32_t>(sampleCount));
    return WithRoot("QVTR_DAL_StartContinuousAcquisition", [&](DeviceAccess& root) -> ApiErrorCode {
        // The host check comes first, so when it fails its code is returned and the controller is
        // never asked to start.
        if (int32_t code = CheckHost(root); code != API_OK) return code;
        return root.Ctrl().StartContinuousAcquisition();
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_StopContinuousAcquisition(void) {
    Trace("QVTR_DAL_StopContinuousAcquisition");
    return WithRoot("QVTR_DAL_StopContinuousAcquisition",
                    [&](DeviceAccess& root) -> ApiErrorCode { return root.Ctrl().StopContinuousAcquisition(); });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_GetContinuousAcquisition(void* buffer, int32_t count, int32_t* read,
                                                            int32_t* available) {
    // partial is false here and true in QVTR_DAL_GetRingAvailableSamples; everything else is the
    // same path.
    return ReadRing("QVTR_DAL_GetContinuousAcquisition", buffer, count, read, available, false);
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_GetRingAvailableSamples(void* buffer, int32_t count, int32_t* read,
                                                           int32_t* available) {
    return ReadRing("QVTR_DAL_GetRingAvailableSamples", buffer, count, read, available, true);
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_IsContinuousAcquisition(bool* running) {
    return RingValue("QVTR_DAL_IsContinuousAcquisition", running,
                     [](DeviceAccess& root) { return root.Ctrl().IsContinuousRunning() || IsReleasing(root); });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_GetChunkContinuousAcquisition(void* buffer, int32_t count) {
    Trace("QVTR_DAL_GetChunkContinuousAcquisition");
    if (buffer == nullptr) return RefuseNull("QVTR_DAL_GetChunkContinuousAcquisition");
    // Only a negative count is refused; the buffer must be non-null even for a count of zero.
    if (count < 0) return RefuseNegative("QVTR_DAL_GetChunkContinuousAcquisition", count);
    return WithRoot("QVTR_DAL_GetChunkContinuousAcquisition", [&](DeviceAccess& root) -> ApiErrorCode {
        return root.Ctrl().GetChunk(static_cast<uint8_t*>(buffer), count);
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_DoChunkContinuousAcquisition(void* buffer, int32_t count, int32_t userValue,
                                                                ResultCallback callback) {
    Trace("QVTR_DAL_DoChunkContinuousAcquisition");
    if (buffer == nullptr) return RefuseNull("QVTR_DAL_DoChunkContinuousAcquisition");
    if (count < 0) return RefuseNegative("QVTR_DAL_DoChunkContinuousAcquisition", count);
    return WithRoot("QVTR_DAL_DoChunkContinuousAcquisition", [&](DeviceAccess& root) -> ApiErrorCode {
        // The buffer, count, callback and user value all go to the controller in one call, and the
        // return is the controller's code for that request.
        return root.Ctrl().PostChunkRequest(static_cast<uint8_t*>(buffer), count, callback, userValue);
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_DiscardRingBufferStaleData(void) {
    return WithRoot("QVTR_DAL_DiscardRingBufferStaleData", [&](DeviceAccess& root) -> ApiErrorCode {
        // There is no trace and no guard beyond WithRoot; once the body runs the answer is API_OK.
        root.Ctrl().Ring().DiscardStaleData();
        return API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_GetSingleShotAcquisition(void* buffer, uint32_t count) {
    Trace("QVTR_DAL_GetSingleShotAcquisition: sampleCount = %u", count);
    // count is unsigned, so there is no negative check as in the ring reads; only the buffer is
    // checked here.
    if (buffer == nullptr) return RefuseNull("QVTR_DAL_GetSingleShotAcquisition");
    return WithRoot("QVTR_DAL_GetSingleShotAcquisition", [&](DeviceAccess& root) -> ApiErrorCode {
        if (int32_t code = CheckHost(root); code != API_OK) return code;
        int32_t code = root.Ctrl().SingleShotAcquisition(static_cast<uint8_t*>(buffer), count);
        // Only a controller failure is logged; a refusal from CheckHost returns its code without
        // this message.
        if (code != API_OK) LogMessage(LOG_ERROR, "Singleshot data acquisition failed...");
        return code;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_DoSingleShotAcquisition(void* buffer, uint32_t count, int32_t userValue,
                                                           ResultCallback callback) {
    Trace("QVTR_DAL_DoSingleShotAcquisition: sampleCount = %u", count);
    if (buffer == nullptr) return RefuseNull("QVTR_DAL_DoSingleShotAcquisition");
    return WithRoot("QVTR_DAL_DoSingleShotAcquisition", [&](DeviceAccess& root) -> ApiErrorCode {
        if (int32_t code = CheckHost(root); code != API_OK) return code;
        // Same guards as the blocking single shot, but the controller's job start takes the
        // callback and user value, and no failure is logged here.
        return root.Ctrl().StartSingleShotJob(static_cast<uint8_t*>(buffer), count, callback, userValue);
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_IsSingleShotAcquisition(bool* running) {
    Trace("QVTR_DAL_IsSingleShotAcquisition");
    return RingValue("QVTR_DAL_IsSingleShotAcquisition", running,
                     [](DeviceAccess& root) { return root.Ctrl().IsSingleShotRunning() || IsReleasing(root); });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_IsAcquisitionOngoing(bool* ongoing) {
    Trace("QVTR_DAL_IsAcquisitionOngoing");
    return RingValue("QVTR_DAL_IsAcquisitionOngoing", ongoing,
                     [](DeviceAccess& root) { return root.Ctrl().IsAcquisitionOngoing(); });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_InstallClbkAcquisitionReleaseDone(ReleaseDoneCallback callback, int32_t userValue) {
    Trace("QVTR_DAL_InstallClbkAcquisitionReleaseDone");
    return WithRoot("QVTR_DAL_InstallClbkAcquisitionReleaseDone", [&](DeviceAccess& root) -> ApiErrorCode {
        // The callback and user value go to the controller as given; the export answers API_OK
        // once inside WithRoot.
        root.Ctrl().InstallReleaseDone(callback, userValue);
        return API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_GetAccumulatedGapsReport(uint8_t* mcuDroppedFlag, uint32_t* serviceDroppedBytes,
                                                            uint32_t* backendDroppedBytes) {
    Trace("QVTR_DAL_GetAccumulatedGapsReport");
    if (AnyNull(mcuDroppedFlag, serviceDroppedBytes, backendDroppedBytes)) {
        return RefuseNull("QVTR_DAL_GetAccumulatedGapsReport");
    }
    return WithRoot("QVTR_DAL_GetAccumulatedGapsReport", [&](DeviceAccess& root) -> ApiErrorCode {
        // The totals come from the ring. The MCU flag is folded to 0 or 1 on the way out, so a
        // stored flag of 4 reaches the caller as 1; the two byte counts pass through unchanged.
        const qvtr::GapTotals totals = root.Ctrl().Ring().GetTotals();
        *mcuDroppedFlag = totals.mcuDroppedFlag != 0 ? 1 : 0;
        *serviceDroppedBytes = totals.serviceDroppedBytes;
        *backendDroppedBytes = totals.backendDroppedBytes;
        return API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_ResetAccumulatedGapsReport(void) {
    Trace("QVTR_DAL_ResetAccumulatedGapsReport");
    return WithRoot("QVTR_DAL_ResetAccumulatedGapsReport", [&](DeviceAccess& root) -> ApiErrorCode {
        // Clears the same ring totals that QVTR_DAL_GetAccumulatedGapsReport reads.
        root.Ctrl().Ring().ResetTotals();
        return API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_GetLastAcquisitionGapsReport(uint8_t* mcuDroppedFlag, uint32_t* serviceDroppedBytes,
                                                                uint32_t* backendDroppedBytes) {
    Trace("QVTR_DAL_GetLastAcquisitionGapsReport");
    if (AnyNull(mcuDroppedFlag, serviceDroppedBytes, backendDroppedBytes)) {
        return RefuseNull("QVTR_DAL_GetLastAcquisitionGapsReport");
    }
    return WithRoot("QVTR_DAL_GetLastAcquisitionGapsReport", [&](DeviceAccess& root) -> ApiErrorCode {
        *mcuDroppedFlag = 0;
        *serviceDroppedBytes = 0;
        *backendDroppedBytes = 0;
        // The outputs are zeroed first, so an acquisition with no gap records reports all zeros.
        // Each record adds its byte counts, and any nonzero flag sets the output flag to 1. For
        // records with service bytes 10 and 20 and flags 0 and 3, the result is 30 and 1.
        for (const qvtr::GapRecord& gap : root.Ctrl().GetLastGaps()) {
            if (gap.mcuDroppedFlag != 0) *mcuDroppedFlag = 1;
            *serviceDroppedBytes += gap.serviceDroppedBytes;
            *backendDroppedBytes += gap.backendDroppedBytes;
        }
        return API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_GetLastAcquisitionDetailedGapsReport(const GapRecord** records, int32_t* count) {
    Trace("QVTR_DAL_GetLastAcquisitionDetailedGapsReport");
    if (AnyNull(records, count)) return RefuseNull("QVTR_DAL_GetLastAcquisitionDetailedGapsReport");
    return WithRoot("QVTR_DAL_GetLastAcquisitionDetailedGapsReport", [&](DeviceAccess& root) -> ApiErrorCode {
        // GetLastGaps gives a vector that is held as const, so it is converted into a separate
        // vector of the public type, which the snapshot then takes by move.
        const std::vector<qvtr::GapRecord> gaps = root.Ctrl().GetLastGaps();
        std::vector<::GapRecord> copy(gaps.size());
        // The empty check keeps memcpy away from the data pointers of empty vectors. The byte
        // count uses the public size, which the asserts above tie to the internal one. Hand then
        // sets *count alongside the returned pointer.
        if (!gaps.empty()) std::memcpy(copy.data(), gaps.data(), gaps.size() * sizeof(::GapRecord));
        *records = g_gapsSnapshot.Hand(std::move(copy), *count);
        return API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_ReportBackendDroppedBytes(int32_t on) {
    Trace("QVTR_DAL_ReportBackendDroppedBytes");
    return WithRoot("QVTR_DAL_ReportBackendDroppedBytes", [&](DeviceAccess& root) -> ApiErrorCode {
        // Only the low byte of on counts: 1 or 0x1FF turn reporting on, while 0x100 turns it off
        // because its low byte is zero.
        root.Ctrl().Ring().SetReportBackendDrops((on & 0xFF) != 0);
        return API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_IsReportBackendDroppedBytes(bool* on) {
    Trace("QVTR_DAL_IsReportBackendDroppedBytes");
    return RingValue("QVTR_DAL_IsReportBackendDroppedBytes", on,
                     [](DeviceAccess& root) { return root.Ctrl().Ring().IsReportBackendDrops(); });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_ReqMetadata(void) {
    Trace("QVTR_DAL_ReqMetadata");
    return WithRoot("QVTR_DAL_ReqMetadata", [&](DeviceAccess& root) -> ApiErrorCode {
        // Metadata requests use the board link check rather than the host check of the acquisition
        // starts. A failing controller request is logged with its code, and that code is returned.
        if (int32_t code = CheckBoardLink(root); code != API_OK) return code;
        int32_t code = root.Ctrl().RequestMetadata();
        if (code != API_OK) LogMessage(LOG_ERROR, "Request device info failed with code: %d", code);
        return code;
    });
}

}  // extern "C"
