/*
 * Translates between rate codes and sample-rate wire bytes through one table: a linear search one
 * way, a direct index the other.
 */
#include "sim/firmware_rates.h"

#include <array>
#include <cstddef>

namespace qvtr::sim {
namespace {

// Index + 1 is the rate code.
constexpr std::array<uint8_t, 13> kWireBytes{10, 20, 22, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};

}  // namespace

uint32_t RateCodeOfWireByte(uint8_t wire) {
    for (size_t i = 0; i < kWireBytes.size(); ++i) {
        if (kWireBytes[i] == wire) return static_cast<uint32_t>(i + 1);
    }
    return 0;
}

// Code 3 gives 22; codes 0 and 14 give 0.
uint8_t WireByteOfRateCode(uint32_t code) { return code >= 1 && code <= kWireBytes.size() ? kWireBytes[code - 1] : 0; }

}  // namespace qvtr::sim
