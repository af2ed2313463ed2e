// The peak bin and the total power of the spectrum of one windowed sine, from the sine's own
// coefficients instead of a transform of the whole record.
#pragma once

#include <cstdint>

#include "dal/analysis/sine_fit.h"

namespace qvtr {

struct TonePeak {
    int64_t bin = 0;     // first bin of the largest power over 0 .. n/2; 0 when none exceeds 0
    double power = 0.0;  // |transform of w x|^2 / sw2 at that bin
};

// True when the window's transform has a closed form (the cosine-sum windows), so that
// SpectralPeakOfSine applies to records of n samples.
bool HasClosedFormSpectrum(int32_t window, uint32_t n);

// Peak of the power spectrum of w[i] (A sin(2 pi r i) + B cos(2 pi r i)), r in cycles per sample.
TonePeak SpectralPeakOfSine(int32_t window, uint32_t n, double r, const SineFit& tone, double sw2);

// Its total power, one-sided as the analysers weigh their spectra: sum of (w x)^2 / sw2.
inline double TotalPowerOfSine(const SineFit& tone, double sw2) { return tone.weightedEnergy / sw2; }

}  // namespace qvtr
