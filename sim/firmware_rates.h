// The parameter byte of the firmware's sample-rate command and the rate codes it stands for.
#pragma once

#include <cstdint>

namespace qvtr::sim {

// The rate code of a wire byte; 0 for a byte that names no code.
uint32_t RateCodeOfWireByte(uint8_t wire);

// The wire byte of a rate code; 0 for a code outside the table.
uint8_t WireByteOfRateCode(uint32_t code);

}  // namespace qvtr::sim
