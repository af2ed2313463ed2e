#include "dal/analysis/real_transform.h"

// One thread; plain malloc for its buffers (its aligned_alloc sizes are not multiples of the
// alignment, which is undefined). The vector mode only batches several transforms, never one.
#define POCKETFFT_NO_MULTITHREADING
#define POCKETFFT_NO_VECTORS
// Its complex helpers trip a flow-analysis false positive once inlined here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <gemmi/third_party/pocketfft_hdronly.h>
#pragma GCC diagnostic pop

namespace qvtr {

RealTransform::RealTransform(uint32_t n) : n_(n), scratch_(n) {}

void RealTransform::SetLength(uint32_t n) {
    n_ = n;
    scratch_.resize(n);
}

Spectrum RealTransform::Forward(const double* v, const double* w) {
    Spectrum out;
    Forward(v, w, out);
    return out;
}

void RealTransform::Forward(const double* v, const double* w, Spectrum& out) {
    out.resize(Bins());
    if (n_ == 0) return;
    const double* in = v;
    if (w != nullptr) {
        for (uint32_t i = 0; i < n_; ++i) scratch_[i] = w[i] * v[i];
        in = scratch_.data();
    }
    const pocketfft::shape_t shape{n_};
    const pocketfft::stride_t strideIn{sizeof(double)};
    const pocketfft::stride_t strideOut{sizeof(std::complex<double>)};
    pocketfft::r2c(shape, strideIn, strideOut, 0, pocketfft::FORWARD, in, out.data(), 1.0, 1);
}

void RealTransform::Power(const double* v, const double* w, double sw2, PowerSpectrum& out) {
    Forward(v, w, spectrum_);
    PowerOf(spectrum_, sw2, {}, nullptr, out);
}

PowerSpectrum RealTransform::Power(const double* v, const double* w, double sw2) {
    PowerSpectrum out;
    Power(v, w, sw2, out);
    return out;
}

PowerSpectrum PowerOf(const Spectrum& s, double sw2, std::complex<double> c, const Spectrum* r) {
    PowerSpectrum out;
    PowerOf(s, sw2, c, r, out);
    return out;
}

void PowerOf(const Spectrum& s, double sw2, std::complex<double> c, const Spectrum* r, PowerSpectrum& p) {
    p.resize(s.size());
    for (size_t k = 0; k < s.size(); ++k) {
        const std::complex<double> v = r != nullptr ? s[k] - c * (*r)[k] : s[k];
        p[k] = (v.real() * v.real() + v.imag() * v.imag()) / sw2;
    }
}

}  // namespace qvtr
