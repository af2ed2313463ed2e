// Frequency of a tone by grid search on the energy of a three-column sine fit.
#pragma once

#include <cstdint>
#include <vector>

#include "dal/analysis/phase_blocks.h"

namespace qvtr {

// Working storage of a refinement, kept by the engine so that long records do not map it afresh
// on every call.
struct RefinementScratch {
    std::vector<double> weightSum, weightDiff, dataSum, dataDiff;
    std::vector<PhaseTable> tables;
};

// x: codes or a residual; w: the window; start: a bin index divided by n. Searches
// [start - 2/n, start + 2/n] within [0, 0.5] with 8-point grids, each round narrowing to the
// neighbours of the best point, until the grid step is below a thousandth of a bin; parabolic
// steps through the best point and its neighbours then place the peak between grid points.
// Returns the frequency in cycles per sample (0 when no point was ever taken). A point at
// exactly 0 is never taken.
double RefineFrequency(const double* x, const double* w, uint32_t n, double start, RefinementScratch& scratch);
double RefineFrequency(const double* x, const double* w, uint32_t n, double start);

}  // namespace qvtr
