// What sits on the SPI bus of the active mikroBUS slot in generic SPI mode: it answers every
// byte the board clocks out with the byte it clocks in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "sim/command_header.h"

namespace qvtr::sim {

// When the bytes of one Transfer call clocked: the board clocks one pattern (one round of the
// header's transaction sizes) per period, the first at firstPatternUs on the board's time line.
struct SpiClocking {
    uint64_t firstPatternUs = 0;
    uint32_t periodUs = 25;
};

class SpiDevice {
public:
    virtual ~SpiDevice() = default;
    // `tx` holds whole patterns of the header's transaction sizes; `rx` has the size of `tx`.
    virtual void Transfer(const CommandHeader& header, std::span<const uint8_t> tx, std::span<uint8_t> rx, uint8_t slot,
                          const SpiClocking& clocking) = 0;
    // The index of the next sample the device delivers; 0 where it has no meaning.
    virtual uint64_t NextSampleIndex() const { return 0; }
};

// A bus without a chip: the data line idles high.
class IdleSpiBus : public SpiDevice {
public:
    void Transfer(const CommandHeader& header, std::span<const uint8_t> tx, std::span<uint8_t> rx, uint8_t slot,
                  const SpiClocking& clocking) override;
};

// Walks whole patterns of the header's transaction sizes: fn(tx, rx, pattern index) for every
// chip-select transaction, in order.
void ForEachSpiTransaction(const CommandHeader& header, std::span<const uint8_t> tx, std::span<uint8_t> rx,
                           const std::function<void(std::span<const uint8_t>, std::span<uint8_t>, size_t)>& fn);

}  // namespace qvtr::sim
