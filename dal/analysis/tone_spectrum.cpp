#include "dal/analysis/tone_spectrum.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "dal/analysis/fft_window.h"
#include "dal/analysis/phase_blocks.h"

namespace qvtr {
namespace {

// Below this length the direct transform costs nothing and the formulas gain nothing.
constexpr uint32_t kShortestClosedForm = 16;
// Bins examined on each side of the tone: the main lobe and the interference of its mirror image
// near DC and fs/2 stay within them.
constexpr int64_t kLobeBins = 4;

struct CosineSum {
    int terms = 0;
    double c[3] = {0.0, 0.0, 0.0};
};

bool CosineSumOf(int32_t window, CosineSum& sum) {
    switch (window) {
        case fwRectangular: sum = {1, {1.0, 0.0, 0.0}}; return true;
        case fwHamming: sum = {2, {0.54, -0.46, 0.0}}; return true;
        case fwHann: sum = {2, {0.5, -0.5, 0.0}}; return true;
        case fwKaiser: return false;
        default:  // every other value builds the Blackman window
            sum = {3, {0.42, -0.5, 0.08}};
            return true;
    }
}

// sum over i = 0 .. n-1 of exp(-2 pi j nu i): the Dirichlet kernel at nu cycles per sample.
std::complex<double> Dirichlet(uint32_t n, double nu) {
    const double r = nu - std::round(nu);  // the kernel has period 1
    if (r == 0.0) return {static_cast<double>(n), 0.0};
    double c = 0.0;
    double s = 0.0;
    CosSinOfCycles(r * n * 0.5, c, s);  // s = sin(pi r n)
    const double magnitude = s / std::sin(std::numbers::pi * r);
    CosSinOfCycles(-r * (n - 1.0) * 0.5, c, s);
    return {magnitude * c, magnitude * s};
}

// sum over i of w[i] exp(-2 pi j nu i) for a symmetric cosine-sum window of n values.
std::complex<double> WindowTransform(const CosineSum& sum, uint32_t n, double nu) {
    std::complex<double> v = sum.c[0] * Dirichlet(n, nu);
    const double step = 1.0 / (n - 1.0);
    for (int j = 1; j < sum.terms; ++j) {
        v += 0.5 * sum.c[j] * (Dirichlet(n, nu - j * step) + Dirichlet(n, nu + j * step));
    }
    return v;
}

}  // namespace

bool HasClosedFormSpectrum(int32_t window, uint32_t n) {
    CosineSum sum;
    return n >= kShortestClosedForm && CosineSumOf(window, sum);
}

TonePeak SpectralPeakOfSine(int32_t window, uint32_t n, double r, const SineFit& tone, double sw2) {
    TonePeak peak;
    CosineSum sum;
    if (!CosineSumOf(window, sum) || n < kShortestClosedForm) return peak;
    // Where the tone lands in bins 0 .. n/2.
    double turn = r - std::floor(r);
    double centre = turn * n;
    if (centre > n * 0.5) centre = n - centre;
    const int64_t half = n / 2;
    const int64_t first = std::max<int64_t>(0, static_cast<int64_t>(std::floor(centre)) - kLobeBins);
    const int64_t last = std::min<int64_t>(half, static_cast<int64_t>(std::floor(centre)) + kLobeBins + 1);
    // x = A sin + B cos = ((B - jA)/2) e^{j 2 pi r i} + ((B + jA)/2) e^{-j 2 pi r i}.
    const std::complex<double> up(0.5 * tone.cosCoef, -0.5 * tone.sinCoef);
    const std::complex<double> down(0.5 * tone.cosCoef, 0.5 * tone.sinCoef);
    double best = 0.0;
    for (int64_t k = first; k <= last; ++k) {
        const double nu = static_cast<double>(k) / n;
        const std::complex<double> v = up * WindowTransform(sum, n, nu - r) + down * WindowTransform(sum, n, nu + r);
        const double p = (v.real() * v.real() + v.imag() * v.imag()) / sw2;
        if (p > best) {
            best = p;
            peak.bin = k;
        }
    }
    peak.power = best;
    return peak;
}

}  // namespace qvtr
