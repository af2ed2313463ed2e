// The time a generic SPI transfer takes on the board: one pattern (one round of the header's
// transaction sizes) per sample period, the period a whole multiple of 25 us, the patterns
// clocked through the chip as their time comes. The bytes clocked in wait for the polls until
// the next transfer starts, which drops what was not read.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "sim/command_header.h"
#include "sim/spi_device.h"

namespace qvtr::sim {

class SpiTransferClock {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr uint32_t kQuantumUs = 25;

    // The nearest multiple of 25 us, at least 25 us.
    static uint32_t QuantisedPeriod(uint32_t timingUs);

    // Microseconds on the board's time line, which begins at the first call.
    uint64_t ToUs(Clock::time_point now);
    Clock::time_point ToTime(uint64_t us) const;

    // Starts a transfer of whole patterns on the next 25 us step after nowUs; the chip answers
    // only when `selected`. Unread bytes of the previous transfer are dropped.
    void Start(const CommandHeader& header, std::span<const uint8_t> tx, uint64_t nowUs, bool selected, uint8_t slot);
    // Clocks every pattern that has finished by nowUs through the device.
    void Advance(uint64_t nowUs, SpiDevice& device);
    // Stops the transfer where it is and drops the unread bytes.
    void Abort();

    bool Clocking() const { return done_ < total_; }
    uint64_t EndUs() const { return startUs_ + total_ * periodUs_; }
    // When the next pattern will have clocked (EndUs once all have).
    uint64_t NextPatternUs() const { return startUs_ + std::min(done_ + 1, total_) * periodUs_; }
    uint32_t PeriodUs() const { return periodUs_; }
    size_t Unread() const { return unread_.size() - readOffset_; }
    std::vector<uint8_t> Take(size_t maxBytes);

private:
    bool epochSet_ = false;
    Clock::time_point epoch_{};
    CommandHeader header_{};
    std::vector<uint8_t> tx_;
    size_t patternBytes_ = 0;
    uint64_t total_ = 0;  // patterns
    uint64_t done_ = 0;
    uint64_t startUs_ = 0;
    uint32_t periodUs_ = kQuantumUs;
    bool selected_ = false;
    uint8_t slot_ = 0;
    std::vector<uint8_t> unread_;
    size_t readOffset_ = 0;
};

}  // namespace qvtr::sim
