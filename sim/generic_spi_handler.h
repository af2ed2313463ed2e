// Generic SPI mode (and the temporary mode, in which the board goes on executing commands aimed
// at it): the board clocks the bytes the host sends through the SPI device of the active slot,
// one pattern per sample period, and hands the bytes clocked in to the following polls. While a
// transfer clocks it refuses further writes; a poll waits for the transfer to finish (up to
// kPollWaitMs, then it takes what has clocked so far) instead of finding nothing.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "sim/mode_handler.h"
#include "sim/spi_device.h"
#include "sim/spi_transfer_clock.h"

namespace qvtr::sim {

class GenericSpiHandler : public ModeHandler {
public:
    static constexpr uint8_t kSetClock = 1;
    static constexpr uint8_t kSetSpiMode = 2;
    static constexpr uint8_t kGpio = 10;
    static constexpr uint32_t kMaxClockHz = 100000000;
    // Well below the host's reply deadline.
    static constexpr int64_t kPollWaitMs = 2000;

    explicit GenericSpiHandler(std::unique_ptr<SpiDevice> device);

    bool Execute(const CommandHeader& header, std::span<const uint8_t> payload, BoardSettings& settings) override;
    void Activate(const BoardSettings& settings) override;
    void Abort() override;
    void Advance(Clock::time_point now) override;
    bool AcceptsWrite(Clock::time_point now) override;
    PollData Poll(size_t maxBytes, Clock::time_point now) override;
    void Describe(const BoardSettings& settings, ServiceMetadata& metadata) const override;
    uint64_t NextSampleIndex() const override { return device_->NextSampleIndex(); }

    uint32_t ClockHz() const { return clockHz_; }
    uint8_t SpiMode() const { return spiMode_; }
    // The period of the last transfer, as the board timed it.
    uint32_t PeriodUs() const { return clock_.PeriodUs(); }
    bool Clocking() const { return clock_.Clocking(); }
    uint64_t Transfers() const { return transfers_; }
    uint64_t RefusedWrites() const { return refusedWrites_; }
    SpiDevice& Device() { return *device_; }

private:
    std::unique_ptr<SpiDevice> device_;
    SpiTransferClock clock_;
    uint64_t nowUs_ = 0;
    uint32_t clockHz_ = 20000000;
    uint8_t spiMode_ = 0;
    uint32_t timingUs_ = 0;
    std::array<uint8_t, 4> lastSizes_{};
    bool waiting_ = false;  // a poll waits for the transfer in progress
    Clock::time_point waitStart_{};
    uint64_t transfers_ = 0;
    uint64_t refusedWrites_ = 0;
};

}  // namespace qvtr::sim
