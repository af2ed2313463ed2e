/*
 * Fits a weighted sine of known frequency by linear least squares in two passes over the record.
 * The first pass accumulates the nine weighted sums that the normal equations need, with a = w²
 * and y = a x. The second pass rebuilds the same phases and writes the fitted tone and the
 * residual. The phase tables are built once and shared by both passes. The two public entry points
 * differ only in whether a constant column is fitted and what they return.
 */
#include "dal/analysis/sine_fit.h"

#include <algorithm>

#include "dal/analysis/double_pair.h"
#include "dal/analysis/gram_solver.h"
#include "dal/analysis/phase_blocks.h"

namespace qvtr {
namespace {

// Columns in the order of preference: constant (when asked for), cosine, sine. fit may be null
// when only the residual is wanted.
// Without the constant the sums that only its column needs are left out.
template <bool withConstant>
double Fit(const double* x, const double* w, uint32_t n, double f, double fs, double* fit, double* residual,
           SineFit* tone) {
    // Holds the cos and sin of 2π (f/fs) j for one block of kPhaseBlock steps and is reused for
    // every block in both passes.
    const PhaseTable table(f / fs);

    // Two samples per step, one in each half of a register.
    struct PairSums {
        // These are pair accumulators for the sums of a, a c, a s, a c², a c s, a s², y, y c and y
        // s.
        DoublePair a{}, ac{}, as{}, acc{}, acs{}, ass{}, y{}, yc{}, ys{};
    };
    PairSums lane;
    // The same nine sums for samples left over after the pair loop, kept in the order of terms
    // below.
    double tail[9] = {};
    for (uint32_t i0 = 0; i0 < n; i0 += kPhaseBlock) {
        const uint32_t len = std::min(kPhaseBlock, n - i0);
        double cb = 0.0;
        double sb = 0.0;
        // The phase at each block start is computed exactly, so the table's recurrence error never
        // carries over from one block to the next.
        CosSinOfCycles(i0 * table.cyclesPerStep, cb, sb);
        const DoublePair cbv = BothOf(cb);
        const DoublePair sbv = BothOf(sb);
        const double* wb = w + i0;
        const double* xb = x + i0;
        auto add = [&](PairSums& t, uint32_t j) {
            const DoublePair tc = LoadPair(table.c + j);
            const DoublePair ts = LoadPair(table.s + j);
            // Angle-sum rotation: cos(θ0 + θj) = cos θ0 cos θj − sin θ0 sin θj, and the sine
            // follows the same pattern.
            const DoublePair c = cbv * tc - sbv * ts;
            const DoublePair s = sbv * tc + cbv * ts;
            // w is read for every sample, so it must hold n values even when all weights are 1.
            const DoublePair wj = LoadPair(wb + j);
            const DoublePair a = wj * wj;
            const DoublePair y = a * LoadPair(xb + j);
            const DoublePair ac = a * c;
            const DoublePair as = a * s;
            if constexpr (withConstant) {
                t.a += a;
                t.ac += ac;
                t.as += as;
                t.y += y;
            }
            t.acc += ac * c;
            t.acs += ac * s;
            t.ass += as * s;
            t.yc += y * c;
            t.ys += y * s;
        };
        uint32_t j = 0;
        // kPhaseBlock is even, so only the final block can leave one sample. For example, n = 1001
        // gives a second block of 489 samples, whose j = 488 falls to the scalar loop.
        for (; j + 1 < len; j += 2) add(lane, j);
        for (; j < len; ++j) {
            const double c = cb * table.c[j] - sb * table.s[j];
            const double s = sb * table.c[j] + cb * table.s[j];
            const double a = wb[j] * wb[j];
            const double y = a * xb[j];
            const double terms[9] = {a, a * c, a * s, a * c * c, a * c * s, a * s * s, y, y * c, y * s};
            for (int k = 0; k < 9; ++k) tail[k] += terms[k];
        }
    }
    // The two halves of each pair are added together, then the scalar tail is added.
    const double sa = SumOf(lane.a) + tail[0];
    const double sac = SumOf(lane.ac) + tail[1];
    const double sas = SumOf(lane.as) + tail[2];
    const double sacc = SumOf(lane.acc) + tail[3];
    const double sacs = SumOf(lane.acs) + tail[4];
    const double sass = SumOf(lane.ass) + tail[5];
    const double sy = SumOf(lane.y) + tail[6];
    const double syc = SumOf(lane.yc) + tail[7];
    const double sys = SumOf(lane.ys) + tail[8];

    // These are the normal equations with columns in the order constant, cos, sin, or cos, sin
    // without the constant. Only the diagonal and the entries below it are set.
    double g[3][3] = {};
    double b[3] = {};
    int cosCol = 0;
    if (withConstant) {
        g[0][0] = sa;
        g[1][0] = sac;
        g[2][0] = sas;
        b[0] = sy;
        cosCol = 1;
    }
    const int sinCol = cosCol + 1;
    g[cosCol][cosCol] = sacc;
    g[sinCol][cosCol] = sacs;
    g[sinCol][sinCol] = sass;
    b[cosCol] = syc;
    b[sinCol] = sys;
    // The system has size 3 with the constant and 2 without it.
    const GramSolution sol = SolveGram(sinCol + 1, g, b);
    const double constant = withConstant ? sol.coef[0] : 0.0;
    const double cosCoef = sol.coef[cosCol];
    const double sinCoef = sol.coef[sinCol];
    if (tone != nullptr) {
        tone->sinCoef = sinCoef;
        tone->cosCoef = cosCoef;
        // Σ a (A s + B c)², expanded so that it comes from sums already at hand rather than a
        // third pass.
        tone->weightedEnergy = sinCoef * sinCoef * sass + 2.0 * sinCoef * cosCoef * sacs + cosCoef * cosCoef * sacc;
    }

    const DoublePair sinv = BothOf(sinCoef);
    const DoublePair cosv = BothOf(cosCoef);
    const DoublePair constv = BothOf(constant);
    // The phases are recomputed block by block exactly as in the first pass rather than stored, so
    // fit and residual see the same values the sums used.
    for (uint32_t i0 = 0; i0 < n; i0 += kPhaseBlock) {
        const uint32_t len = std::min(kPhaseBlock, n - i0);
        double cb = 0.0;
        double sb = 0.0;
        CosSinOfCycles(i0 * table.cyclesPerStep, cb, sb);
        const DoublePair cbv = BothOf(cb);
        const DoublePair sbv = BothOf(sb);
        uint32_t j = 0;
        // x is read before residual is written: they may be the same array.
        for (; j + 1 < len; j += 2) {
            const DoublePair tc = LoadPair(table.c + j);
            const DoublePair ts = LoadPair(table.s + j);
            const DoublePair c = cbv * tc - sbv * ts;
            const DoublePair s = sbv * tc + cbv * ts;
            const DoublePair v = sinv * s + cosv * c;
            const DoublePair xi = LoadPair(x + i0 + j);
            if (fit != nullptr) StorePair(fit + i0 + j, v);
            StorePair(residual + i0 + j, xi - v - constv);
        }
        for (; j < len; ++j) {
            const double c = cb * table.c[j] - sb * table.s[j];
            const double s = sb * table.c[j] + cb * table.s[j];
            const double v = sinCoef * s + cosCoef * c;
            const double xi = x[i0 + j];
            if (fit != nullptr) fit[i0 + j] = v;
            residual[i0 + j] = xi - v - constant;
        }
    }
    // This is 0 without the constant column; FitSineAtFrequency discards it.
    return constant;
}

}  // namespace

SineFit FitSineAtFrequency(const double* x, const double* w, uint32_t n, double f, double fs, double* fit,
                           double* residual) {
    SineFit tone;
    // There is no constant column, so the residual is x minus the tone alone.
    Fit<false>(x, w, n, f, fs, fit, residual, &tone);
    return tone;
}

double FitToneWithOffset(const double* x, const double* w, uint32_t n, double f, double fs, double* fit,
                         double* residual) {
    // A null tone means the coefficients and the energy are not reported, only fit, residual and
    // the constant.
    return Fit<true>(x, w, n, f, fs, fit, residual, nullptr);
}

}  // namespace qvtr
