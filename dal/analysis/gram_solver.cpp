#include "dal/analysis/gram_solver.h"

#include <cmath>

namespace qvtr {
namespace {

// A column whose part orthogonal to the earlier ones holds less than this share of its own norm is
// taken as dependent (a tone within about 1/500 of a bin of DC, a sine at exactly half the rate).
constexpr double kDependentShare = 1e-10;

}  // namespace

GramSolution SolveGram(int n, const double g[3][3], const double b[3]) {
    double l[3][3] = {};
    bool kept[3] = {false, false, false};
    for (int j = 0; j < n; ++j) {
        double d = g[j][j];
        for (int k = 0; k < j; ++k) d -= l[j][k] * l[j][k];
        if (!(g[j][j] > 0.0) || !(d > kDependentShare * g[j][j])) continue;
        kept[j] = true;
        l[j][j] = std::sqrt(d);
        for (int i = j + 1; i < n; ++i) {
            double v = g[i][j];
            for (int k = 0; k < j; ++k) v -= l[i][k] * l[j][k];
            l[i][j] = v / l[j][j];
        }
    }
    // L z = b, then L^T coef = z, over the kept columns (dropped ones have zero rows and columns).
    double z[3] = {0.0, 0.0, 0.0};
    GramSolution out;
    for (int j = 0; j < n; ++j) {
        if (!kept[j]) continue;
        double v = b[j];
        for (int k = 0; k < j; ++k) v -= l[j][k] * z[k];
        z[j] = v / l[j][j];
        out.energy += z[j] * z[j];
    }
    for (int j = n - 1; j >= 0; --j) {
        if (!kept[j]) continue;
        double v = z[j];
        for (int i = j + 1; i < n; ++i) v -= l[i][j] * out.coef[i];
        out.coef[j] = v / l[j][j];
    }
    return out;
}

}  // namespace qvtr
