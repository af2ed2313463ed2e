// Sines and cosines of a steady phase ramp, block by block, without one libm call per sample.
#pragma once

#include <cstdint>

namespace qvtr {

inline constexpr uint32_t kPhaseBlock = 512;

// cos and sin of 2 pi x cycles, reduced to one turn first so that large arguments stay exact.
void CosSinOfCycles(double cycles, double& c, double& s);

// The rotation table of one ramp: c[j], s[j] = cos, sin of 2 pi r j for j < kPhaseBlock, by
// recurrence in spans of 64 steps whose starts follow one exact 64-step rotation (error about
// 1e-15).
struct PhaseTable {
    explicit PhaseTable(double cyclesPerStep);
    double cyclesPerStep;
    double c[kPhaseBlock];
    double s[kPhaseBlock];
};

// Fills len <= kPhaseBlock values cos, sin of 2 pi (start + j) r from an exact start value and the
// table; the values are independent of one another, so the loop pipelines.
void PhaseBlock(const PhaseTable& table, double start, uint32_t len, double* c, double* s);

}  // namespace qvtr
