// Forward real-to-complex transform of one record length, and the power spectra built on it.
#pragma once

#include <complex>
#include <cstdint>
#include <vector>

namespace qvtr {

using Spectrum = std::vector<std::complex<double>>;  // bins 0 .. n/2
using PowerSpectrum = std::vector<double>;           // bins 0 .. n/2

class RealTransform {
public:
    explicit RealTransform(uint32_t n);

    uint32_t Length() const { return n_; }
    uint32_t Bins() const { return n_ / 2 + 1; }

    // Unscaled forward transform of w[i] v[i]; w may be null (no window).
    Spectrum Forward(const double* v, const double* w);

    // |transform of w v|^2 / sw2 per bin.
    PowerSpectrum Power(const double* v, const double* w, double sw2);

private:
    uint32_t n_;
    std::vector<double> scratch_;
};

// |s[k] - c r[k]|^2 / sw2 per bin (c = 0 gives the plain power).
PowerSpectrum PowerOf(const Spectrum& s, double sw2, std::complex<double> c = {}, const Spectrum* r = nullptr);

}  // namespace qvtr
