// Forward real-to-complex transform of one record length, and the power spectra built on it.
#pragma once

#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

namespace qvtr {

using Spectrum = std::vector<std::complex<double>>;  // bins 0 .. n/2
using PowerSpectrum = std::vector<double>;           // bins 0 .. n/2

class RealTransform {
public:
    explicit RealTransform(uint32_t n);

    uint32_t Length() const { return n_; }
    uint32_t Bins() const { return n_ / 2 + 1; }

    // Unscaled forward transform of w[i] v[i]; w may be null (no window). The out forms reuse
    // the caller's storage, so repeated analyses of long records do not map fresh memory.
    void Forward(const double* v, const double* w, Spectrum& out);
    Spectrum Forward(const double* v, const double* w);

    // |transform of w v|^2 / sw2 per bin.
    void Power(const double* v, const double* w, double sw2, PowerSpectrum& out);
    PowerSpectrum Power(const double* v, const double* w, double sw2);

    // Re-targets the transform to another record length.
    void SetLength(uint32_t n);

private:
    uint32_t n_;
    std::shared_ptr<void> plan_;   // the transform library's plan for n_, kept between calls
    std::vector<double> scratch_;  // transformed in place
    Spectrum spectrum_;
};

// |s[k] - c r[k]|^2 / sw2 per bin (c = 0 gives the plain power).
void PowerOf(const Spectrum& s, double sw2, std::complex<double> c, const Spectrum* r, PowerSpectrum& out);
PowerSpectrum PowerOf(const Spectrum& s, double sw2, std::complex<double> c = {}, const Spectrum* r = nullptr);

}  // namespace qvtr
