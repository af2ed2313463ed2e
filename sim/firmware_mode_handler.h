// The firmware modes (MCU simulation and firmware acquisition via SPI): the board's firmware
// samples on its own at the rate the host chose; polls take the stream.
#pragma once

#include <optional>

#include "sim/analog_signal.h"
#include "sim/mode_handler.h"
#include "sim/part_info.h"
#include "sim/sample_stream.h"

namespace qvtr::sim {

class FirmwareModeHandler : public ModeHandler {
public:
    // Sub-commands of the control class in these modes.
    static constexpr uint8_t kSetWaveform = 1;
    static constexpr uint8_t kSetRate = 2;  // also carries the mode: the board configuration
    static constexpr uint8_t kSelectSlot = 3;

    FirmwareModeHandler(PartInfo part, SignalSpec signal, bool fast);

    bool Execute(const CommandHeader& header, std::span<const uint8_t> payload, BoardSettings& settings) override;
    void Activate(const BoardSettings& settings) override;
    void Abort() override { streamKey_.reset(); }
    PollData Poll(size_t maxBytes, Clock::time_point now) override;
    void Lose(uint64_t bytes) override;
    void Describe(const BoardSettings& settings, ServiceMetadata& metadata) const override;
    uint64_t NextSampleIndex() const override { return stream_.NextIndex(); }

    // True when the part allows the rate code in the mode (1 or 5).
    bool RateAllowed(uint8_t mode, uint32_t code) const;

private:
    PartInfo part_;
    SignalSpec signal_;
    SampleStream stream_;
    // The settings the stream was started with, in the parts that shape it; empty after Abort.
    std::optional<BoardSettings> streamKey_;
};

}  // namespace qvtr::sim
