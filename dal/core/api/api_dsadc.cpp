// The delta-sigma settings of the C interface. They act only while a delta-sigma part is
// active; otherwise they change nothing, leave out-values untouched and return 0.

#include <memory>

#include "dal/core/api/api_boundary.h"
#include "dal/core/catalog/dev_model_ds.h"
#include "dal/core/catalog/device_manager.h"
#include "dal/core/catalog/device_types.h"
#include "dal/core/ctrl/device_ctrl.h"
#include "dal/core/root/device_access.h"

namespace {

using namespace qvtr::api;
using qvtr::DeviceAccess;
using qvtr::DevModel_ds;
using enum qvtr::ApiErrorCode;

// These two clocks are used only by QVTR_DAL_DSAdcGetMaxSrRange, which reports the top rate at
// each of them.
constexpr uint32_t kSlowClockHz = 3300000;
constexpr uint32_t kFastClockHz = 6600000;

// The body with the root and the active delta-sigma model; 0 without calling it for other parts.
template <typename Body>
ApiErrorCode WithDsRoot(const char* exportName, Body body) {
    return WithRoot(exportName, [&](DeviceAccess& root) -> ApiErrorCode {
        // For other part types the result is API_OK and the body never runs, so setters change
        // nothing and getters leave their out-values untouched.
        if (root.Catalogue().GetActiveTypeId() != qvtr::DEVICE_TYPE_DS_ADC) return API_OK;
        std::shared_ptr<DevModel_ds> model = std::dynamic_pointer_cast<DevModel_ds>(ActiveModel(root));
        // If the model does not convert to DevModel_ds even though the type id matched, the call
        // also quietly succeeds as a no-op.
        if (model == nullptr) return API_OK;
        return body(root, *model);
    });
}

// The body with the active delta-sigma model; 0 without calling it for other parts.
template <typename Body>
ApiErrorCode WithDsModel(const char* exportName, Body body) {
    return WithDsRoot(exportName, [&](DeviceAccess&, DevModel_ds& model) -> ApiErrorCode { return body(model); });
}

}  // namespace

extern "C" {

QVTR_DAL_API ApiErrorCode QVTR_DAL_DSAdcSetClk(int32_t clockHz) {
    // Negative values are refused before the unsigned cast. Without this check, -1 would reach
    // SetClock as 4294967295.
    if (clockHz < 0) return RefuseNegative("QVTR_DAL_DSAdcSetClk", clockHz);
    return WithDsModel("QVTR_DAL_DSAdcSetClk", [&](DevModel_ds& model) {
        model.SetClock(static_cast<uint32_t>(clockHz));
        return API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_DSAdcSetOsr(int32_t osr) {
    if (osr < 0) return RefuseNegative("QVTR_DAL_DSAdcSetOsr", osr);
    return WithDsModel("QVTR_DAL_DSAdcSetOsr", [&](DevModel_ds& model) {
        model.SetOsr(static_cast<uint32_t>(osr));
        return API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_DSAdcSetAzmux(uint32_t azmux) {
    return WithDsModel("QVTR_DAL_DSAdcSetAzmux", [&](DevModel_ds& model) {
        // Any nonzero value switches auto-zero on, and the model receives only 0 or 1.
        model.SetAutoZero(azmux != 0 ? 1 : 0);
        return API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_DSAdcGetClk(int32_t* clockHz) {
    // Null pointers are refused before the part type is checked, so they are rejected even when no
    // delta-sigma part is active.
    if (clockHz == nullptr) return RefuseNull("QVTR_DAL_DSAdcGetClk");
    return WithDsModel("QVTR_DAL_DSAdcGetClk", [&](DevModel_ds& model) {
        *clockHz = static_cast<int32_t>(model.GetClock());
        return API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_DSAdcGetOsr(int32_t* osr) {
    if (osr == nullptr) return RefuseNull("QVTR_DAL_DSAdcGetOsr");
    return WithDsModel("QVTR_DAL_DSAdcGetOsr", [&](DevModel_ds& model) {
        *osr = static_cast<int32_t>(model.GetOsr());
        return API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_DSAdcGetMaxSampleRate(int32_t* sampleRate) {
    if (sampleRate == nullptr) return RefuseNull("QVTR_DAL_DSAdcGetMaxSampleRate");
    return WithDsModel("QVTR_DAL_DSAdcGetMaxSampleRate", [&](DevModel_ds& model) {
        *sampleRate = static_cast<int32_t>(model.GetMaxSampleRate());
        return API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_DSAdcGetMaxSrRange(int32_t* atSlowClock, int32_t* atFastClock) {
    if (AnyNull(atSlowClock, atFastClock)) return RefuseNull("QVTR_DAL_DSAdcGetMaxSrRange");
    return WithDsModel("QVTR_DAL_DSAdcGetMaxSrRange", [&](DevModel_ds& model) {
        // The quantised period is never below 25 us.
        *atSlowClock = static_cast<int32_t>(1000000 / model.GetSamplePeriodForClock(kSlowClockHz));
        *atFastClock = static_cast<int32_t>(1000000 / model.GetSamplePeriodForClock(kFastClockHz));
        return API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_DSAdcSetSampleRate(uint32_t sampleRate, int32_t* actualSampleRate) {
    if (actualSampleRate == nullptr) return RefuseNull("QVTR_DAL_DSAdcSetSampleRate");
    return WithDsRoot("QVTR_DAL_DSAdcSetSampleRate", [&](DeviceAccess& root, DevModel_ds& model) -> ApiErrorCode {
        // Zero and any rate above the part's top sample rate are rejected without a log line.
        if (sampleRate == 0 || sampleRate > model.Attr().GetTopSampleRate()) return API_ERR_INVALID_INPUT;
        // A single shot times its samples with the period.
        int32_t code = API_OK;
        // When the claim is refused, ClaimSetting writes its reason into code. The claim object
        // lives until the lambda returns, so the period is set while it is held.
        qvtr::SettingClaim setting = root.Ctrl().ClaimSetting(code);
        if (!setting) return code;
        *actualSampleRate = static_cast<int32_t>(model.SetSamplePeriodForRate(sampleRate));
        return API_OK;
    });
}

}  // extern "C"
