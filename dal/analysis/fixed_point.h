// Publication of real-valued analysis results as scaled 32-bit integers.
#pragma once

#include <cstdint>

namespace qvtr {

inline constexpr int32_t RealOutputValuesMultiplier = 100000;

// value x 100000, rounded half away from zero; not a number or outside the 32-bit range gives
// INT32_MIN. Inline and without a library call: the curves and the per-code arrays convert
// millions of values.
inline int32_t ToFixedPoint(double value) {
    const double v = value * RealOutputValuesMultiplier;
    // round(v) fits in 32 bits exactly for v in this open range; not a number fails both tests.
    if (!(v > -2147483648.5 && v < 2147483647.5)) return INT32_MIN;
    int64_t whole = static_cast<int64_t>(v);             // toward zero
    const double rest = v - static_cast<double>(whole);  // exact
    if (rest >= 0.5) {
        ++whole;
    } else if (rest <= -0.5) {
        --whole;
    }
    return static_cast<int32_t>(whole);
}

// An offset travels as its integer part (truncated toward zero) and its fraction x 100000, which
// carries the sign of the value: -3.25 -> -3, -25000.
struct FixedPointOffset {
    int32_t integerPart = 0;
    int32_t fraction = 0;
};
FixedPointOffset SplitOffset(double value);

}  // namespace qvtr
