// Sample periods that the board times are whole multiples of 25 us.
#pragma once

#include <cstdint>

namespace qvtr {

inline constexpr uint32_t kSamplePeriodQuantumUs = 25;

// The nearest multiple of 25 us (half away from zero), at least 25 us and at most the largest
// multiple that fits in 32 bits. A changed period is logged at warning level.
uint32_t ApplyPeriodQuantum(uint32_t periodUs);

}  // namespace qvtr
