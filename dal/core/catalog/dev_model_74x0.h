// Model of the SAR family: the rate is one of the family's rate codes.
#pragma once

#include "dal/core/catalog/dev_model_adc.h"

namespace qvtr {

class DevModel_74x0 : public DevModel_sar {
public:
    DevModel_74x0();

    void Reset() override;
    void Snapshot() override;
    int32_t GetSampleRate() const override;  // API_ERR_DATA_NOT_AVAILABLE while no code is known
    int32_t GetKspsSampleRateExact(double& ksps) const override;
    int32_t GetKspsSampleRate(int32_t& ksps) const override;
    int32_t SetQvtrSampleRate(uint32_t code) override;
    uint32_t GetQvtrSampleRate() const override;
    uint32_t GetTimedSampleRate() const override { return 0; }
    uint32_t GetTimedSamplePeriodUs() const override { return 0; }
    bool IsSampleRateSupported(int32_t opMode, uint32_t samplesPerSecond) const override;

private:
    mutable std::mutex settingsLock_;
    uint32_t code_ = 0;
    uint32_t savedCode_ = 0;
};

}  // namespace qvtr
