// The DAC injection family of the C interface: signals per channel in codes, their preparation
// into code tables, and starting and stopping the injection.

#include <limits>
#include <memory>
#include <vector>

#include "dal/core/api/api_boundary.h"
#include "dal/core/catalog/dev_model_dac.h"
#include "dal/core/ctrl/device_ctrl.h"
#include "dal/core/root/device_access.h"
#include "dal/link/abstract_bridge.h"

namespace {

using namespace qvtr::api;
using qvtr::AbstractBridge;
using qvtr::DeviceAccess;
using qvtr::DevModel_dac;
using enum qvtr::ApiErrorCode;

ArraySnapshot<int32_t> g_outputsSnapshot;

bool IsInjectionBusy(DeviceAccess& root) {
    AbstractBridge* bridge = ActiveBridge(root);
    return root.Ctrl().IsInjectionRunning() || (bridge != nullptr && bridge->IsInjectionReleasing());
}

// The body with the active DAC model; -400 for any other part.
template <typename Body>
ApiErrorCode WithDacModel(const char* exportName, Body body) {
    return WithRoot(exportName, [&](DeviceAccess& root) -> ApiErrorCode {
        std::shared_ptr<DevModel_dac> model = std::dynamic_pointer_cast<DevModel_dac>(ActiveModel(root));
        if (model == nullptr) return API_ERR_NOT_DAC_MODEL;
        return body(root, *model);
    });
}

bool HasChannel(const DevModel_dac& model, uint32_t channel) { return channel < model.Attr().GetNoChannels(); }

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
    if (signal > QVTR_SIGNAL_DC) return API_ERR_INVALID_INPUT;
    return WithDacModel("QVTR_DAL_DAC_SetSignalInCodes", [&](DeviceAccess& root, DevModel_dac& model) -> ApiErrorCode {
        if (!HasChannel(model, channel) || frequency > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
            return API_ERR_INVALID_INPUT;
        }
        // The tables being played stay as they are until the injection has been released.
        if (IsInjectionBusy(root)) return API_ERR_INJECTION_RUNNING;
        return model.SetSignalInCodes(channel, static_cast<int32_t>(signal), static_cast<int32_t>(frequency),
                                      minimumCode, maximumCode, dcCode);
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_DAC_PrepareSignalInjection(const uint32_t* channels, uint32_t count,
                                                             uint32_t requestedRate, uint32_t* actualRate) {
    if (AnyNull(channels, actualRate)) return RefuseNull("QVTR_DAL_DAC_PrepareSignalInjection");
    return WithDacModel("QVTR_DAL_DAC_PrepareSignalInjection", [&](DeviceAccess& root, DevModel_dac& model) -> ApiErrorCode {
        for (uint32_t i = 0; i < count; ++i) {
            if (!HasChannel(model, channels[i])) return API_ERR_INVALID_INPUT;
        }
        if (IsInjectionBusy(root)) return API_ERR_INJECTION_RUNNING;
        return model.PrepareSignalInjection(channels, count, requestedRate, *actualRate);
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_DAC_GetOutputs(uint32_t channel, const int32_t** codes, int32_t* count) {
    if (AnyNull(codes, count)) return RefuseNull("QVTR_DAL_DAC_GetOutputs");
    return WithDacModel("QVTR_DAL_DAC_GetOutputs", [&](DeviceAccess&, DevModel_dac& model) -> ApiErrorCode {
        if (!HasChannel(model, channel)) return API_ERR_INVALID_INPUT;
        const int32_t* table = nullptr;
        int32_t length = 0;
        int32_t code = model.GetOutputs(channel, table, length);
        if (code != API_OK) return code;
        std::vector<int32_t> copy;
        if (table != nullptr && length > 0) copy.assign(table, table + length);
        *codes = g_outputsSnapshot.Hand(std::move(copy), *count);
        return API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_DAC_StartSignalInjection(void) {
    return WithRoot("QVTR_DAL_DAC_StartSignalInjection", [&](DeviceAccess& root) -> ApiErrorCode {
        if (int32_t code = CheckHost(root); code != API_OK) return code;
        return root.Ctrl().StartSignalInjection();
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_DAC_StopSignalInjection(void) {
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
