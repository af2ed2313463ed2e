#include "dal/analysis/real_transform.h"

#define POCKETFFT_NO_MULTITHREADING
#include <gemmi/third_party/pocketfft_hdronly.h>

namespace qvtr {

RealTransform::RealTransform(uint32_t n) : n_(n), scratch_(n) {}

Spectrum RealTransform::Forward(const double* v, const double* w) {
    Spectrum out(Bins());
    if (n_ == 0) return out;
    const double* in = v;
    if (w != nullptr) {
        for (uint32_t i = 0; i < n_; ++i) scratch_[i] = w[i] * v[i];
        in = scratch_.data();
    }
    const pocketfft::shape_t shape{n_};
    const pocketfft::stride_t strideIn{sizeof(double)};
    const pocketfft::stride_t strideOut{sizeof(std::complex<double>)};
    pocketfft::r2c(shape, strideIn, strideOut, 0, pocketfft::FORWARD, in, out.data(), 1.0, 1);
    return out;
}

PowerSpectrum RealTransform::Power(const double* v, const double* w, double sw2) {
    return PowerOf(Forward(v, w), sw2);
}

PowerSpectrum PowerOf(const Spectrum& s, double sw2, std::complex<double> c, const Spectrum* r) {
    PowerSpectrum p(s.size());
    for (size_t k = 0; k < s.size(); ++k) {
        const std::complex<double> v = r != nullptr ? s[k] - c * (*r)[k] : s[k];
        p[k] = (v.real() * v.real() + v.imag() * v.imag()) / sw2;
    }
    return p;
}

}  // namespace qvtr
