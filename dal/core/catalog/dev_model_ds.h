// Model of the delta-sigma family: the board times the samples; the period follows from the
// modulator clock, the oversampling ratio and the auto-zero setting.
#pragma once

#include <map>

#include "dal/core/catalog/dev_model_adc.h"

namespace qvtr {

class DevModel_ds : public DevModel_adc {
public:
    static constexpr uint32_t kDefaultClockHz = 3300000;
    static constexpr uint32_t kDefaultOsr = 256;
    static constexpr uint32_t kDefaultPeriodUs = 1000;

    void Reset() override;
    void Snapshot() override;
    int32_t GetSampleRate() const override;
    int32_t GetKspsSampleRateExact(double& ksps) const override;
    int32_t GetKspsSampleRate(int32_t& ksps) const override;  // -1: the value is rounded
    int32_t SetQvtrSampleRate(uint32_t code) override;
    uint32_t GetQvtrSampleRate() const override { return 0; }
    uint32_t GetTimedSampleRate() const override;
    uint32_t GetTimedSamplePeriodUs() const override;
    bool IsSampleRateSupported(int32_t opMode, uint32_t samplesPerSecond) const override;

    void SetClock(uint32_t hz);
    uint32_t GetClock() const;
    void SetOsr(uint32_t osr);
    uint32_t GetOsr() const;
    void SetAutoZero(uint8_t on);
    uint8_t GetAutoZero() const;
    // A period of 0 is refused with API_ERR_INVALID_INPUT.
    int32_t SetSamplePeriodUs(uint32_t periodUs);
    uint32_t GetSamplePeriodUs() const;

    // Conversion cycles of an OSR; 0 for an OSR the converter does not offer.
    uint32_t GetConversionCycles(uint32_t osr) const;
    // The quantised period at this clock with the current OSR and auto-zero setting.
    uint32_t GetSamplePeriodForClock(uint32_t clockHz) const;
    uint32_t GetMaxSampleRate() const;
    // Stores the quantised period for this rate and returns the rate it gives; 0 (nothing
    // stored) for a rate of 0.
    uint32_t SetSamplePeriodForRate(uint32_t samplesPerSecond);

protected:
    explicit DevModel_ds(std::unique_ptr<DeviceAttr> attr);

private:
    struct Settings {
        uint32_t clockHz = kDefaultClockHz;
        uint32_t osr = kDefaultOsr;
        uint8_t autoZero = 0;
        uint32_t periodUs = kDefaultPeriodUs;
    };

    const std::map<uint32_t, uint32_t> cycles_;
    mutable std::mutex settingsLock_;
    Settings settings_;
    Settings saved_;
};

class DevModel_82xx : public DevModel_ds {
public:
    DevModel_82xx();
};

}  // namespace qvtr
