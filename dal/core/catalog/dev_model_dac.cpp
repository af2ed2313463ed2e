/*
 * Holds the DAC channels' signal settings and turns them into code tables the board plays. Callers
 * set each channel's signal, then PrepareSignalInjection checks the channel list and rate,
 * quantises the write period and rebuilds the tables. GetOutputs and CopyOutputs return one period
 * of a channel, and GetNextCode steps through its looped playback table. Every channel, rate and
 * active-list member is read and written under channelLock_.
 */
#include "dal/core/catalog/dev_model_dac.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include "dal/core/catalog/dev_attr_dac.h"
#include "dal/core/catalog/period_quantum.h"
#include "dal/core/status/api_error_code.h"

namespace qvtr {
namespace {

// Codes of a whole number of periods of a sine between lo and hi at rate t; the first u codes
// (one period, rounded down) also go to the period table.
void FillSine(ChannelCfg& cfg, uint32_t t) {
    // PrepareSignalInjection has already refused frequencies below 1 or above t, so the divisions
    // cannot be by zero. u is the number of samples in one period, rounded down.
    const uint32_t f = static_cast<uint32_t>(cfg.frequency);
    const uint32_t u = t / f;
    // If t is divisible by f, one period is exactly u samples. Otherwise the table is lcm(t, f)
    // samples long, which is a whole number of periods. Example: t = 1000 and f = 3 give u = 333
    // and n = 3000, covering 9 periods. The 64-bit product keeps t * f from overflowing.
    const uint64_t n = t % f == 0 ? u : static_cast<uint64_t>(t) * f / std::gcd(t, f);
    const double lo = std::min(cfg.codeA, cfg.codeB);
    const double hi = std::max(cfg.codeA, cfg.codeB);
    const double halfSwing = (hi - lo) * 0.5;
    // Angular frequency in radians per second; k / t below is the time of sample k in seconds.
    const double omega = f * 2.0 * std::numbers::pi;
    cfg.playbackTable.reserve(n);
    cfg.periodTable.reserve(u);
    for (uint64_t k = 0; k < n; ++k) {
        const double x = (static_cast<double>(k) / t) * omega;
        // Maps sin's range of -1 to 1 onto lo to hi. Example: lo = 0 and hi = 100 give halfSwing
        // 50, so 50 at x = 0 and 100 at the peak.
        const double v = (std::sin(x) + 1.0) * halfSwing + lo;
        const int32_t code = static_cast<int32_t>(std::round(v));
        cfg.playbackTable.push_back(code);
        if (k < u) cfg.periodTable.push_back(code);
    }
}

}  // namespace

DevModel_dac::DevModel_dac(std::unique_ptr<DeviceAttr> attr) : DeviceModel(std::move(attr)) {}

DevModel_dac::~DevModel_dac() = default;

DevModel_6kxbx::DevModel_6kxbx() : DevModel_dac(std::make_unique<DevAttr_6kxbx>()) {}
DevModel_6kxdx::DevModel_6kxdx() : DevModel_dac(std::make_unique<DevAttr_6kxdx>()) {}

int32_t DevModel_dac::GetSampleRate() const {
    std::lock_guard<std::mutex> guard(channelLock_);
    // The total rate over all sine channels: a per-channel rate of 1000 with 2 sines gives 2000.
    // With no sines it is the per-channel rate.
    return sineChannelCount_ > 0 ? channelRate_ * sineChannelCount_ : channelRate_;
}

int32_t DevModel_dac::GetKspsSampleRateExact(double& ksps) const {
    (void)ksps;
    return API_ERR_NOT_SUPPORTED;
}

int32_t DevModel_dac::GetKspsSampleRate(int32_t& ksps) const {
    (void)ksps;
    return API_ERR_NOT_SUPPORTED;
}

int32_t DevModel_dac::SetQvtrSampleRate(uint32_t code) {
    (void)code;
    return API_ERR_NOT_SUPPORTED;
}

uint32_t DevModel_dac::GetTimedSamplePeriodUs() const {
    std::lock_guard<std::mutex> guard(channelLock_);
    return writePeriodUs_;
}

bool DevModel_dac::IsSampleRateSupported(int32_t opMode, uint32_t samplesPerSecond) const {
    (void)opMode;
    (void)samplesPerSecond;
    return true;
}

// std::map's operator[] inserts a default ChannelCfg for an unknown number; callers must hold
// channelLock_.
ChannelCfg& DevModel_dac::Channel(uint32_t channel) { return channels_[channel]; }

uint8_t DevModel_dac::InitChannels() {
    const uint8_t n = Attr().GetNoChannels();
    // A part without channels leaves every setting untouched.
    if (n == 0) return 0;
    std::lock_guard<std::mutex> guard(channelLock_);
    // Only channels 0 to n-1 are reset; entries with higher numbers stay in the map.
    for (uint32_t c = 0; c < n; ++c) channels_[c] = ChannelCfg{};
    // A part with fewer channels must never be asked to play one it does not have.
    std::erase_if(active_, [n](uint32_t c) { return c >= n; });
    return n;
}

int32_t DevModel_dac::GetSignalType(uint32_t channel) {
    std::lock_guard<std::mutex> guard(channelLock_);
    return Channel(channel).signal;
}

std::vector<uint32_t> DevModel_dac::GetActiveChannels() const {
    std::lock_guard<std::mutex> guard(channelLock_);
    return active_;
}

int32_t DevModel_dac::GetChannelRate() const {
    std::lock_guard<std::mutex> guard(channelLock_);
    return channelRate_;
}

int32_t DevModel_dac::GetSineChannelCount() const {
    std::lock_guard<std::mutex> guard(channelLock_);
    return sineChannelCount_;
}

int32_t DevModel_dac::GetNextCode(uint32_t channel) {
    std::lock_guard<std::mutex> guard(channelLock_);
    ChannelCfg& cfg = Channel(channel);
    if (cfg.playbackTable.empty()) return -1;
    // A DC channel always gives its first code and never moves playIndex.
    if (cfg.signal == SIGNAL_DC) return cfg.playbackTable.front();
    // playIndex starts at -1, so the first call gives index 0. A table of 3 codes plays 0, 1, 2, 0
    // and so on.
    const size_t next = static_cast<size_t>(cfg.playIndex + 1);
    cfg.playIndex = next < cfg.playbackTable.size() ? static_cast<int32_t>(next) : 0;
    return cfg.playbackTable[static_cast<size_t>(cfg.playIndex)];
}

void DevModel_dac::ResetPlayback() {
    std::lock_guard<std::mutex> guard(channelLock_);
    // Only rewinds playback; the next GetNextCode on each channel starts again at code 0.
    for (auto& [number, cfg] : channels_) cfg.playIndex = -1;
}

int32_t DevModel_dac::SetSignalInVolts(uint32_t channel, int32_t signal, int32_t frequency, int32_t offset,
                                       int32_t amplitude) {
    std::lock_guard<std::mutex> guard(channelLock_);
    ChannelCfg& cfg = Channel(channel);
    cfg.signal = signal;
    cfg.frequency = frequency;
    cfg.offset = offset;
    cfg.amplitude = amplitude;
    return API_OK;
}

int32_t DevModel_dac::SetSignalInCodes(uint32_t channel, int32_t signal, int32_t frequency, int32_t codeA,
                                       int32_t codeB, int32_t dcCode) {
    std::lock_guard<std::mutex> guard(channelLock_);
    ChannelCfg& cfg = Channel(channel);
    cfg.signal = signal;
    cfg.frequency = frequency;
    cfg.codeA = codeA;
    cfg.codeB = codeB;
    cfg.dcCode = dcCode;
    return API_OK;
}

int32_t DevModel_dac::SetChannelVref(uint32_t channel, int32_t reference) {
    std::lock_guard<std::mutex> guard(channelLock_);
    Channel(channel).reference = reference;
    return API_OK;
}

int32_t DevModel_dac::PrepareSignalInjection(const uint32_t* channels, uint32_t count, uint32_t requestedRate,
                                             uint32_t& totalRate) {
    // A null list is allowed only with count 0, which yields an empty list.
    if (count > 0 && channels == nullptr) return API_ERR_INVALID_INPUT;
    const uint32_t partChannels = Attr().GetNoChannels();
    std::vector<uint32_t> list(channels, channels + count);
    // Each entry is checked against the part's channel count and against the earlier entries for
    // repeats.
    for (size_t j = 0; j < list.size(); ++j) {
        if (list[j] >= partChannels) return API_ERR_INVALID_INPUT;
        if (std::find(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(j), list[j]) !=
            list.begin() + static_cast<std::ptrdiff_t>(j)) {
            return API_ERR_INVALID_INPUT;
        }
    }

    // The input checks above need no model state, so the lock is taken only from here on.
    std::lock_guard<std::mutex> guard(channelLock_);
    // Judge everything before touching anything, so that a refusal keeps the running setup.
    auto signalOf = [this](uint32_t c) {
        auto it = channels_.find(c);
        return it != channels_.end() ? it->second.signal : ChannelCfg{}.signal;
    };
    const uint32_t sines = static_cast<uint32_t>(
        std::count_if(list.begin(), list.end(), [&](uint32_t c) { return signalOf(c) == SIGNAL_SINE; }));
    // Example: a requested rate of 3 with 4 sine channels is refused.
    if (requestedRate == 0 || requestedRate < sines) return API_ERR_INVALID_INPUT;

    // Example: a request of 6000 with 2 sines is capped at 4000, giving 2000 per channel.
    uint32_t perChannel = std::min(requestedRate, kMaxInjectionRate);
    if (sines > 0) perChannel /= sines;
    // The board clocks one write per period, the sine channels taking turns, and times only whole
    // multiples of 25 us: the quantum belongs to the period between two writes, and each channel's
    // rate follows from it. Quantising a channel's own period instead would leave the board a
    // period it rounds, and the channels would play faster or slower than the rate reported.
    const double turns = std::max<uint32_t>(sines, 1);
    // Continuing the example: 1000000 / (2000 * 2) gives 250 us before quantising. If the quantum
    // keeps 250, the rate below is 1000000 / (250 * 2) = 2000, and totalRate is 4000.
    const uint32_t period = ApplyPeriodQuantum(static_cast<uint32_t>(std::round(1000000.0 / (perChannel * turns))));
    const uint32_t rate = static_cast<uint32_t>(1000000.0 / (period * turns));
    totalRate = sines > 0 ? rate * sines : rate;

    for (uint32_t c : list) {
        auto it = channels_.find(c);
        // Listed channels never configured are skipped because they play DC.
        if (it == channels_.end() || it->second.signal != SIGNAL_SINE) continue;
        const int32_t f = it->second.frequency;
        if (f < 1 || static_cast<uint32_t>(f) > rate || rate <= 1) return API_ERR_ALGORITHM;
    }

    // Clears the tables of every channel, not just the listed ones, so afterwards only the listed
    // channels have tables.
    for (auto& [number, cfg] : channels_) {
        cfg.periodTable.clear();
        cfg.playbackTable.clear();
    }
    active_ = list;
    sineChannelCount_ = static_cast<int32_t>(sines);
    channelRate_ = static_cast<int32_t>(rate);
    writePeriodUs_ = period;
    for (uint32_t c : list) {
        // Channel() inserts a default entry for a listed channel that was never configured. Its
        // default DC setting then yields the single code dcCode = 0.
        ChannelCfg& cfg = Channel(c);
        if (cfg.signal == SIGNAL_SINE) {
            FillSine(cfg, rate);
        } else if (cfg.signal == SIGNAL_DC) {
            cfg.periodTable.push_back(cfg.dcCode);
            cfg.playbackTable.push_back(cfg.dcCode);
        }
    }
    return API_OK;
}

int32_t DevModel_dac::GetOutputs(uint32_t channel, const int32_t*& codes, int32_t& count) {
    std::lock_guard<std::mutex> guard(channelLock_);
    const ChannelCfg& cfg = Channel(channel);
    // An empty table gives a null pointer and 0 rather than data() of an empty vector.
    codes = cfg.periodTable.empty() ? nullptr : cfg.periodTable.data();
    count = static_cast<int32_t>(cfg.periodTable.size());
    return API_OK;
}

int32_t DevModel_dac::CopyOutputs(uint32_t channel, std::vector<int32_t>& codes) {
    std::lock_guard<std::mutex> guard(channelLock_);
    // The copy is taken under the lock, so the caller's vector stays intact when later
    // preparations rebuild the table.
    codes = Channel(channel).periodTable;
    return API_OK;
}

}  // namespace qvtr
