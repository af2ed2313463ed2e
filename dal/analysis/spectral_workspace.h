// Working storage of one spectral computation, kept by the engine between computations so that
// long records reuse their memory instead of mapping it afresh each time, and the window with its
// transform, which depend only on the record length and the window kind.
#pragma once

#include <array>
#include <vector>

#include "dal/analysis/fft_window.h"
#include "dal/analysis/frequency_refinement.h"
#include "dal/analysis/real_transform.h"

namespace qvtr {

struct SpectralWorkspace {
    RealTransform transform{0};
    std::vector<double> window, x, toneFit1, toneFit2, partFit, residual, residualNd, magnitude;
    Spectrum tone1, tone2, noise, input, noiseAndDistortion, windowSpectrum;
    PowerSpectrum tone1Power, tone2Power, noisePower, ndPower, inputPower, partPower;
    std::vector<double> psdTone1, psdTone2, psdNoise, psdInput;
    RefinementScratch refinement;
    double windowSquares = 0.0;  // Sw2 of the kept window

    // Sizes the record vectors for n samples and the transform for length n. Storage left by a
    // much longer record is given back rather than kept for records that no longer need it.
    void Prepare(uint32_t n) {
        if (x.capacity() > 4 * static_cast<size_t>(n) + 65536) *this = SpectralWorkspace{};
        transform.SetLength(n);
        for (std::vector<double>* v : {&x, &toneFit1, &toneFit2, &partFit, &residual, &residualNd}) {
            v->resize(n);
        }
    }

    // The window of this kind and length, its sum of squares and its transform, built only when
    // the kind or the length changed since the last computation. Call after Prepare(n).
    void UseWindow(int32_t kind, uint32_t n) {
        if (windowReady_ && windowKind_ == kind && window.size() == n) return;
        window.assign(n, 0.0);
        MakeWindow(kind, window.data(), n);
        windowSquares = 0.0;
        for (const double v : window) windowSquares += v * v;
        transform.Forward(window.data(), nullptr, windowSpectrum);
        windowKind_ = kind;
        windowReady_ = true;
    }

private:
    int32_t windowKind_ = 0;
    bool windowReady_ = false;
};

}  // namespace qvtr
