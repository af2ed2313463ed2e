/*
 * Derives sizes from the held Device: the buffer size from the rate table, the INL length from the
 * resolution, and leakage limits and defaults from the device's sample rate. setPeriodoOptions
 * rewrites sampleCount for a family, which changes what getCacheBufferSize returns afterwards.
 */
#include "gui/backend/settings/settings_model.h"

#include "gui/backend/device/device.h"

#include <bit>
#include <climits>
#include <cmath>

namespace vrlgui {
namespace {

constexpr int kFallbackCacheSize = 2048;
constexpr int kMissingRate = 1000;
constexpr double kDefaultLeakageKHz = 2;
constexpr double kLeakageShareOfRate = 0.01;

}  // namespace

// Keeps a reference, so the Device must outlive this model.
SettingsModel::SettingsModel(const Device& device) : device_(device) {}

bool SettingsModel::isUsableVref(double volts) { return std::isfinite(volts) && volts > 0 && volts <= kMaxVrefVolts; }

QMap<int, int> SettingsModel::defaultCacheBufferSizes() {
    return {{50, 16384},   {100, 32768},   {200, 65536},   {250, 65536},    {400, 131072},   {500, 131072},
            {800, 262144}, {1000, 262144}, {2000, 524288}, {4000, 1048576}, {5000, 1048576}, {10000, 2097152}};
}

std::set<int> SettingsModel::defaultSampleCountOptions() { return {2048, 4096, 8192, 16384, 32768, 65536}; }

int SettingsModel::getCacheBufferSize(std::optional<int> rateKsps) const {
    int size = 0;
    if (device_.info.family.isGenericSpi()) {
        size = sampleCount;
    } else {
        // Rate 1000 gives 262144 from the table. A rate not in the table, such as 300, gives 0 and
        // falls back to sampleCount.
        const int table = rateKsps ? cacheBufferSizeByRate.value(*rateKsps, 0) : 0;
        size = table < sampleCount ? sampleCount : table;
    }
    // A buffer of no samples would leave the acquisitions nowhere to write.
    return size > 0 ? size : kFallbackCacheSize;
}

int SettingsModel::getNoBytes() const { return bytesPerSample(device_.info.resolution); }

std::optional<int> SettingsModel::getINLLength() const {
    if (inlLength != 0) return inlLength;
    const int resolution = device_.info.resolution;
    // With 64 samples per code, resolution 16 gives 4194304; resolution 26 gives 2^32, which is
    // above INT_MAX, so the result is none.
    if (resolution < 0 || resolution > 40 || samplesPerBin < 0) return std::nullopt;
    const qint64 length = qint64{samplesPerBin} << resolution;
    if (length > INT_MAX) return std::nullopt;
    return static_cast<int>(length);
}

std::optional<double> SettingsModel::leakageLimitKHz() const {
    const double rateKHz = device_.info.getSampleRateForMath();
    // The negated test also refuses NaN; a 1000 kHz rate gives a 500 kHz limit.
    if (!(rateKHz > 0) || !std::isfinite(rateKHz)) return std::nullopt;
    return rateKHz / 2;
}

bool SettingsModel::isUsableLeakage(double kHz) const {
    if (!std::isfinite(kHz) || !(kHz > 0)) return false;
    const std::optional<double> limit = leakageLimitKHz();
    return !limit || kHz < *limit;
}

double SettingsModel::defaultLeakageKHz() const {
    const double onePercent = device_.info.getSampleRateForMath() * kLeakageShareOfRate;
    if (device_.info.family.isGenericSpi()) return onePercent;
    // At 3 kHz the limit is 1.5 kHz, so 2 kHz does not fit and 0.03 kHz is returned; a rate of 0
    // keeps 2 kHz.
    return isUsableLeakage(kDefaultLeakageKHz) || !(onePercent > 0) ? kDefaultLeakageKHz : onePercent;
}

void SettingsModel::setPeriodoOptions(const DeviceFamily& family, std::optional<int> rate) {
    // Other device types leave both the options and sampleCount untouched.
    if (family.deviceType != DeviceType::mdt_SAR_ADC && family.deviceType != DeviceType::mdt_DS_ADC) {
        return;
    }
    if (!family.isGenericSpi()) {
        sampleCountOptions = defaultSampleCountOptions();
        sampleCount = kDefaultSampleCount;
        return;
    }
    // In generic-SPI mode the rate is in samples per second; a rate below 1 has no power of two
    // below it and counts as missing.
    const int perSecond = rate && *rate >= 1 ? *rate : kMissingRate;
    // 3000 per second gives e 2048, options from 128 to 32768 and a sampleCount of 2048; a missing
    // rate gives e 512.
    const qint64 e = static_cast<qint64>(std::bit_floor(static_cast<unsigned>(perSecond)));
    std::set<int> options;
    for (qint64 option : {e / 16, e / 8, e / 4, e / 2, e, 2 * e, 4 * e, 8 * e, 16 * e}) {
        // Multiples above INT_MAX are dropped, so rates from 2^27 up lose their largest options.
        if (option <= INT_MAX) options.insert(static_cast<int>(option));
    }
    sampleCountOptions = std::move(options);
    sampleCount = static_cast<int>(e);
}

}  // namespace vrlgui
