// Test signals with known truth: tones, harmonics, noise, quantisers, and raw sample words.
#pragma once

#include <cstdint>
#include <vector>

namespace qvtr {
class DeviceAttr;
}

namespace qvtr::test {

struct Tone {
    double freqKhz = 0.0;
    double amplitude = 0.0;  // codes
    double phase = 0.0;      // radians
};

// Analog record: offset + sum of tones + Gaussian noise of the given rms (seeded, repeatable).
std::vector<double> SynthesiseRecord(uint32_t n, double fsKsps, const std::vector<Tone>& tones, double offset,
                                     double noiseRms, uint64_t seed = 1);

// Ideal mid-tread quantiser: nearest code, clipped to the code range of a bits-wide part
// (0 .. 2^bits - 1 for unsigned parts, -2^(bits-1) .. 2^(bits-1) - 1 for two's complement).
std::vector<int32_t> Quantise(const std::vector<double>& analog, int bits, bool twosComplement);

// Quantiser with given code widths: code c (offset binary, 0 .. widths.size() - 1) spans
// [edge(c), edge(c) + widths[c]) where the edges start at lowEdge. Values outside clip.
std::vector<int32_t> QuantiseWithWidths(const std::vector<double>& analog, const std::vector<double>& widths,
                                        double lowEdge);

// Raw little-endian sample words of the part: codes placed in the word's top bits.
std::vector<uint8_t> PackRaw(const std::vector<int32_t>& codes, const DeviceAttr& attr);

// Frequency of a coherent tone: cycles whole periods in n samples.
inline double CoherentKhz(uint32_t cycles, uint32_t n, double fsKsps) { return cycles * fsKsps / n; }

// Analytic figures of a tone of amplitude a (codes) with harmonic amplitudes h, white noise of
// power noisePower (codes^2; 1/12 for quantisation alone).
struct ExpectedMetrics {
    double snr = 0.0, sinad = 0.0, thd = 0.0, sfdr = 0.0, enob = 0.0, signalDbfs = 0.0;
};
ExpectedMetrics Expect(double a, const std::vector<double>& harmonics, double noisePower, int bits);

}  // namespace qvtr::test
