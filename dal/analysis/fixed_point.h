// Publication of real-valued analysis results as scaled 32-bit integers.
#pragma once

#include <cstdint>

namespace qvtr {

inline constexpr int32_t RealOutputValuesMultiplier = 100000;

// value x 100000, rounded half away from zero; not a number or outside the 32-bit range gives
// INT32_MIN.
int32_t ToFixedPoint(double value);

// An offset travels as its integer part (truncated toward zero) and its fraction x 100000, which
// carries the sign of the value: -3.25 -> -3, -25000.
struct FixedPointOffset {
    int32_t integerPart = 0;
    int32_t fraction = 0;
};
FixedPointOffset SplitOffset(double value);

}  // namespace qvtr
