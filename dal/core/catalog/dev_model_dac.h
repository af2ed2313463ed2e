// Model of the DAC families: per-channel signal settings and the code tables the board plays.
#pragma once

#include <map>
#include <vector>

#include "dal/core/catalog/device_model.h"

namespace qvtr {

enum Signal : int32_t {
    SIGNAL_SINE = 0,
    SIGNAL_DC = 1,
};

struct ChannelCfg {
    int32_t codeA = 0;  // one end of the sine swing
    int32_t codeB = 0;  // the other end
    int32_t dcCode = 0;
    double reference = 1.0;  // volts representation only
    int32_t signal = SIGNAL_DC;
    double offset = 1.0;                 // volts representation only
    double amplitude = 1.0;              // volts representation only
    int32_t frequency = 1;               // Hz
    std::vector<int32_t> periodTable;    // the first period of the prepared signal
    std::vector<int32_t> playbackTable;  // played in a loop
    int32_t playIndex = -1;              // the last code handed out
};

// Signal settings and preparations come from export callers, GetNextCode from the request pump
// while an injection runs; one lock guards the channels, the active list and the rates.
class DevModel_dac : public DeviceModel {
public:
    static constexpr uint32_t kMaxInjectionRate = 4000;  // samples per second over all sine channels

    ~DevModel_dac() override;

    int32_t GetSampleRate() const override;
    int32_t GetKspsSampleRateExact(double& ksps) const override;
    int32_t GetKspsSampleRate(int32_t& ksps) const override;
    int32_t SetQvtrSampleRate(uint32_t code) override;
    uint32_t GetQvtrSampleRate() const override { return 0; }
    uint32_t GetTimedSampleRate() const override { return 0; }
    // The period between two writes on the board, the sine channels taking turns; a whole multiple
    // of 25 us.
    uint32_t GetTimedSamplePeriodUs() const override;
    bool IsSampleRateSupported(int32_t opMode, uint32_t samplesPerSecond) const override;

    // Channels 0 to n-1 of the part back to their defaults; returns n (0 without channels).
    virtual uint8_t InitChannels();
    virtual int32_t GetSignalType(uint32_t channel);
    virtual std::vector<uint32_t> GetActiveChannels() const;
    virtual int32_t GetChannelRate() const;
    virtual int32_t GetSineChannelCount() const;
    // The next code of a channel's playback table, wrapping; -1 when there is none.
    virtual int32_t GetNextCode(uint32_t channel);
    virtual void ResetPlayback();
    virtual int32_t SetSignalInVolts(uint32_t channel, int32_t signal, int32_t frequency, int32_t offset,
                                     int32_t amplitude);
    virtual int32_t SetSignalInCodes(uint32_t channel, int32_t signal, int32_t frequency, int32_t codeA, int32_t codeB,
                                     int32_t dcCode);
    virtual int32_t SetChannelVref(uint32_t channel, int32_t reference);
    // Builds the code tables of the listed channels. API_ERR_INVALID_INPUT (nothing changed) for a null list,
    // a repeated channel, a channel the part does not have, or a rate of 0 or below the number of sine
    // channels; API_ERR_ALGORITHM (nothing changed, total written) when a sine frequency cannot be played at
    // the per-channel rate.
    virtual int32_t PrepareSignalInjection(const uint32_t* channels, uint32_t count, uint32_t requestedRate,
                                           uint32_t& totalRate);
    // The channel's one-period table; owned by the model, valid until the next preparation or
    // InitChannels.
    virtual int32_t GetOutputs(uint32_t channel, const int32_t*& codes, int32_t& count);
    // The same table copied under the model's lock, for callers that keep it.
    int32_t CopyOutputs(uint32_t channel, std::vector<int32_t>& codes);

protected:
    explicit DevModel_dac(std::unique_ptr<DeviceAttr> attr);

private:
    ChannelCfg& Channel(uint32_t channel);  // inserts the defaults for a new channel

    mutable std::mutex channelLock_;
    int32_t channelRate_ = 1000;
    int32_t sineChannelCount_ = 1;
    uint32_t writePeriodUs_ = 1000;  // between two writes on the board, a whole multiple of 25 us
    std::map<uint32_t, ChannelCfg> channels_;
    std::vector<uint32_t> active_{0};
};

class DevModel_6kxbx : public DevModel_dac {
public:
    DevModel_6kxbx();
};

class DevModel_6kxdx : public DevModel_dac {
public:
    DevModel_6kxdx();
};

}  // namespace qvtr
