/*
 * Models delta-sigma timing. Clock, OSR, auto-zero and sample period live in one Settings struct
 * under settingsLock_, and every rate getter derives from the stored period.
 * GetSamplePeriodForClock turns the clock, OSR and auto-zero into a quantised conversion time.
 * That time bounds GetMaxSampleRate and so IsSampleRateSupported. SetSamplePeriodForRate quantises
 * a requested rate into the stored period. Reset and Snapshot extend the DevModel_adc versions
 * with these settings.
 */
#include "dal/core/catalog/dev_model_ds.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dal/core/catalog/dev_attr_82xx.h"
#include "dal/core/catalog/period_quantum.h"
#include "dal/core/status/api_error_code.h"

namespace qvtr {
namespace {

// Cycles per OSR are the OSR plus twice the OSR, with the extra part capped at 1024. Examples: 32
// gives 96, 512 gives 1536, and 1024 gives 2048. An OSR missing from the list gives 0 through
// GetConversionCycles.
std::map<uint32_t, uint32_t> BuildCycleMap() {
    static constexpr uint32_t kOsrs[] = {32,   64,    128,   256,   512,   1024,  2048,  4096,
                                         8192, 16384, 20480, 24576, 40960, 49152, 81920, 98304};
    std::map<uint32_t, uint32_t> map;
    for (uint32_t osr : kOsrs) map[osr] = osr + std::min(2 * osr, 1024u);
    return map;
}

}  // namespace

DevModel_ds::DevModel_ds(std::unique_ptr<DeviceAttr> attr) : DevModel_adc(std::move(attr)), cycles_(BuildCycleMap()) {}

DevModel_82xx::DevModel_82xx() : DevModel_ds(std::make_unique<DevAttr_82xx>()) {}

void DevModel_ds::Reset() {
    DevModel_adc::Reset();
    std::lock_guard<std::mutex> guard(settingsLock_);
    settings_ = Settings{};
}

void DevModel_ds::Snapshot() {
    DevModel_adc::Snapshot();
    std::lock_guard<std::mutex> guard(settingsLock_);
    saved_ = settings_;
}

int32_t DevModel_ds::GetSampleRate() const { return static_cast<int32_t>(GetTimedSampleRate()); }

int32_t DevModel_ds::GetKspsSampleRateExact(double& ksps) const {
    ksps = GetTimedSampleRate() / 1000.0;
    return API_OK;
}

int32_t DevModel_ds::GetKspsSampleRate(int32_t& ksps) const {
    ksps = static_cast<int32_t>(GetTimedSampleRate() / 1000);
    // Integer division drops the fractional ksps, hence the warning, while the Exact variant
    // returns API_OK.
    return API_WARN_INACCURATE;
}

int32_t DevModel_ds::SetQvtrSampleRate(uint32_t code) {
    (void)code;
    return API_ERR_NOT_SUPPORTED;
}

uint32_t DevModel_ds::GetTimedSampleRate() const {
    const uint32_t period = GetSamplePeriodUs();
    // A period of 0 yields a rate of 0 instead of a division by zero.
    return period != 0 ? 1000000 / period : 0;
}

uint32_t DevModel_ds::GetTimedSamplePeriodUs() const { return GetSamplePeriodUs(); }

// The limit comes from the conversion time at the current clock, not from the stored period.
bool DevModel_ds::IsSampleRateSupported(int32_t opMode, uint32_t samplesPerSecond) const {
    return opMode != 0 && samplesPerSecond <= GetMaxSampleRate();
}

void DevModel_ds::SetClock(uint32_t hz) {
    std::lock_guard<std::mutex> guard(settingsLock_);
    settings_.clockHz = hz;
}

uint32_t DevModel_ds::GetClock() const {
    std::lock_guard<std::mutex> guard(settingsLock_);
    return settings_.clockHz;
}

void DevModel_ds::SetOsr(uint32_t osr) {
    std::lock_guard<std::mutex> guard(settingsLock_);
    settings_.osr = osr;
}

uint32_t DevModel_ds::GetOsr() const {
    std::lock_guard<std::mutex> guard(settingsLock_);
    return settings_.osr;
}

void DevModel_ds::SetAutoZero(uint8_t on) {
    std::lock_guard<std::mutex> guard(settingsLock_);
    settings_.autoZero = on;
}

uint8_t DevModel_ds::GetAutoZero() const {
    std::lock_guard<std::mutex> guard(settingsLock_);
    return settings_.autoZero;
}

int32_t DevModel_ds::SetSamplePeriodUs(uint32_t periodUs) {
    // A zero period is refused and leaves the stored one unchanged.
    if (periodUs == 0) return API_ERR_INVALID_INPUT;
    std::lock_guard<std::mutex> guard(settingsLock_);
    settings_.periodUs = periodUs;
    return API_OK;
}

uint32_t DevModel_ds::GetSamplePeriodUs() const {
    std::lock_guard<std::mutex> guard(settingsLock_);
    return settings_.periodUs;
}

uint32_t DevModel_ds::GetConversionCycles(uint32_t osr) const {
    auto it = cycles_.find(osr);
    return it != cycles_.end() ? it->second : 0;
}

uint32_t DevModel_ds::GetSamplePeriodForClock(uint32_t clockHz) const {
    uint32_t osr;
    uint8_t autoZero;
    {
        // Copies osr and autoZero together under the lock, then drops it before calling
        // GetConversionCycles and ApplyPeriodQuantum.
        std::lock_guard<std::mutex> guard(settingsLock_);
        osr = settings_.osr;
        autoZero = settings_.autoZero;
    }
    const uint32_t cycles = GetConversionCycles(osr);
    uint32_t period = 0;  // a clock or an OSR we cannot time quantises to the shortest period
    if (clockHz != 0 && cycles != 0) {
        // Example: OSR 32 (96 cycles) at 1536000 Hz gives 4 * 1000000 * 96 / 1536000 = 250 us, or
        // 500 us with auto-zero. The clamp keeps the value inside uint32_t before the cast.
        const double multiplier = autoZero != 0 ? 8.0 : 4.0;
        const double exact = std::round(multiplier * 1000000.0 * cycles / clockHz);
        const double largest = std::numeric_limits<uint32_t>::max();
        period = static_cast<uint32_t>(std::clamp(exact, 0.0, largest));
    }
    return ApplyPeriodQuantum(period);
}

// Example: a quantised period of 250 us gives a maximum of 4000 samples per second.
uint32_t DevModel_ds::GetMaxSampleRate() const {
    // The quantum rule never gives less than 25 us.
    return 1000000 / GetSamplePeriodForClock(GetClock());
}

uint32_t DevModel_ds::SetSamplePeriodForRate(uint32_t samplesPerSecond) {
    // A rate of 0 returns 0 and leaves the stored period unchanged.
    if (samplesPerSecond == 0) return 0;
    // Example: 3000 per second gives 333 us after truncation, before the quantum. The returned
    // rate is recomputed from the quantised period, so it can differ from the request.
    const uint32_t period = ApplyPeriodQuantum(1000000 / samplesPerSecond);
    std::lock_guard<std::mutex> guard(settingsLock_);
    settings_.periodUs = period;
    return 1000000 / period;
}

}  // namespace qvtr
