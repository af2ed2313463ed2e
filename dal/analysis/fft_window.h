// Window functions of the spectral analysers.
#pragma once

#include <cstdint>

namespace qvtr {

enum QVTRFFTWindow : int32_t {
    fwRectangular = 0,
    fwBlackman = 1,
    fwHamming = 2,
    fwHann = 3,
    fwKaiser = 4,
};

inline constexpr double kKaiserBeta = 0.5;

// Symmetric window of n values (denominator n - 1); any unknown kind builds the Blackman window.
// n = 1 gives [1.0]; n = 0 writes nothing.
void MakeWindow(int32_t kind, double* values, uint32_t n);

}  // namespace qvtr
