// Generic SPI mode (and the temporary mode, in which the board goes on executing commands aimed
// at it): the board clocks the bytes the host sends through the SPI device of the active slot and
// hands the bytes clocked in to the following polls. Transfers complete at once.
#pragma once

#include <memory>
#include <vector>

#include "sim/mode_handler.h"
#include "sim/spi_device.h"

namespace qvtr::sim {

class GenericSpiHandler : public ModeHandler {
public:
    static constexpr uint8_t kSetClock = 1;
    static constexpr uint8_t kSetSpiMode = 2;
    static constexpr uint8_t kGpio = 10;
    static constexpr uint32_t kMaxClockHz = 100000000;

    explicit GenericSpiHandler(std::unique_ptr<SpiDevice> device);

    bool Execute(const CommandHeader& header, std::span<const uint8_t> payload, BoardSettings& settings) override;
    void Activate(const BoardSettings& settings) override;
    void Abort() override;
    PollData Poll(size_t maxBytes, Clock::time_point now) override;
    void Describe(const BoardSettings& settings, ServiceMetadata& metadata) const override;

    uint32_t ClockHz() const { return clockHz_; }
    uint8_t SpiMode() const { return spiMode_; }

private:
    std::unique_ptr<SpiDevice> device_;
    uint32_t clockHz_ = 20000000;
    uint8_t spiMode_ = 0;
    uint32_t timingUs_ = 0;
    std::array<uint8_t, 4> lastSizes_{};
    std::vector<uint8_t> clockedIn_;   // waiting for polls
};

}  // namespace qvtr::sim
