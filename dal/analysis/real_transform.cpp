#include "dal/analysis/real_transform.h"

#include <algorithm>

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

namespace {

using Plan = pocketfft::detail::pocketfft_r<double>;

std::shared_ptr<void> MakePlan(uint32_t n) {
    if (n == 0) return nullptr;
    return std::make_shared<Plan>(n);
}

}  // namespace

RealTransform::RealTransform(uint32_t n) : n_(n), plan_(MakePlan(n)), scratch_(n) {}

void RealTransform::SetLength(uint32_t n) {
    if (n != n_ || !plan_) plan_ = MakePlan(n);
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
    // In place on the kept buffer, then unpacked from r0, r1, i1, r2, i2, ... (and r(n/2) for
    // even n): the same plan and arithmetic as the library's own real-to-complex wrapper.
    double* buf = scratch_.data();
    if (w != nullptr) {
        for (uint32_t i = 0; i < n_; ++i) buf[i] = w[i] * v[i];
    } else {
        std::copy(v, v + n_, buf);
    }
    static_cast<const Plan*>(plan_.get())->exec(buf, 1.0, true);
    out[0] = {buf[0], 0.0};
    uint32_t i = 1;
    uint32_t k = 1;
    for (; i + 1 < n_; i += 2, ++k) out[k] = {buf[i], buf[i + 1]};
    if (i < n_) out[k] = {buf[i], 0.0};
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
