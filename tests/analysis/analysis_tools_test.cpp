// The shared tools of the spectral analysers: windows, Bessel I0, fixed point, fits, refinement,
// bin rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

#include "dal/analysis/bessel_i0.h"
#include "dal/analysis/fast_log10.h"
#include "dal/analysis/fft_window.h"
#include "dal/analysis/fixed_point.h"
#include "dal/analysis/frequency_refinement.h"
#include "dal/analysis/gram_solver.h"
#include "dal/analysis/real_transform.h"
#include "dal/analysis/sine_fit.h"
#include "dal/analysis/spectrum_rules.h"
#include "signal_support.h"

namespace qvtr {
namespace {

// Checks the spectral analysers' shared numeric tools against answers worked out independently.
// Windows are checked against their formulas, BesselI0 against a power series, fixed point against
// std::round, FastLog10 against std::log10 and RealTransform against a direct DFT. The sine fits,
// Gram solver, frequency refinement and bin rules are checked on signals whose answer is known.
// Window wraps MakeWindow, which fills a caller-owned array, into a vector so whole windows
// compare with ==. Most tests build records with test::SynthesiseRecord and weight them with
// Blackman or Hann windows before fitting or transforming.
std::vector<double> Window(int32_t kind, uint32_t n) {
    std::vector<double> w(n);
    MakeWindow(kind, w.data(), n);
    return w;
}

TEST(FftWindow, DegenerateLengthsAndUnknownKind) {
    // Each of the kinds 0..4 must give the single sample 1.0 for n = 1, and n = 0 must write
    // nothing, which the sentinel outside any array detects.
    for (int32_t kind = 0; kind <= 4; ++kind) {
        EXPECT_EQ(Window(kind, 1), std::vector<double>{1.0}) << kind;
        double sentinel = -7.0;
        MakeWindow(kind, &sentinel, 0);
        EXPECT_EQ(sentinel, -7.0) << kind;
    }
    // Kinds outside 0..4, above or below, come out identical to Blackman.
    EXPECT_EQ(Window(9, 64), Window(fwBlackman, 64));
    EXPECT_EQ(Window(-1, 64), Window(fwBlackman, 64));
}

TEST(FftWindow, KnownValuesAndSymmetry) {
    // Hann over 5 points is 0.5 - 0.5cos(2πi/4): i = 1 gives 0.5, i = 2 gives 1.0, and both ends
    // are 0.
    const std::vector<double> hann = Window(fwHann, 5);
    const double expectHann[5] = {0.0, 0.5, 1.0, 0.5, 0.0};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(hann[i], expectHann[i], 1e-15);
    const std::vector<double> hamming = Window(fwHamming, 3);
    // Hamming's edge is 0.54 - 0.46 = 0.08 with centre 1.0; Blackman's edge is 0 with centre 1.
    EXPECT_NEAR(hamming[0], 0.08, 1e-15);
    EXPECT_NEAR(hamming[1], 1.0, 1e-15);
    const std::vector<double> blackman = Window(fwBlackman, 3);
    EXPECT_NEAR(blackman[0], 0.0, 1e-15);
    EXPECT_NEAR(blackman[1], 1.0, 1e-15);

    const std::vector<double> kaiser = Window(fwKaiser, 5);
    // The Kaiser centre is exactly 1, and its edge is 1 / 1.06348337074132, the same constant
    // BesselI0(0.5) is checked against below.
    EXPECT_EQ(kaiser[2], 1.0);
    EXPECT_NEAR(kaiser[0], 1.0 / 1.06348337074132, 1e-14);
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(kaiser[i], kaiser[4 - i]);

    for (int32_t kind = 0; kind <= 4; ++kind) {
        // An odd length has a true middle sample and an even one does not, so symmetry is checked
        // under both index layouts.
        for (uint32_t n : {64u, 65u}) {
            const std::vector<double> w = Window(kind, n);
            for (uint32_t i = 0; i < n; ++i) EXPECT_NEAR(w[i], w[n - 1 - i], 1e-15) << kind << " " << n;
        }
    }
}

// Power series sum (x^2/4)^k / (k!)^2, converging for every x used here.
double SeriesI0(double x) {
    double term = 1.0;
    double sum = 1.0;
    for (int k = 1; k < 200; ++k) {
        term *= (x * x / 4.0) / (static_cast<double>(k) * k);
        sum += term;
        // The loop stops once a term adds less than 1e-18 of the sum, below double resolution; 200
        // terms is only a cap.
        if (term < sum * 1e-18) break;
    }
    return sum;
}

TEST(BesselI0, MatchesSeriesOnBothBranches) {
    EXPECT_EQ(BesselI0(0.0), 1.0);
    EXPECT_NEAR(BesselI0(0.5), 1.06348337074132, 5e-15);
    // 7.9, 8.0 and 8.1 sit tightly around 8 so both sides of it are covered at a relative error of
    // 1e-14; I0 is even, so -x must give bit-identical results.
    for (double x : {0.1, 0.5, 1.0, 3.0, 7.9, 8.0, 8.1, 12.0, 30.0}) {
        EXPECT_NEAR(BesselI0(x) / SeriesI0(x), 1.0, 1e-14) << x;
        EXPECT_EQ(BesselI0(-x), BesselI0(x)) << x;
    }
}

TEST(FixedPoint, RoundsHalfAwayAndMarksWhatDoesNotFit) {
    struct Case {
        double value;
        int32_t fixed;
    };
    // Values are scaled by 100000 and rounded half away from zero: 12.3456789 → 1234567.89 →
    // 1234568, and ±0.000005 → about ±0.5 → ±1. 21474.83647 lands on INT32_MAX. 21474.84
    // (2147484000), -1e9, NaN and infinity do not fit and come back as INT32_MIN.
    const Case cases[] = {
        {12.3456789, 1234568},
        {-12.3456789, -1234568},
        {0.000005, 1},
        {-0.000005, -1},
        {0.0, 0},
        {21474.83647, 2147483647},
        {21474.84, INT32_MIN},
        {-1e9, INT32_MIN},
        {std::numeric_limits<double>::quiet_NaN(), INT32_MIN},
        {std::numeric_limits<double>::infinity(), INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(ToFixedPoint(c.value), c.fixed) << c.value;

    // Both parts keep the sign: -3.25 splits into -3 and -25000, the fraction being 0.25 in the
    // same 100000 scale.
    const FixedPointOffset negative = SplitOffset(-3.25);
    EXPECT_EQ(negative.integerPart, -3);
    EXPECT_EQ(negative.fraction, -25000);
    const FixedPointOffset positive = SplitOffset(2047.5);
    EXPECT_EQ(positive.integerPart, 2047);
    EXPECT_EQ(positive.fraction, 50000);
}

TEST(FixedPoint, AgreesWithLibraryRoundingOnHalvesAndNeighbours) {
    // Values whose scaled form lies on a half or one step beside it, across the whole range.
    for (const double scaled : {0.5, 1.5, 2.5, 1234567.5, 2147483646.5, 2147483647.4999998, 0.49999999999999994}) {
        // Each scaled value is tried as itself, one double toward zero and one away, with both
        // signs.
        for (const double v : {scaled, std::nextafter(scaled, 0.0), std::nextafter(scaled, 1e300)}) {
            for (const double sign : {1.0, -1.0}) {
                const double value = sign * v / RealOutputValuesMultiplier;
                // The expectation is std::round of the same product ToFixedPoint is given, and
                // anything outside int32 is expected as INT32_MIN.
                const double rounded = std::round(value * RealOutputValuesMultiplier);
                const int32_t expected =
                    rounded >= INT32_MIN && rounded <= INT32_MAX ? static_cast<int32_t>(rounded) : INT32_MIN;
                EXPECT_EQ(ToFixedPoint(value), expected) << value;
            }
        }
    }
}

TEST(FastLog10, MatchesTheLibraryAcrossTheRange) {
    double worst = 0.0;
    // Steps of 1.37 from 1e-20 to 1e300 give about 2340 points. Each also tries x times roughly
    // 1/√2 and √2, and the double just below x.
    for (double x = 1e-20; x < 1e300; x *= 1.37) {
        for (const double v : {x, x * 0.70710678, x * 1.41421357, std::nextafter(x, 0.0)}) {
            // Dividing by max(1, |log10 v|) makes the error absolute near v = 1 and relative
            // elsewhere.
            worst = std::max(worst, std::abs(FastLog10(v) - std::log10(v)) / std::max(1.0, std::abs(std::log10(v))));
        }
    }
    EXPECT_LT(worst, 4e-16);
    // Edge inputs follow std::log10: 1 gives exactly 0, 0 gives -infinity, negatives and NaN give
    // NaN, +infinity stays infinite, and denorm_min checks the subnormal range.
    EXPECT_EQ(FastLog10(1.0), 0.0);
    EXPECT_EQ(FastLog10(0.0), -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(FastLog10(-1.0)));
    EXPECT_TRUE(std::isnan(FastLog10(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(FastLog10(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
    EXPECT_NEAR(FastLog10(std::numeric_limits<double>::denorm_min()), -323.3062153431158, 1e-12);
}

TEST(GramSolver, LeavesOutADependentColumn) {
    // Columns 1 and 2 equal: the fit uses column 1 alone and stays finite.
    const double g[3][3] = {{4.0, 0.0, 0.0}, {2.0, 3.0, 0.0}, {2.0, 3.0, 3.0}};
    // Only the lower triangle is filled; mirrored, rows 1 and 2 are equal. The first two columns
    // give 4a + 2b = 4 and 2a + 3b = 5, so a = 0.25, b = 1.5, and energy = 4·0.25 + 5·1.5 = 8.5.
    const double b[3] = {4.0, 5.0, 5.0};
    const GramSolution s = SolveGram(3, g, b);
    EXPECT_EQ(s.coef[2], 0.0);
    // Normal equations of the first two columns.
    EXPECT_NEAR(4.0 * s.coef[0] + 2.0 * s.coef[1], 4.0, 1e-12);
    EXPECT_NEAR(2.0 * s.coef[0] + 3.0 * s.coef[1], 5.0, 1e-12);
    EXPECT_NEAR(s.energy, b[0] * s.coef[0] + b[1] * s.coef[1], 1e-12);
}

TEST(SineFit, RecoversAToneAtAnyFrequencyAndItsAliases) {
    const uint32_t n = 1000;
    const double fs = 1000.0;
    const std::vector<double> w = Window(fwBlackman, n);
    // One tone at 123.456 with amplitude 700 and no offset or noise; a fit at the exact frequency
    // must leave residuals below 1e-9 everywhere.
    const std::vector<double> x = test::SynthesiseRecord(n, fs, {{123.456, 700.0, 0.3}}, 0.0, 0.0);
    std::vector<double> fit(n), residual(n), fitAlias(n), residualAlias(n);
    FitSineAtFrequency(x.data(), w.data(), n, 123.456, fs, fit.data(), residual.data());
    // 1123.456 kHz and -123.456 kHz span the same sampled signals.
    FitSineAtFrequency(x.data(), w.data(), n, -123.456, fs, fitAlias.data(), residualAlias.data());
    for (uint32_t i = 0; i < n; ++i) {
        EXPECT_NEAR(residual[i], 0.0, 1e-9);
        // sin(-ωt) = -sin(ωt) and cos is even, so the basis at -f spans the same signals and the
        // fitted curves must match point for point.
        EXPECT_NEAR(fitAlias[i], fit[i], 1e-9);
    }
}

TEST(SineFit, DegenerateBasisFitsTheCosineAlone) {
    const uint32_t n = 256;
    const std::vector<double> w = Window(fwHann, n);
    std::vector<double> fit(n), residual(n);

    // At 0 the sine column vanishes: a constant is taken up by the cosine term, no division by 0.
    const std::vector<double> flat(n, 5.0);
    FitSineAtFrequency(flat.data(), w.data(), n, 0.0, 1000.0, fit.data(), residual.data());
    for (uint32_t i = 0; i < n; ++i) {
        ASSERT_TRUE(std::isfinite(fit[i]));
        // Hann weights are zero at both ends, yet every sample, the ends included, must be fitted
        // as 5.
        EXPECT_NEAR(fit[i], 5.0, 1e-12);
    }

    // At fs/2 the samples of the sine are all 0 (up to rounding): the cosine term is fitted alone.
    std::vector<double> nyquist(n);
    // Alternating ±3 is 3·cos(πi), a pure fs/2 cosine, so nothing may be left in the residual.
    for (uint32_t i = 0; i < n; ++i) nyquist[i] = (i % 2 == 0 ? 3.0 : -3.0);
    FitSineAtFrequency(nyquist.data(), w.data(), n, 500.0, 1000.0, fit.data(), residual.data());
    for (uint32_t i = 0; i < n; ++i) EXPECT_NEAR(residual[i], 0.0, 1e-9);
}

TEST(SineFit, ConstantIsKeptApartFromTheTone) {
    // 10.3 periods: the plain mean carries a share of the tone; the fitted constant does not.
    const uint32_t n = 1000;
    const double fs = 1000.0;
    const double offset = 2048.75;
    const std::vector<double> w = Window(fwBlackman, n);
    const std::vector<double> x = test::SynthesiseRecord(n, fs, {{10.3, 1500.0, 0.0}}, offset, 0.0);
    std::vector<double> fit(n), residual(n);
    // The returned value is the fitted constant, which must reach the true offset 2048.75 within
    // 1e-8.
    const double c = FitToneWithOffset(x.data(), w.data(), n, 10.3, fs, fit.data(), residual.data());
    EXPECT_NEAR(c, offset, 1e-8);
    double mean = 0.0;
    // The 0.3 of a period left over after 10 whole ones pulls the plain mean more than 1 away at
    // amplitude 1500.
    for (const double v : x) mean += v / n;
    EXPECT_GT(std::abs(mean - offset), 1.0);
    const std::vector<double> tone = test::SynthesiseRecord(n, fs, {{10.3, 1500.0, 0.0}}, 0.0, 0.0);
    // With the constant taken out, fit holds only the tone, compared with the same tone
    // synthesised without offset.
    for (uint32_t i = 0; i < n; ++i) {
        EXPECT_NEAR(fit[i], tone[i], 1e-7);
        EXPECT_NEAR(residual[i], 0.0, 1e-7);
    }
}

TEST(RefineFrequency, FindsTheToneAndNeverTakesZero) {
    const uint32_t n = 128;
    const std::vector<double> w = Window(fwBlackman, n);
    // With fs = 1, frequencies are in cycles per sample: 0.1 is 12.8 bins of 128, and the search
    // starts at bin 13.
    const std::vector<double> x = test::SynthesiseRecord(n, 1.0, {{0.1, 1000.0, 0.0}}, 2048.0, 0.0);
    EXPECT_NEAR(RefineFrequency(x.data(), w.data(), n, 13.0 / n), 0.1, 1e-8);

    // A start below 2/n puts the grid's first point at 0, which the offset would otherwise win.
    const std::vector<double> low = test::SynthesiseRecord(n, 1.0, {{0.018, 1000.0, 0.0}}, 2048.0, 0.0);
    const double f = RefineFrequency(low.data(), w.data(), n, 1.0 / n);
    EXPECT_GT(f, 0.0);
    EXPECT_NEAR(f, 0.018, 1e-6);
}

TEST(RefineFrequency, ResolvesANonCoherentToneInNoiseFinely) {
    const uint32_t n = 16384;
    const double truth = 1234.37 / n;
    const std::vector<double> w = Window(fwBlackman, n);
    const std::vector<double> x = test::SynthesiseRecord(n, 1.0, {{truth, 30000.0, 1.0}}, 0.0, 1.0);
    // Truth is 1234.37 bins and the search starts at bin 1234; amplitude 30000 in noise must give
    // the frequency to within 1e-5 of a bin.
    const double f = RefineFrequency(x.data(), w.data(), n, 1234.0 / n);
    EXPECT_NEAR(f * n, truth * n, 1e-5);  // in bins
}

TEST(RealTransform, MatchesADirectTransform) {
    // Lengths 1, 2, odd 7 and 97, and 1000 cover sizes that are not powers of two. The input and
    // weights have no period, so no bin is trivially zero.
    for (uint32_t n : {1u, 2u, 7u, 16u, 97u, 1000u}) {
        std::vector<double> v(n);
        std::vector<double> w(n);
        for (uint32_t i = 0; i < n; ++i) {
            v[i] = std::sin(0.37 * i * i + 1.0) * 100.0;
            w[i] = 0.5 + 0.25 * std::cos(0.1 * i);
        }
        RealTransform transform(n);
        const Spectrum s = transform.Forward(v.data(), w.data());
        // n/2 + 1 bins run from DC up to n/2, which for odd n is (n - 1)/2.
        ASSERT_EQ(s.size(), n / 2 + 1);
        for (uint32_t k = 0; k <= n / 2; ++k) {
            std::complex<double> direct;
            for (uint32_t i = 0; i < n; ++i) {
                direct += w[i] * v[i] * std::polar(1.0, -2.0 * std::numbers::pi * k * i / n);
            }
            // The tolerance grows with n because rounding in the direct sum grows with its number
            // of terms.
            EXPECT_NEAR(s[k].real(), direct.real(), 1e-9 * n) << n << " bin " << k;
            EXPECT_NEAR(s[k].imag(), direct.imag(), 1e-9 * n) << n << " bin " << k;
        }
    }
}

TEST(SpectrumRules, LeakageBinsStayInsideTheHalfSpectrum) {
    // 2.0 / (1000 / 16384) = 32.768 bins, rounded up to 33. A huge width is clamped to the half
    // spectrum, 8192, and a negative or NaN width or a negative rate gives 0.
    EXPECT_EQ(LeakageBins(16384, 1000.0, 2.0), 33);  // ceil(32.768)
    EXPECT_EQ(LeakageBins(16384, 1000.0, 1e9), 8192);
    EXPECT_EQ(LeakageBins(16384, 1000.0, -5.0), 0);
    EXPECT_EQ(LeakageBins(16384, 1000.0, std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(LeakageBins(16384, -1000.0, 2.0), 0);
}

TEST(SpectrumRules, ToneSearchAndZone) {
    const std::vector<double> m = {9.0, 1.0, 4.0, 3.0, 4.0, 2.0};
    // Between 1 and 5 the value 4 ties at indices 2 and 4, and the lower index wins. A start past
    // the end gives 0, and an end of 99 beyond the six values still returns 4.
    EXPECT_EQ(CoarseToneSearch(m, 1, 5), 2);  // the first of equal largest
    EXPECT_EQ(CoarseToneSearch(m, 3, 2), 0);
    EXPECT_EQ(CoarseToneSearch(m, 4, 99), 4);

    std::vector<double> tone(8193, 0.0);
    tone[100] = 1.0;
    // 8193 bins are the half spectrum of 16384. A single peak at 100 with widths 3 and 5 gives the
    // zone 96..106, and stop is 8191, just below the last bin 8192.
    const ToneZone z = FindToneZone(tone, 16384, 3, 5);
    EXPECT_EQ(z.peak, 100);
    EXPECT_EQ(z.lowEnd, 96);
    EXPECT_EQ(z.highStart, 106);
    EXPECT_EQ(z.stop, 8191);
    // A zone that would reach into the DC bins starts after them.
    tone[100] = 0.0;
    tone[4] = 1.0;
    EXPECT_EQ(FindToneZone(tone, 16384, 3, 5).lowEnd, 5);
}

TEST(SpectrumRules, OneSidedPowerIsExactAtDcAndNyquist) {
    const uint32_t n = 512;
    const std::vector<double> w = Window(fwBlackman, n);
    double sw2 = 0.0;
    for (double v : w) sw2 += v * v;
    RealTransform transform(n);
    // Weighted power sum w^2 x^2 / sw2 is what the spectrum must give back.
    auto weighted = [&](const std::vector<double>& x) {
        double s = 0.0;
        for (uint32_t i = 0; i < n; ++i) s += w[i] * w[i] * x[i] * x[i];
        return s / sw2;
    };
    // DC and Nyquist have no mirror bin in a one-sided spectrum, so they must not be doubled like
    // the rest. A tone at 0.7 bin leaks across DC and bin 1, mixing both cases.
    std::vector<double> dc(n, 3.0), nyquist(n), nearDc(n);
    for (uint32_t i = 0; i < n; ++i) nyquist[i] = (i % 2 == 0 ? 2.0 : -2.0);
    nearDc = test::SynthesiseRecord(n, 1.0, {{0.7 / n, 10.0, 0.4}}, 0.0, 0.0);
    for (const auto* x : {&dc, &nyquist, &nearDc}) {
        // By Parseval, the one-sided power must equal the time-domain weighted sum within a
        // relative 1e-9.
        EXPECT_NEAR(OneSidedPower(transform.Power(x->data(), w.data(), sw2), n), weighted(*x), 1e-9 * weighted(*x));
    }
}

}  // namespace
}  // namespace qvtr
