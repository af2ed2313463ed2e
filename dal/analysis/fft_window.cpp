/*
 * Fills a caller's buffer with a symmetric window chosen by kind, each value built from cosines of
 * 2 pi i / (n - 1) or, for Kaiser, from a ratio of BesselI0 values.
 */
#include "dal/analysis/fft_window.h"

#include <cmath>
#include <numbers>

#include "dal/analysis/bessel_i0.h"

namespace qvtr {

void MakeWindow(int32_t kind, double* values, uint32_t n) {
    if (n == 0) return;
    // Handled apart because n - 1 would be a zero denominator below.
    if (n == 1) {
        values[0] = 1.0;
        return;
    }
    const double denominator = static_cast<double>(n - 1);
    const double step = 2.0 * std::numbers::pi / denominator;
    switch (kind) {
        case fwRectangular:
            for (uint32_t i = 0; i < n; ++i) values[i] = 1.0;
            break;
        case fwHamming:
            for (uint32_t i = 0; i < n; ++i) values[i] = 0.54 - 0.46 * std::cos(step * i);
            break;
        case fwHann:
            for (uint32_t i = 0; i < n; ++i) values[i] = 0.5 - 0.5 * std::cos(step * i);
            break;
        case fwKaiser: {
            const double norm = BesselI0(kKaiserBeta);
            for (uint32_t i = 0; i < n; ++i) {
                // r runs from -1 to 1: n = 5 gives -1, -0.5, 0, 0.5, 1, so both ends take
                // BesselI0(0) / norm.
                const double r = (2.0 * i - denominator) / denominator;
                values[i] = BesselI0(kKaiserBeta * std::sqrt(1.0 - r * r)) / norm;
            }
            break;
        }
        default: {
            // fwBlackman and any unknown kind: 0.42 - 0.5 cos(x) + 0.08 cos(2x), with x = step *
            // i.
            constexpr double c[3] = {0.42, -0.5, 0.08};
            for (uint32_t i = 0; i < n; ++i) {
                double v = 0.0;
                for (int j = 0; j < 3; ++j) v += c[j] * std::cos(step * i * j);
                values[i] = v;
            }
            break;
        }
    }
}

}  // namespace qvtr
