#include "dal/analysis/sine_fit.h"

#include <algorithm>

#include "dal/analysis/gram_solver.h"
#include "dal/analysis/phase_blocks.h"

namespace qvtr {
namespace {

// Columns in the order of preference: constant (when asked for), cosine, sine.
double Fit(const double* x, const double* w, uint32_t n, double f, double fs, bool withConstant,
           double* fit, double* residual, SineFit* tone) {
    const PhaseTable table(f / fs);
    double c[kPhaseBlock];
    double s[kPhaseBlock];

    // Two samples per step with sums of their own, so the additions do not wait on one another.
    struct Sums {
        double a = 0.0, ac = 0.0, as = 0.0, acc = 0.0, acs = 0.0, ass = 0.0, y = 0.0, yc = 0.0, ys = 0.0;
    };
    Sums lane[2];
    for (uint32_t i0 = 0; i0 < n; i0 += kPhaseBlock) {
        const uint32_t len = std::min(kPhaseBlock, n - i0);
        PhaseBlock(table, i0, len, c, s);
        const double* wb = w + i0;
        const double* xb = x + i0;
        auto add = [&](Sums& t, uint32_t j) {
            const double a = wb[j] * wb[j];
            const double y = a * xb[j];
            const double ac = a * c[j];
            const double as = a * s[j];
            t.a += a;
            t.ac += ac;
            t.as += as;
            t.acc += ac * c[j];
            t.acs += ac * s[j];
            t.ass += as * s[j];
            t.y += y;
            t.yc += y * c[j];
            t.ys += y * s[j];
        };
        uint32_t j = 0;
        for (; j + 1 < len; j += 2) {
            add(lane[0], j);
            add(lane[1], j + 1);
        }
        if (j < len) add(lane[0], j);
    }
    const double sa = lane[0].a + lane[1].a, sac = lane[0].ac + lane[1].ac, sas = lane[0].as + lane[1].as;
    const double sacc = lane[0].acc + lane[1].acc, sacs = lane[0].acs + lane[1].acs, sass = lane[0].ass + lane[1].ass;
    const double sy = lane[0].y + lane[1].y, syc = lane[0].yc + lane[1].yc, sys = lane[0].ys + lane[1].ys;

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
    const GramSolution sol = SolveGram(sinCol + 1, g, b);
    const double constant = withConstant ? sol.coef[0] : 0.0;
    const double cosCoef = sol.coef[cosCol];
    const double sinCoef = sol.coef[sinCol];
    if (tone != nullptr) {
        tone->sinCoef = sinCoef;
        tone->cosCoef = cosCoef;
        tone->weightedEnergy = sinCoef * sinCoef * sass + 2.0 * sinCoef * cosCoef * sacs + cosCoef * cosCoef * sacc;
    }

    for (uint32_t i0 = 0; i0 < n; i0 += kPhaseBlock) {
        const uint32_t len = std::min(kPhaseBlock, n - i0);
        PhaseBlock(table, i0, len, c, s);
        for (uint32_t j = 0; j < len; ++j) {
            const double v = sinCoef * s[j] + cosCoef * c[j];
            const double xi = x[i0 + j];  // read before the write: x may be residual
            fit[i0 + j] = v;
            residual[i0 + j] = xi - v - constant;
        }
    }
    return constant;
}

}  // namespace

SineFit FitSineAtFrequency(const double* x, const double* w, uint32_t n, double f, double fs,
                           double* fit, double* residual) {
    SineFit tone;
    Fit(x, w, n, f, fs, false, fit, residual, &tone);
    return tone;
}

double FitToneWithOffset(const double* x, const double* w, uint32_t n, double f, double fs,
                         double* fit, double* residual) {
    return Fit(x, w, n, f, fs, true, fit, residual, nullptr);
}

}  // namespace qvtr
