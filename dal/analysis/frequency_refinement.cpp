#include "dal/analysis/frequency_refinement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "dal/analysis/double_pair.h"
#include "dal/analysis/gram_solver.h"
#include "dal/analysis/phase_blocks.h"

namespace qvtr {
namespace {

constexpr int kRounds = 30;
constexpr int kGrid = 8;
// The grid ends once its step is this fine (in bins); the score is smooth on the scale of a bin,
// so a parabola through the best point and its neighbours places the peak far more finely than
// further rounds would.
constexpr double kGridStepBins = 1e-3;
// A grid this fine already holds the peak within a few hundredths of a bin, where the score is
// close enough to a parabola that parabolic steps converge on it in a few evaluations each.
constexpr double kCoarseGridStepBins = 0.05;
// The parabolic steps end once their spacing is this fine (in bins).
constexpr double kFinestStepBins = 2e-4;
// The second parabola's half-width, as a share of the last grid step: narrow enough that the
// parabola's own error vanishes, wide enough that the scores still differ well above rounding.
constexpr double kFineStepShare = 1.0 / 16.0;

// The record folded about its centre: sample pairs at times +tau and -tau, tau = m + tau0. A sine
// basis in centred time spans the same signals as one in sample time, and the pairs halve the
// work of each grid point.
struct FoldedRecord {
    explicit FoldedRecord(RefinementScratch& s)
        : weightSum(s.weightSum),
          weightDiff(s.weightDiff),
          dataSum(s.dataSum),
          dataDiff(s.dataDiff),
          tables(s.tables) {}
    uint32_t pairs = 0;
    double tau0 = 0.0;
    std::vector<double>& weightSum;
    std::vector<double>& weightDiff;
    std::vector<double>& dataSum;
    std::vector<double>& dataDiff;
    std::vector<PhaseTable>& tables;
    double totalWeight = 0.0;
    double totalData = 0.0;
    double middleWeight = 0.0;  // odd n: the sample at tau = 0
    double middleData = 0.0;
};

void Fold(const double* x, const double* w, uint32_t n, FoldedRecord& r) {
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
}

// Energies of the weighted fits of constant, cosine and sine at each of the count frequencies g
// (cycles per sample). All points share one pass over the record, block by block, so a long record
// is read from memory once per round instead of once per point.
void Scores(FoldedRecord& r, const double* g, int count, double* score) {
    std::vector<PhaseTable>& tables = r.tables;
    tables.clear();
    for (int p = 0; p < count; ++p) tables.emplace_back(g[p]);
    struct Sums {
        double ac = 0.0, acc = 0.0, as = 0.0, acs = 0.0, yc = 0.0, ys = 0.0;
    };
    Sums sums[kGrid];
    for (Sums& t : sums) {
        t.ac = t.acc = r.middleWeight;
        t.yc = r.middleData;
    }
    for (uint32_t m0 = 0; m0 < r.pairs; m0 += kPhaseBlock) {
        const uint32_t len = std::min(kPhaseBlock, r.pairs - m0);
        const double* pa = r.weightSum.data() + m0;
        const double* da = r.weightDiff.data() + m0;
        const double* ye = r.dataSum.data() + m0;
        const double* yo = r.dataDiff.data() + m0;
        for (int p = 0; p < count; ++p) {
            // The phase of each pair from the block's start and the table, inline; two pairs per
            // step, one in each half of a register.
            const PhaseTable& table = tables[p];
            double cb = 0.0;
            double sb = 0.0;
            CosSinOfCycles((m0 + r.tau0) * table.cyclesPerStep, cb, sb);
            const DoublePair cbv = BothOf(cb);
            const DoublePair sbv = BothOf(sb);
            struct PairSums {
                DoublePair ac{}, acc{}, as{}, acs{}, yc{}, ys{};
            };
            PairSums lane;
            auto add = [&](PairSums& t, uint32_t k) {
                const DoublePair tc = LoadPair(table.c + k);
                const DoublePair ts = LoadPair(table.s + k);
                const DoublePair c = cbv * tc - sbv * ts;
                const DoublePair s = sbv * tc + cbv * ts;
                const DoublePair t1 = LoadPair(pa + k) * c;
                const DoublePair t2 = LoadPair(da + k) * s;
                t.ac += t1;
                t.acc += t1 * c;
                t.as += t2;
                t.acs += t2 * c;
                t.yc += LoadPair(ye + k) * c;
                t.ys += LoadPair(yo + k) * s;
            };
            uint32_t j = 0;
            for (; j + 1 < len; j += 2) add(lane, j);
            Sums& t = sums[p];
            for (; j < len; ++j) {
                const double c = cb * table.c[j] - sb * table.s[j];
                const double s = sb * table.c[j] + cb * table.s[j];
                const double t1 = pa[j] * c;
                const double t2 = da[j] * s;
                t.ac += t1;
                t.acc += t1 * c;
                t.as += t2;
                t.acs += t2 * c;
                t.yc += ye[j] * c;
                t.ys += yo[j] * s;
            }
            t.ac += SumOf(lane.ac);
            t.acc += SumOf(lane.acc);
            t.as += SumOf(lane.as);
            t.acs += SumOf(lane.acs);
            t.yc += SumOf(lane.yc);
            t.ys += SumOf(lane.ys);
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

// Abscissa of the vertex of the parabola through three points; false when they do not form a
// peak (not concave, or degenerate).
bool ParabolaVertex(const double x[3], const double y[3], double& vertex) {
    const double d0 = x[1] - x[0];
    const double d2 = x[1] - x[2];
    const double e0 = y[1] - y[0];
    const double e2 = y[1] - y[2];
    const double denominator = d0 * e2 - d2 * e0;
    // Concave with the middle point highest: both differences positive.
    if (!(e0 >= 0.0 && e2 >= 0.0) || !(denominator != 0.0) || !std::isfinite(denominator)) return false;
    vertex = x[1] - 0.5 * (d0 * d0 * e2 - d2 * d2 * e0) / denominator;
    return std::isfinite(vertex) && vertex >= x[0] && vertex <= x[2];
}

}  // namespace

double RefineFrequency(const double* x, const double* w, uint32_t n, double start) {
    RefinementScratch scratch;
    return RefineFrequency(x, w, n, start, scratch);
}

double RefineFrequency(const double* x, const double* w, uint32_t n, double start, RefinementScratch& scratch) {
    if (n == 0) return 0.0;
    FoldedRecord record(scratch);
    Fold(x, w, n, record);
    const double span = 2.0 / n;
    const double lowest = std::max(0.0, start - span);
    double lo = lowest;
    double hi = start + span;
    if (hi >= 0.5) hi = 0.5;
    const double highest = hi;

    int best = -1;
    double g[kGrid] = {};
    double score[kGrid] = {};
    int round = 0;
    double step = 0.0;
    // Grid rounds until the step is finer than stepBins; each round keeps the neighbours of its
    // best point as the next interval.
    auto runRounds = [&](double stepBins) {
        for (; round < kRounds; ++round) {
            double previousG[kGrid];
            double previousScore[kGrid];
            std::copy(g, g + kGrid, previousG);
            std::copy(score, score + kGrid, previousScore);
            for (int j = 0; j < kGrid - 1; ++j) g[j] = lo + j * (hi - lo) / kGrid;
            g[kGrid - 1] = hi;
            // The new interval's ends (and often its middle) are points of the last round: their
            // scores are known.
            double wanted[kGrid];
            int slot[kGrid];
            int count = 0;
            for (int j = 0; j < kGrid; ++j) {
                int known = -1;
                for (int i = 0; round > 0 && i < kGrid && known < 0; ++i) {
                    if (previousG[i] == g[j] && previousScore[i] == previousScore[i]) known = i;
                }
                if (known >= 0) {
                    score[j] = previousScore[known];
                } else {
                    slot[count] = j;
                    wanted[count++] = g[j];
                }
            }
            double fresh[kGrid];
            Scores(record, wanted, count, fresh);
            for (int k = 0; k < count; ++k) score[slot[k]] = fresh[k];
            double bestScore = -1.0;
            for (int j = 0; j < kGrid; ++j) {
                if (g[j] == 0.0) score[j] = std::numeric_limits<double>::quiet_NaN();  // never taken
                if (score[j] > bestScore) {
                    bestScore = score[j];
                    best = j;
                }
            }
            step = (hi - lo) / kGrid;
            if (step * n < stepBins) {
                ++round;
                return;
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
        }
    };
    // Parabolic steps from the grid's best point: the first through it and its neighbours, each
    // further one through points around the last vertex at a sixteenth of the last spacing.
    // False when the grid's point has to stand (at an end of the grid, not a peak); when strict,
    // also when the steps could not reach their finest spacing (the points would leave the
    // searched range, or a step found no better point), so that the grid goes on instead.
    auto polish = [&](bool strict, double& found) {
        if (best < 1 || best > kGrid - 2 || !(score[best] == score[best])) return false;
        const double coarse[3] = {g[best - 1], g[best], g[best + 1]};
        const double coarseScore[3] = {score[best - 1], score[best], score[best + 1]};
        double centre = 0.0;
        if (!ParabolaVertex(coarse, coarseScore, centre)) return false;
        double h = step * kFineStepShare;
        double bestPoint = g[best];
        double bestScore = score[best];
        bool centreKnown = false;
        double centreScore = 0.0;
        bool finest = false;
        for (;;) {
            double fine[3] = {centre - h, centre, centre + h};
            if (!(fine[0] > 0.0) || fine[0] < lowest || fine[2] > highest) break;
            double fineScore[3];
            if (centreKnown) {
                const double ends[2] = {fine[0], fine[2]};
                double endScore[2];
                Scores(record, ends, 2, endScore);
                fineScore[0] = endScore[0];
                fineScore[1] = centreScore;
                fineScore[2] = endScore[1];
            } else {
                Scores(record, fine, 3, fineScore);
                if (fineScore[1] >= bestScore) {
                    bestPoint = centre;
                    bestScore = fineScore[1];
                }
            }
            double vertex = 0.0;
            if (!ParabolaVertex(fine, fineScore, vertex)) break;
            double check = 0.0;
            Scores(record, &vertex, 1, &check);
            if (!(check >= bestScore)) {
                // A later step that finds no better point: the best one already lies at the peak
                // within the scores' rounding, done. The first step finding none: the score is
                // not close enough to a parabola here, the grid goes on.
                finest = centreKnown;
                break;
            }
            bestPoint = vertex;
            bestScore = check;
            if (h * n < kFinestStepBins) {
                finest = true;
                break;
            }
            centre = vertex;
            centreScore = check;
            centreKnown = true;
            h *= kFineStepShare;
        }
        if (strict && !finest) return false;
        found = bestPoint;
        return true;
    };

    double found = 0.0;
    runRounds(kCoarseGridStepBins);
    if (polish(true, found)) return found;
    // Near an end of the searched range, or where the score is far from a parabola, the grid
    // goes on to its fine step first.
    runRounds(kGridStepBins);
    if (best < 0) return 0.0;
    return polish(false, found) ? found : g[best];
}

}  // namespace qvtr
