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

    double sa = 0.0, sac = 0.0, sas = 0.0, sacc = 0.0, sacs = 0.0, sass = 0.0;
    double sy = 0.0, syc = 0.0, sys = 0.0;
    for (uint32_t i0 = 0; i0 < n; i0 += kPhaseBlock) {
        const uint32_t len = std::min(kPhaseBlock, n - i0);
        PhaseBlock(table, i0, len, c, s);
        double ba = 0.0, bac = 0.0, bas = 0.0, bacc = 0.0, bacs = 0.0, bass = 0.0;
        double by = 0.0, byc = 0.0, bys = 0.0;
        for (uint32_t j = 0; j < len; ++j) {
            const double a = w[i0 + j] * w[i0 + j];
            const double y = a * x[i0 + j];
            const double ac = a * c[j];
            const double as = a * s[j];
            ba += a;
            bac += ac;
            bas += as;
            bacc += ac * c[j];
            bacs += ac * s[j];
            bass += as * s[j];
            by += y;
            byc += y * c[j];
            bys += y * s[j];
        }
        sa += ba, sac += bac, sas += bas, sacc += bacc, sacs += bacs, sass += bass;
        sy += by, syc += byc, sys += bys;
    }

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
