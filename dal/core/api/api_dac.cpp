// The DAC injection family of the C interface: signals per channel in codes, their preparation
// into code tables, and starting and stopping the injection.

#include <memory>
#include <vector>

#include "dal/core/api/api_boundary.h"
#include "dal/core/ctrl/dac_channels.h"
#include "dal/core/ctrl/device_ctrl.h"
#include "dal/core/root/device_access.h"

namespace {

using namespace qvtr::api;
using qvtr::DeviceAccess;
using enum qvtr::ApiErrorCode;

// One snapshot is shared by every channel, so the array from one call is replaced by the next
// QVTR_DAL_DAC_GetOutputs call for any channel.
ArraySnapshot<int32_t> g_outputsSnapshot;

// This busy flag is what the signal and preparation calls receive, and it is also what
// QVTR_DAL_DAC_IsInjectionRunning reports.
bool IsInjectionBusy(DeviceAccess& root) { return root.Ctrl().IsInjectionBusy(); }

}  // namespace

extern "C" {

QVTR_DAL_API ApiErrorCode QVTR_DAL_DAC_SetDACParameters(int32_t parameters) {
    (void)parameters;
    return API_OK;
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_DAC_SetCodesRepresentation(int32_t representation) {
    (void)representation;
    return API_OK;
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_DAC_SetSignalInVolts(uint32_t channel, uint32_t signal, uint32_t frequency,
                                                        double minimumVolts, double maximumVolts, double dcVolts) {
    (void)channel;
    (void)frequency;
    (void)minimumVolts;
    (void)maximumVolts;
    (void)dcVolts;
    return signal > QVTR_SIGNAL_DC ? API_ERR_INVALID_INPUT : API_OK;
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_DAC_SetSignalInCodes(uint32_t channel, uint32_t signal, uint32_t frequency,
                                                        int32_t minimumCode, int32_t maximumCode, int32_t dcCode) {
    // An unknown signal kind is rejected before the root is taken, and nothing is logged.
    if (signal > QVTR_SIGNAL_DC) return API_ERR_INVALID_INPUT;
    return WithRoot("QVTR_DAL_DAC_SetSignalInCodes", [&](DeviceAccess& root) -> ApiErrorCode {
        // The tables being played stay as they are until the injection has been released.
        return qvtr::DacSetSignalInCodes(root.Catalogue(), IsInjectionBusy(root), channel, signal, frequency,
                                         minimumCode, maximumCode, dcCode);
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_DAC_PrepareSignalInjection(const uint32_t* channels, uint32_t count,
                                                              uint32_t requestedRate, uint32_t* actualRate) {
    // Null channels is refused even when count is 0. The count itself is passed on unchecked.
    if (AnyNull(channels, actualRate)) return RefuseNull("QVTR_DAL_DAC_PrepareSignalInjection");
    return WithRoot("QVTR_DAL_DAC_PrepareSignalInjection", [&](DeviceAccess& root) -> ApiErrorCode {
        // actualRate is passed by reference, so the rate that DacPrepareSignalInjection settles on
        // is written straight into the caller's variable.
        return qvtr::DacPrepareSignalInjection(root.Catalogue(), IsInjectionBusy(root), channels, count, requestedRate,
                                               *actualRate);
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_DAC_GetOutputs(uint32_t channel, const int32_t** codes, int32_t* count) {
    if (AnyNull(codes, count)) return RefuseNull("QVTR_DAL_DAC_GetOutputs");
    return WithRoot("QVTR_DAL_DAC_GetOutputs", [&](DeviceAccess& root) -> ApiErrorCode {
        std::vector<int32_t> copy;
        int32_t code = qvtr::DacGetOutputs(root.Catalogue(), channel, copy);
        // On failure the snapshot is not touched, and *codes and *count keep the values they had
        // before the call.
        if (code != API_OK) return code;
        *codes = g_outputsSnapshot.Hand(std::move(copy), *count);
        return API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_DAC_StartSignalInjection(void) {
    return WithRoot("QVTR_DAL_DAC_StartSignalInjection", [&](DeviceAccess& root) -> ApiErrorCode {
        // Starting an injection requires the host but not the device, unlike the exports guarded
        // by CheckBoardLink.
        if (int32_t code = CheckHost(root); code != API_OK) return code;
        return root.Ctrl().StartSignalInjection();
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_DAC_StopSignalInjection(void) {
    // Stopping has no guard, so it can be called in any state once the root exists.
    return WithRoot("QVTR_DAL_DAC_StopSignalInjection",
                    [&](DeviceAccess& root) -> ApiErrorCode { return root.Ctrl().StopSignalInjection(); });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_DAC_IsInjectionRunning(bool* running) {
    if (running == nullptr) return RefuseNull("QVTR_DAL_DAC_IsInjectionRunning");
    return WithRoot("QVTR_DAL_DAC_IsInjectionRunning", [&](DeviceAccess& root) -> ApiErrorCode {
        *running = IsInjectionBusy(root);
        return API_OK;
    });
}

}  // extern "C"
