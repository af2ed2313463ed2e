/*
 * Splits an offset into an integer part truncated toward zero and a fraction scaled by
 * ToFixedPoint; an out-of-range or not-a-number integer part becomes INT32_MIN.
 */
#include "dal/analysis/fixed_point.h"

#include <cmath>
#include <limits>

namespace qvtr {
namespace {

int32_t ToInt32OrMin(double rounded) {
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    // Written negated so that not a number also fails.
    if (!(rounded >= lo && rounded <= hi)) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(rounded);
}

}  // namespace

FixedPointOffset SplitOffset(double value) {
    const double whole = std::trunc(value);
    FixedPointOffset out;
    out.integerPart = ToInt32OrMin(whole);
    out.fraction = ToFixedPoint(value - whole);
    return out;
}

}  // namespace qvtr
