// The leakage widths the console gives the FFT, chosen for the sample rate in force as the desktop
// program chooses them: the library's own 2 kHz is wider than half of a rate of a few ksps, and
// a leakage zone that wide leaves the spectrum no bins to measure.
#pragma once

#include <optional>

namespace qvtr {

// The DC and spectral leakage in kHz for a rate in ksps: 1 % of the rate in generic-SPI mode;
// else 2 kHz, or 1 % of the rate where 2 kHz is not below half of it. nullopt for a rate that is
// not known (0 or less).
std::optional<double> FftLeakageKHz(double rateKsps, bool genericSpi);

}  // namespace qvtr
