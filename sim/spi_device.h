// What sits on the SPI bus of the active mikroBUS slot in generic SPI mode: it answers every
// byte the board clocks out with the byte it clocks in.
#pragma once

#include <cstdint>
#include <span>

#include "sim/command_header.h"

namespace qvtr::sim {

class SpiDevice {
public:
    virtual ~SpiDevice() = default;
    // `rx` has the size of `tx`.
    virtual void Transfer(const CommandHeader& header, std::span<const uint8_t> tx, std::span<uint8_t> rx,
                          uint8_t slot) = 0;
};

// A bus without a chip: the data line idles high.
class IdleSpiBus : public SpiDevice {
public:
    void Transfer(const CommandHeader& header, std::span<const uint8_t> tx, std::span<uint8_t> rx,
                  uint8_t slot) override;
};

}  // namespace qvtr::sim
