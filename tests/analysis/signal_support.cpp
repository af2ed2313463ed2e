/*
 * Builds test records whose true figures are known. SynthesiseRecord produces analog samples as an
 * offset plus sine tones plus seeded Gaussian noise. Quantise or QuantiseWithWidths turns those
 * samples into integer codes, and PackRaw lays the codes into the selected part's raw
 * little-endian words, which the engines read. Expect computes the analytic SNR, SINAD, THD, SFDR,
 * ENOB and dBFS to compare against. The functions share no state, and equal arguments and seed
 * give identical output.
 */
#include "signal_support.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "dal/core/catalog/device_attr.h"

namespace qvtr::test {

std::vector<double> SynthesiseRecord(uint32_t n, double fsKsps, const std::vector<Tone>& tones, double offset,
                                     double noiseRms, uint64_t seed) {
    std::vector<double> v(n, offset);
    for (const Tone& t : tones) {
        // r is the tone frequency in cycles per sample; both units are kilo, so they cancel.
        const double r = t.freqKhz / fsKsps;
        for (uint32_t i = 0; i < n; ++i) {
            // Reduce the phase to one turn first so long records stay exact.
            const double turn = r * i - std::floor(r * i);
            v[i] += t.amplitude * std::sin(2.0 * std::numbers::pi * turn + t.phase);
        }
    }
    // Noise is added only for a positive rms, so noiseRms 0 gives a noiseless record; the fixed
    // seed makes each run draw the same sequence.
    if (noiseRms > 0.0) {
        std::mt19937_64 gen(seed);
        std::normal_distribution<double> noise(0.0, noiseRms);
        for (double& s : v) s += noise(gen);
    }
    return v;
}

std::vector<int32_t> Quantise(const std::vector<double>& analog, int bits, bool twosComplement) {
    // The bounds of the code range: with 16 bits, two's complement gives -32768 .. 32767, and
    // unsigned gives 0 .. 65535.
    const double lo = twosComplement ? -std::ldexp(1.0, bits - 1) : 0.0;
    const double hi = lo + std::ldexp(1.0, bits) - 1.0;
    std::vector<int32_t> codes(analog.size());
    for (size_t i = 0; i < analog.size(); ++i) {
        // Values are rounded before clamping, so an input of 40000 on a signed 16-bit part reads
        // 32767.
        codes[i] = static_cast<int32_t>(std::clamp(std::round(analog[i]), lo, hi));
    }
    return codes;
}

std::vector<int32_t> QuantiseWithWidths(const std::vector<double>& analog, const std::vector<double>& widths,
                                        double lowEdge) {
    // upper[c] is the top edge of code c; with lowEdge -0.5 and unit widths, code 0 ends at 0.5
    // and code 1 ends at 1.5.
    std::vector<double> upper(widths.size());
    double edge = lowEdge;
    for (size_t c = 0; c < widths.size(); ++c) {
        edge += widths[c];
        upper[c] = edge;
    }
    std::vector<int32_t> codes(analog.size());
    for (size_t i = 0; i < analog.size(); ++i) {
        // upper_bound finds the first top edge strictly above the value, so a value lying exactly
        // on an edge takes the higher code; values below lowEdge get code 0 and values beyond the
        // last edge clamp to the top code.
        const auto it = std::upper_bound(upper.begin(), upper.end(), analog[i]);
        codes[i] = static_cast<int32_t>(std::min<size_t>(it - upper.begin(), widths.size() - 1));
    }
    return codes;
}

std::vector<uint8_t> PackRaw(const std::vector<int32_t>& codes, const DeviceAttr& attr) {
    const int bytes = attr.GetBytesPerSample();
    const int bits = attr.GetBitResolution();
    const int wordBits = attr.GetSampleWordBits();
    // The mask keeps only the part's bits, so a negative code keeps its two's-complement pattern;
    // the 32-bit case avoids an oversized shift.
    const uint32_t mask = bits >= 32 ? ~0u : (1u << bits) - 1u;
    std::vector<uint8_t> raw(codes.size() * bytes);
    for (size_t i = 0; i < codes.size(); ++i) {
        // The code is left-justified in the word: 12 bits in a 16-bit word shift up by 4.
        const uint32_t word = (static_cast<uint32_t>(codes[i]) & mask) << (wordBits - bits);
        for (int b = 0; b < bytes; ++b) raw[i * bytes + b] = static_cast<uint8_t>(word >> (8 * b));
    }
    return raw;
}

ExpectedMetrics Expect(double a, const std::vector<double>& harmonics, double noisePower, int bits) {
    ExpectedMetrics e;
    const double signal = a * a / 2.0;
    double distortion = 0.0;
    double largest = 0.0;
    for (const double h : harmonics) {
        distortion += h * h / 2.0;
        largest = std::max(largest, h);
    }
    e.snr = 10.0 * std::log10(signal / noisePower);
    e.sinad = 10.0 * std::log10(signal / (noisePower + distortion));
    // With no harmonics THD and SFDR are reported as 0 rather than taking the log of zero.
    e.thd = distortion > 0.0 ? 10.0 * std::log10(distortion / signal) : 0.0;
    e.sfdr = largest > 0.0 ? -20.0 * std::log10(largest / a) : 0.0;
    e.enob = (e.sinad - 1.76) / 6.02;
    // Full scale is the amplitude 2^(bits-1), so a full-scale sine reads 0 dBFS.
    const double fullScale = std::ldexp(1.0, bits - 1);
    e.signalDbfs = 10.0 * std::log10(signal / (fullScale * fullScale / 2.0));
    return e;
}

}  // namespace qvtr::test
