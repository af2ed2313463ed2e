// Decimal logarithm for the PSD curves, which take one per bin: through the natural logarithm,
// which the C library computes in about half the time of its log10, within an ulp or two of it.
#pragma once

#include <cmath>

namespace qvtr {

inline double FastLog10(double x) {
    constexpr double kLog10E = 0.43429448190325182765;
    return std::log(x) * kLog10E;
}

}  // namespace qvtr
