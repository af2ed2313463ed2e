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
    constexpr uint32_t reseed = 64;
    double stepC = 0.0;
    double stepS = 0.0;
    CosSinOfCycles(r, stepC, stepS);
    for (uint32_t j0 = 0; j0 < kPhaseBlock; j0 += reseed) {
        double cc = 0.0;
        double ss = 0.0;
        CosSinOfCycles(r * j0, cc, ss);
        for (uint32_t j = j0; j < j0 + reseed; ++j) {
            c[j] = cc;
            s[j] = ss;
            const double next = cc * stepC - ss * stepS;
            ss = ss * stepC + cc * stepS;
            cc = next;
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
