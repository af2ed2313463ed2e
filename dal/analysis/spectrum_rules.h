// Bin rules shared by the spectral analysers: zone widths, tone search, tone zones, powers, dB.
#pragma once

#include <cstdint>
#include <vector>

namespace qvtr {

// ceil(n / fs x width), clamped to [0, n/2] so that a wide or odd setting never makes an index
// wrap. fs in ksps, width in kHz.
int64_t LeakageBins(uint32_t n, double fs, double widthKhz);

// First bin in [s, e] whose magnitude reaches the range's largest (which starts from 0); bin 0
// when e < s. The range is cut to the array.
int64_t CoarseToneSearch(const std::vector<double>& magnitude, int64_t s, int64_t e);

struct ToneZone {
    int64_t peak = 0;    // peak bin of the tone's own spectrum
    int64_t lowEnd = 0;  // zone around peak + 1
    int64_t highStart = 0;
    int64_t stop = 0;  // band end: n/2 - 1
};
ToneZone FindToneZone(const std::vector<double>& tone, uint32_t n, int64_t dcBins, int64_t leakBins);

// Power of a signal from its power spectrum over bins 0 .. n/2: one-sided Parseval weights (DC
// and, for even n, the Nyquist bin count half), divided by n / 2.
double OneSidedPower(const std::vector<double>& power, uint32_t n);

// (2^(bits - 1))^2 / 2: the power of a full-scale sine.
double FullScalePower(int bits);

// 10 log10(2 p + 1e-20) - 10 log10(fs), for bins 0 .. n/2 - 1.
void PsdDb(const std::vector<double>& power, uint32_t n, double fs, std::vector<double>& out);

// Sum of v over the bins s .. e (both included), added to sum, and the bins counted; a range
// outside the array is cut, an empty one adds nothing.
void SumRange(const std::vector<double>& v, int64_t s, int64_t e, double& sum, int64_t& count);

// Largest PSD value that PsdDb would give over bins s .. e, starting from best, without the
// curve: the PSD grows with the power, so only the largest power is converted.
double MaxPsdRange(const std::vector<double>& power, uint32_t n, double fs, int64_t s, int64_t e, double best);

// Largest v over s .. e, starting from best.
double MaxRange(const std::vector<double>& v, int64_t s, int64_t e, double best);

double Db10(double ratio);

}  // namespace qvtr
