// The configuration a board runs with, changed by the binary commands of the host.
#pragma once

#include <cstdint>

namespace qvtr::sim {

struct BoardSettings {
    uint8_t mode = 0;       // BoardOpmode byte: 0, 1, 3, 5 or the temporary 0x61
    uint32_t rateCode = 0;  // firmware modes
    uint8_t waveform = 1;   // MCU simulation, 1 to 4
    uint8_t slot = 1;       // mikroBUS slot, 1 or 2

    bool operator==(const BoardSettings&) const = default;
};

}  // namespace qvtr::sim
