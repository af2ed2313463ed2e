/*
 * Provides the bus with nothing attached, which answers every byte with 0xFF. Also provides the
 * splitter that cuts a transfer into repeating patterns of the header's transaction sizes.
 */
#include "sim/spi_device.h"

#include <algorithm>

namespace qvtr::sim {

void IdleSpiBus::Transfer(const CommandHeader& header, std::span<const uint8_t> tx, std::span<uint8_t> rx, uint8_t slot,
                          const SpiClocking& clocking) {
    (void)header;
    (void)tx;
    (void)slot;
    (void)clocking;
    std::fill(rx.begin(), rx.end(), uint8_t{0xFF});
}

void ForEachSpiTransaction(const CommandHeader& header, std::span<const uint8_t> tx, std::span<uint8_t> rx,
                           const std::function<void(std::span<const uint8_t>, std::span<uint8_t>, size_t)>& fn) {
    size_t pattern = 0;
    for (uint8_t size : header.transactionSizes) pattern += size;
    // With all sizes zero no transaction runs and rx is left unchanged.
    if (pattern == 0) return;
    // E.g. sizes {3,2} give a pattern of 5. With 12 tx bytes and 13 rx bytes, n is 10: two
    // patterns run and the trailing bytes are untouched.
    const size_t n = std::min(tx.size(), rx.size()) / pattern * pattern;
    for (size_t offset = 0; offset < n;) {
        // Every transaction in one pattern gets the same index, which the DAC uses for timing.
        const size_t index = offset / pattern;
        for (uint8_t size : header.transactionSizes) {
            if (size == 0) continue;
            fn(tx.subspan(offset, size), rx.subspan(offset, size), index);
            offset += size;
        }
    }
}

}  // namespace qvtr::sim
