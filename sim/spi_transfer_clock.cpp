/*
 * Paces a generic SPI transfer on a microsecond time line. Start copies the transmit bytes and
 * schedules whole patterns from the next 25 us step. Advance gives the device each pattern whose
 * period has ended since the previous call, and Take drains the received bytes in order. Received
 * bytes collect in unread_ behind a read offset; Start and Abort drop them.
 */
#include "sim/spi_transfer_clock.h"

#include <algorithm>

namespace qvtr::sim {

uint32_t SpiTransferClock::QuantisedPeriod(uint32_t timingUs) {
    // Rounds to the nearest step: 37 us gives (37+12)/25 = 1 step, i.e. 25 us; 38 us gives 2
    // steps, 50 us; anything up to 12 us would give 0 steps and is clamped to one.
    const uint64_t steps = (static_cast<uint64_t>(timingUs) + kQuantumUs / 2) / kQuantumUs;
    return static_cast<uint32_t>(std::max<uint64_t>(steps, 1) * kQuantumUs);
}

uint64_t SpiTransferClock::ToUs(Clock::time_point now) {
    if (!epochSet_) {
        epoch_ = now;
        epochSet_ = true;
    }
    // Times before the epoch clamp to 0 instead of wrapping the unsigned count.
    if (now <= epoch_) return 0;
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now - epoch_).count());
}

SpiTransferClock::Clock::time_point SpiTransferClock::ToTime(uint64_t us) const {
    return epoch_ + std::chrono::microseconds(static_cast<int64_t>(us));
}

void SpiTransferClock::Start(const CommandHeader& header, std::span<const uint8_t> tx, uint64_t nowUs, bool selected,
                             uint8_t slot) {
    header_ = header;
    patternBytes_ = 0;
    for (uint8_t size : header.transactionSizes) patternBytes_ += size;
    tx_.assign(tx.begin(), tx.end());
    // Trailing bytes short of a whole pattern are never clocked; a header whose sizes sum to zero
    // gives zero patterns, so Clocking is false at once.
    total_ = patternBytes_ != 0 ? tx_.size() / patternBytes_ : 0;
    done_ = 0;
    periodUs_ = QuantisedPeriod(header.timing);
    // Rounds up to a step: now 40 gives start 50, while now 50 stays 50.
    startUs_ = (nowUs + kQuantumUs - 1) / kQuantumUs * kQuantumUs;
    selected_ = selected;
    slot_ = slot;
    unread_.clear();
    readOffset_ = 0;
}

void SpiTransferClock::Advance(uint64_t nowUs, SpiDevice& device) {
    if (!Clocking() || nowUs < startUs_) return;
    // Example: start 50, period 50, now 175 gives 125/50 = 2 patterns due, capped at the total.
    const uint64_t due = std::min(total_, (nowUs - startUs_) / periodUs_);
    if (due <= done_) return;
    const size_t from = static_cast<size_t>(done_) * patternBytes_;
    const size_t count = static_cast<size_t>(due - done_) * patternBytes_;
    const size_t at = unread_.size();
    // Prefilled with 0xFF so a deselected chip reads as the data line idling high.
    unread_.resize(at + count, uint8_t{0xFF});
    if (selected_) {
        device.Transfer(header_, std::span<const uint8_t>(tx_).subspan(from, count),
                        std::span<uint8_t>(unread_).subspan(at, count), slot_,
                        SpiClocking{startUs_ + done_ * periodUs_, periodUs_});
    }
    done_ = due;
}

void SpiTransferClock::Abort() {
    done_ = total_;
    unread_.clear();
    readOffset_ = 0;
}

std::vector<uint8_t> SpiTransferClock::Take(size_t maxBytes) {
    const size_t n = std::min(maxBytes, Unread());
    std::vector<uint8_t> bytes(unread_.begin() + static_cast<std::ptrdiff_t>(readOffset_),
                               unread_.begin() + static_cast<std::ptrdiff_t>(readOffset_ + n));
    readOffset_ += n;
    if (readOffset_ == unread_.size()) {
        unread_.clear();
        readOffset_ = 0;
    }
    return bytes;
}

}  // namespace qvtr::sim
