/*
 * Picks the FFT leakage width for a sample rate, falling back to 1 % of the rate.
 */
#include "cli/fft_leakage.h"

#include <cmath>

namespace qvtr {
namespace {

constexpr double kLeakageKHz = 2.0;
constexpr double kLeakageShareOfRate = 0.01;

}  // namespace

std::optional<double> FftLeakageKHz(double rateKsps, bool genericSpi) {
    if (!std::isfinite(rateKsps) || !(rateKsps > 0)) return std::nullopt;
    const double share = rateKsps * kLeakageShareOfRate;
    if (genericSpi) return share;
    // At 3 ksps, 2 is not below 1.5, so the result is 0.03 kHz.
    return kLeakageKHz < rateKsps / 2 ? kLeakageKHz : share;
}

}  // namespace qvtr
