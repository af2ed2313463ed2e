#include "dal/analysis/phase_blocks.h"

#include <cmath>
#include <numbers>

namespace qvtr {

void CosSinOfCycles(double cycles, double& c, double& s) {
    const double turn = cycles - std::floor(cycles);
    const double angle = 2.0 * std::numbers::pi * turn;
    c = std::cos(angle);
    s = std::sin(angle);
}

PhaseTable::PhaseTable(double r) : cyclesPerStep(r) {
    // The recurrences of the reseed spans are independent: they run side by side, so each step
    // waits on no other span's multiplications.
    constexpr uint32_t reseed = 64;
    constexpr uint32_t spans = kPhaseBlock / reseed;
    double stepC = 0.0;
    double stepS = 0.0;
    CosSinOfCycles(r, stepC, stepS);
    double spanC = 0.0;
    double spanS = 0.0;
    CosSinOfCycles(r * reseed, spanC, spanS);
    // The spans' starts by the span's own rotation: a few steps, not one library call each.
    double cc[spans] = {1.0};
    double ss[spans] = {0.0};
    for (uint32_t q = 1; q < spans; ++q) {
        cc[q] = cc[q - 1] * spanC - ss[q - 1] * spanS;
        ss[q] = ss[q - 1] * spanC + cc[q - 1] * spanS;
    }
    for (uint32_t j = 0; j < reseed; ++j) {
        for (uint32_t q = 0; q < spans; ++q) {
            c[q * reseed + j] = cc[q];
            s[q * reseed + j] = ss[q];
            const double next = cc[q] * stepC - ss[q] * stepS;
            ss[q] = ss[q] * stepC + cc[q] * stepS;
            cc[q] = next;
        }
    }
}

void PhaseBlock(const PhaseTable& table, double start, uint32_t len, double* c, double* s) {
    double cb = 0.0;
    double sb = 0.0;
    CosSinOfCycles(start * table.cyclesPerStep, cb, sb);
    for (uint32_t j = 0; j < len; ++j) {
        c[j] = cb * table.c[j] - sb * table.s[j];
        s[j] = sb * table.c[j] + cb * table.s[j];
    }
}

}  // namespace qvtr
