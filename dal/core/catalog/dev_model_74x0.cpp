/*
 * Keeps the SAR model's current rate code under its own lock and turns it into rates through the
 * DevAttr_74x0 tables. A code of 0 means none is known: Reset restores it, and the rate getters
 * report API_ERR_DATA_NOT_AVAILABLE for it. Snapshot copies the code after the base class
 * snapshot.
 */
#include "dal/core/catalog/dev_model_74x0.h"

#include <algorithm>

#include "dal/core/catalog/dev_attr_74x0.h"
#include "dal/core/status/api_error_code.h"

namespace qvtr {

DevModel_74x0::DevModel_74x0() : DevModel_sar(std::make_unique<DevAttr_74x0>()) {}

void DevModel_74x0::Reset() {
    DevModel_sar::Reset();
    std::lock_guard<std::mutex> guard(settingsLock_);
    code_ = 0;
}

void DevModel_74x0::Snapshot() {
    DevModel_sar::Snapshot();
    std::lock_guard<std::mutex> guard(settingsLock_);
    savedCode_ = code_;
}

int32_t DevModel_74x0::GetSampleRate() const {
    const uint32_t code = GetQvtrSampleRate();
    if (code == 0) return API_ERR_DATA_NOT_AVAILABLE;
    // ConvertQvtrToKsps gives 0 for a code missing from the table, so such a nonzero code returns
    // 0 rather than an error.
    return Attr().ConvertQvtrToKsps(code) * 1000;
}

int32_t DevModel_74x0::GetKspsSampleRateExact(double& ksps) const {
    const uint32_t code = GetQvtrSampleRate();
    // ksps is written even when the call fails, with 0 for code 0, because the table scan never
    // matches 0.
    ksps = Attr().ConvertQvtrToKsps(code);
    return code == 0 ? API_ERR_DATA_NOT_AVAILABLE : API_OK;
}

int32_t DevModel_74x0::GetKspsSampleRate(int32_t& ksps) const {
    const uint32_t code = GetQvtrSampleRate();
    ksps = Attr().ConvertQvtrToKsps(code);
    return code == 0 ? API_ERR_DATA_NOT_AVAILABLE : API_OK;
}

int32_t DevModel_74x0::SetQvtrSampleRate(uint32_t code) {
    std::lock_guard<std::mutex> guard(settingsLock_);
    code_ = code;
    return API_OK;
}

uint32_t DevModel_74x0::GetQvtrSampleRate() const {
    std::lock_guard<std::mutex> guard(settingsLock_);
    return code_;
}

bool DevModel_74x0::IsSampleRateSupported(int32_t opMode, uint32_t samplesPerSecond) const {
    if (opMode == 0) return false;
    std::span<const uint32_t> codes = Attr().GetSupportedQvtrSampleRates(opMode);
    if (codes.empty()) return false;
    // The rate is cut to whole ksps, so 500999 becomes 500; a rate missing from the table converts
    // to 0 and is refused.
    const uint32_t code = Attr().ConvertKspsToQvtr(samplesPerSecond / 1000);
    return code != 0 && std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace qvtr
