// Decimal logarithm for the PSD curves, which take one per bin: a short series instead of the
// library call, within a few units in the last place of it.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace qvtr {

inline double FastLog10(double x) {
    if (!(x >= std::numeric_limits<double>::min() && x <= std::numeric_limits<double>::max())) {
        return std::log10(x);  // zero, subnormal, negative, infinite, not a number
    }
    uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    int exponent = static_cast<int>((bits >> 52) & 0x7ff) - 1023;
    bits = (bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull;
    double m = 0.0;  // x = m 2^exponent, m in [sqrt(1/2), sqrt(2))
    std::memcpy(&m, &bits, sizeof m);
    if (m > 1.4142135623730951) {
        m *= 0.5;
        ++exponent;
    }
    // ln m = 2 atanh(s) = 2 (s + s^3/3 + s^5/5 + ...), |s| <= 0.1716: twelve terms leave less than
    // 1e-17.
    const double s = (m - 1.0) / (m + 1.0);
    const double z = s * s;
    constexpr double kOdd[12] = {1.0,        1.0 / 3.0,  1.0 / 5.0,  1.0 / 7.0,  1.0 / 9.0,  1.0 / 11.0,
                                 1.0 / 13.0, 1.0 / 15.0, 1.0 / 17.0, 1.0 / 19.0, 1.0 / 21.0, 1.0 / 23.0};
    double series = kOdd[11];
    for (int k = 10; k >= 0; --k) series = series * z + kOdd[k];
    constexpr double kLn2High = 0.693147180559890330187045037746;  // ln 2 in 31 significant bits
    constexpr double kLn2Low = 5.497923018708371e-14;            // the rest of ln 2
    constexpr double kLog10E = 0.43429448190325182765;
    const double e = exponent;
    const double ln = e * kLn2High + (2.0 * s * series + e * kLn2Low);
    return ln * kLog10E;
}

}  // namespace qvtr
