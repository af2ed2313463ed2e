// Frequency of a tone by grid search on the energy of a three-column sine fit.
#pragma once

#include <cstdint>

namespace qvtr {

// x: codes or a residual; w: the window; start: a bin index divided by n. Searches
// [start - 2/n, start + 2/n] within [0, 0.5] with 8-point grids, each round narrowing to the
// neighbours of the best point, and returns the best frequency in cycles per sample (0 when no
// point was ever taken). A point at exactly 0 is never taken.
double RefineFrequency(const double* x, const double* w, uint32_t n, double start);

}  // namespace qvtr
