#include "dal/analysis/frequency_refinement.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "dal/analysis/gram_solver.h"
#include "dal/analysis/phase_blocks.h"

namespace qvtr {
namespace {

constexpr int kRounds = 30;
constexpr int kGrid = 8;
// Once the interval is this narrow (in bins) the grid points no longer differ in their scores;
// further rounds would change nothing but the time taken.
constexpr double kResolvedBins = 1e-12;

// The record folded about its centre: sample pairs at times +tau and -tau, tau = m + tau0. A sine
// basis in centred time spans the same signals as one in sample time, and the pairs halve the
// work of each grid point.
struct FoldedRecord {
    uint32_t pairs = 0;
    double tau0 = 0.0;
    std::vector<double> weightSum, weightDiff, dataSum, dataDiff;
    double totalWeight = 0.0;
    double totalData = 0.0;
    double middleWeight = 0.0;  // odd n: the sample at tau = 0
    double middleData = 0.0;
};

FoldedRecord Fold(const double* x, const double* w, uint32_t n) {
    FoldedRecord r;
    // The weighted mean is fitted by the constant column at every point; removing it first keeps
    // a large DC level from swamping the differences between the points' scores.
    double sa = 0.0;
    double sy = 0.0;
    for (uint32_t i = 0; i < n; ++i) {
        const double a = w[i] * w[i];
        sa += a;
        sy += a * x[i];
    }
    const double mean = sa > 0.0 ? sy / sa : 0.0;
    r.pairs = n / 2;
    r.tau0 = (n % 2 == 0) ? 0.5 : 1.0;
    r.weightSum.resize(r.pairs);
    r.weightDiff.resize(r.pairs);
    r.dataSum.resize(r.pairs);
    r.dataDiff.resize(r.pairs);
    const uint32_t upFirst = (n + 1) / 2;  // first sample after the centre
    for (uint32_t m = 0; m < r.pairs; ++m) {
        const uint32_t hi = upFirst + m;
        const uint32_t lo = n - 1 - hi;
        const double ah = w[hi] * w[hi];
        const double al = w[lo] * w[lo];
        const double yh = ah * (x[hi] - mean);
        const double yl = al * (x[lo] - mean);
        r.weightSum[m] = ah + al;
        r.weightDiff[m] = ah - al;
        r.dataSum[m] = yh + yl;
        r.dataDiff[m] = yh - yl;
        r.totalWeight += ah + al;
        r.totalData += yh + yl;
    }
    if (n % 2 == 1) {
        const uint32_t mid = n / 2;
        r.middleWeight = w[mid] * w[mid];
        r.middleData = r.middleWeight * (x[mid] - mean);
        r.totalWeight += r.middleWeight;
        r.totalData += r.middleData;
    }
    return r;
}

// Energies of the weighted fits of constant, cosine and sine at each of the count frequencies g
// (cycles per sample). All points share one pass over the record, block by block, so a long record
// is read from memory once per round instead of once per point.
void Scores(const FoldedRecord& r, const double* g, int count, double* score) {
    std::vector<PhaseTable> tables;
    tables.reserve(count);
    for (int p = 0; p < count; ++p) tables.emplace_back(g[p]);
    struct Sums {
        double ac = 0.0, acc = 0.0, as = 0.0, acs = 0.0, yc = 0.0, ys = 0.0;
    };
    std::vector<Sums> sums(count);
    for (Sums& t : sums) {
        t.ac = t.acc = r.middleWeight;
        t.yc = r.middleData;
    }
    double c[kPhaseBlock];
    double s[kPhaseBlock];
    for (uint32_t m0 = 0; m0 < r.pairs; m0 += kPhaseBlock) {
        const uint32_t len = std::min(kPhaseBlock, r.pairs - m0);
        const double* pa = r.weightSum.data() + m0;
        const double* da = r.weightDiff.data() + m0;
        const double* ye = r.dataSum.data() + m0;
        const double* yo = r.dataDiff.data() + m0;
        for (int p = 0; p < count; ++p) {
            PhaseBlock(tables[p], m0 + r.tau0, len, c, s);
            double bac = 0.0, bacc = 0.0, bas = 0.0, bacs = 0.0, byc = 0.0, bys = 0.0;
            for (uint32_t j = 0; j < len; ++j) {
                const double t1 = pa[j] * c[j];
                const double t2 = da[j] * s[j];
                bac += t1;
                bacc += t1 * c[j];
                bas += t2;
                bacs += t2 * c[j];
                byc += ye[j] * c[j];
                bys += yo[j] * s[j];
            }
            Sums& t = sums[p];
            t.ac += bac, t.acc += bacc, t.as += bas, t.acs += bacs, t.yc += byc, t.ys += bys;
        }
    }
    for (int p = 0; p < count; ++p) {
        const Sums& t = sums[p];
        const double g3[3][3] = {
            {r.totalWeight, 0.0, 0.0},
            {t.ac, t.acc, 0.0},
            {t.as, t.acs, r.totalWeight - t.acc},
        };
        const double b[3] = {r.totalData, t.yc, t.ys};
        score[p] = SolveGram(3, g3, b).energy;
    }
}

}  // namespace

double RefineFrequency(const double* x, const double* w, uint32_t n, double start) {
    if (n == 0) return 0.0;
    const FoldedRecord record = Fold(x, w, n);
    const double span = 2.0 / n;
    double lo = std::max(0.0, start - span);
    double hi = start + span;
    if (hi >= 0.5) hi = 0.5;

    int best = -1;
    double g[kGrid] = {};
    for (int round = 0; round < kRounds; ++round) {
        for (int j = 0; j < kGrid - 1; ++j) g[j] = lo + j * (hi - lo) / kGrid;
        g[kGrid - 1] = hi;
        double score[kGrid];
        Scores(record, g, kGrid, score);
        double bestScore = -1.0;
        for (int j = 0; j < kGrid; ++j) {
            if (g[j] == 0.0) score[j] = std::numeric_limits<double>::quiet_NaN();  // never taken
            if (score[j] > bestScore) {
                bestScore = score[j];
                best = j;
            }
        }
        if (best >= 1 && best <= kGrid - 2) {
            lo = g[best - 1];
            hi = g[best + 1];
        } else if (best == 0) {
            lo = g[0];
            hi = g[2];
        } else {
            lo = g[kGrid - 3];
        }
        if ((hi - lo) * n <= kResolvedBins) break;
    }
    return best < 0 ? 0.0 : g[best];
}

}  // namespace qvtr
