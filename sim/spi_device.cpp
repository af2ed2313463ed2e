#include "sim/spi_device.h"

#include <algorithm>

namespace qvtr::sim {

void IdleSpiBus::Transfer(const CommandHeader& header, std::span<const uint8_t> tx, std::span<uint8_t> rx,
                          uint8_t slot) {
    (void)header;
    (void)tx;
    (void)slot;
    std::fill(rx.begin(), rx.end(), uint8_t{0xFF});
}

}  // namespace qvtr::sim
