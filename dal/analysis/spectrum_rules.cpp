/*
 * These are free functions over bin-indexed spectra. The helpers taking a bin range s .. e cut
 * both ends to the array before looping, so inverted or out-of-range bounds give an empty loop
 * rather than a stray read. The dB conversions add a 1e-20 floor before the log so that a zero bin
 * stays finite.
 */
#include "dal/analysis/spectrum_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dal/analysis/fast_log10.h"

namespace qvtr {

int64_t LeakageBins(uint32_t n, double fs, double widthKhz) {
    // Example: n = 65536, fs = 48 ksps and a width of 1 kHz give 65536 / 48 = 1365.33, and ceil
    // gives 1366 bins.
    const double bins = std::ceil(static_cast<double>(n) / fs * widthKhz);
    const int64_t half = n / 2;
    if (!(bins > 0.0)) return 0;  // also not a number
    if (bins >= static_cast<double>(half)) return half;
    return static_cast<int64_t>(bins);
}

int64_t CoarseToneSearch(const std::vector<double>& magnitude, int64_t s, int64_t e) {
    s = std::max<int64_t>(s, 0);
    e = std::min<int64_t>(e, static_cast<int64_t>(magnitude.size()) - 1);
    if (e < s) return 0;
    double m = 0.0;
    // m starts at 0, so if every value is below 0, no bin reaches it and 0 is returned.
    for (int64_t k = s; k <= e; ++k) m = std::max(m, magnitude[k]);
    for (int64_t k = s; k <= e; ++k) {
        if (magnitude[k] >= m) return k;
    }
    return 0;
}

ToneZone FindToneZone(const std::vector<double>& tone, uint32_t n, int64_t dcBins, int64_t leakBins) {
    ToneZone z;
    const int64_t half = n / 2;
    if (half > 1) {
        double m = 0.0;
        // Ties go to the highest bin, because later bins overwrite peak. An all-zero spectrum
        // therefore gives peak = half − 1. When half <= 1, peak and stop stay 0.
        for (int64_t k = 1; k <= half - 1; ++k) m = std::max(m, tone[k]);
        for (int64_t k = 1; k <= half - 1; ++k) {
            if (tone[k] >= m) z.peak = k;
        }
        z.stop = half - 1;
    }
    // Example: peak 100, leakBins 5 and dcBins 3 give q = 101, lowEnd = max(96, 5) = 96 and
    // highStart = min(n/2 − 1, 106).
    const double q = static_cast<double>(z.peak + 1);
    const double low = q - static_cast<double>(leakBins);
    z.lowEnd = low > static_cast<double>(dcBins + 2) ? static_cast<int64_t>(low) : dcBins + 2;
    z.highStart = static_cast<int64_t>(std::min(n * 0.5 - 1.0, static_cast<double>(leakBins) + q));
    return z;
}

double OneSidedPower(const std::vector<double>& power, uint32_t n) {
    if (n == 0 || power.empty()) return 0.0;
    // A power vector shorter than n/2 + 1 is summed only as far as it reaches.
    const size_t last = std::min<size_t>(n / 2, power.size() - 1);
    double sum = 0.0;
    for (size_t k = 0; k <= last; ++k) {
        const bool edge = k == 0 || (n % 2 == 0 && k == n / 2);
        sum += edge ? 0.5 * power[k] : power[k];
    }
    // Example with n = 8: bins 0 and 4 count half, 1 to 3 count fully, and the sum is divided by
    // 4.
    return sum / (n * 0.5);
}

double FullScalePower(int bits) {
    // For 16 bits the peak is 32768 and the power is 536870912.
    const double peak = std::ldexp(1.0, bits - 1);
    return peak * peak * 0.5;
}

void PsdDb(const std::vector<double>& power, uint32_t n, double fs, std::vector<double>& out) {
    out.resize(n / 2);
    const double rate = 10.0 * std::log10(fs);
    // The factor 2 folds in the negative frequencies. The floor puts a zero bin at −200 dB before
    // the rate term.
    for (size_t k = 0; k < out.size(); ++k) out[k] = 10.0 * FastLog10(2.0 * power[k] + 1e-20) - rate;
}

void SumRange(const std::vector<double>& v, int64_t s, int64_t e, double& sum, int64_t& count) {
    s = std::max<int64_t>(s, 0);
    e = std::min<int64_t>(e, static_cast<int64_t>(v.size()) - 1);
    for (int64_t k = s; k <= e; ++k) {
        sum += v[k];
        ++count;
    }
}

double MaxRange(const std::vector<double>& v, int64_t s, int64_t e, double best) {
    s = std::max<int64_t>(s, 0);
    e = std::min<int64_t>(e, static_cast<int64_t>(v.size()) - 1);
    for (int64_t k = s; k <= e; ++k) best = std::max(best, v[k]);
    return best;
}

double MaxPsdRange(const std::vector<double>& power, uint32_t n, double fs, int64_t s, int64_t e, double best) {
    s = std::max<int64_t>(s, 0);
    // The end is also cut to n/2 − 1, so the range matches the bins PsdDb produces.
    e = std::min<int64_t>({e, static_cast<int64_t>(n / 2) - 1, static_cast<int64_t>(power.size()) - 1});
    if (e < s) return best;
    double largest = -std::numeric_limits<double>::infinity();
    for (int64_t k = s; k <= e; ++k) largest = std::max(largest, power[k]);
    // best is kept unchanged only when every power in the range is minus infinity.
    if (largest == -std::numeric_limits<double>::infinity()) return best;
    return std::max(best, 10.0 * FastLog10(2.0 * largest + 1e-20) - 10.0 * std::log10(fs));
}

// A ratio of 0 gives minus infinity, since no floor is added here, unlike PsdDb.
double Db10(double ratio) { return 10.0 * std::log10(ratio); }

}  // namespace qvtr
