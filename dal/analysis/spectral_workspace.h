// Working storage of one spectral computation, kept by the engine between computations so that
// long records reuse their memory instead of mapping it afresh each time.
#pragma once

#include <array>
#include <vector>

#include "dal/analysis/real_transform.h"

namespace qvtr {

struct SpectralWorkspace {
    RealTransform transform{0};
    std::vector<double> window, x, toneFit1, toneFit2, partFit, residual, residualNd, magnitude;
    Spectrum tone1, tone2, noise, input, noiseAndDistortion, windowSpectrum;
    PowerSpectrum tone1Power, tone2Power, noisePower, ndPower, inputPower;
    std::array<PowerSpectrum, 6> parts;  // harmonics 2 to 7, or the intermodulation products
    std::vector<double> psdTone1, psdTone2, psdNoise, psdNd, psdInput;

    // Sizes the record vectors for n samples and the transform for length n. Storage left by a
    // much longer record is given back rather than kept for records that no longer need it.
    void Prepare(uint32_t n) {
        if (window.capacity() > 4 * static_cast<size_t>(n) + 65536) *this = SpectralWorkspace{};
        transform.SetLength(n);
        for (std::vector<double>* v : {&window, &x, &toneFit1, &toneFit2, &partFit, &residual, &residualNd}) {
            v->resize(n);
        }
    }
};

}  // namespace qvtr
