/*
 * Single-tone analyser. It finds the strongest tone in the decoded codes and fits it together with
 * its DC constant. It then fits and removes harmonics 2 to 7 from the residual, and derives SINAD,
 * SNR, SFDR, THD, ENOB, signal level, noise floor and three PSD curves. Compute runs under the
 * base engine's lock and starts with Resize, which zeroes the double results and the metric block.
 * Only after every value is checked as representable does StoreFixedPointResults convert them to
 * the fixed-point copies that the getters read. The published PSD arrays keep their old values
 * until such a successful store.
 */
#include "dal/analysis/fft_single_tone.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <limits>

#include "dal/analysis/fft_window.h"
#include "dal/analysis/fixed_point.h"
#include "dal/analysis/frequency_refinement.h"
#include "dal/analysis/real_transform.h"
#include "dal/analysis/sine_fit.h"
#include "dal/analysis/spectrum_rules.h"
#include "dal/analysis/tone_spectrum.h"
#include "dal/core/status/api_error_code.h"

namespace qvtr {
namespace {

// Starting value for the running maxima, so a range with no bins leaves the maximum at the lowest
// finite double rather than at infinity.
constexpr double kLowestFinite = -std::numeric_limits<double>::max();

// An alias of order x fundamental at or below fs/2 for even orders, or one whose sine and cosine
// span the same sampled signals for odd orders.
double HarmonicFitFrequency(int order, double fund, double fs) {
    // Example: order 2 of 200 kHz at 1000 ksps is 400 kHz, which is at or below fs/2 and is
    // returned as it is.
    const double f = order * fund;
    if (f <= fs / 2.0) return f;
    // Example: order 2 of 300 kHz at 1000 ksps is nominally 600 kHz. This line returns 1000 - 600
    // = 400 kHz, the alias of 600 below fs/2.
    if (order % 2 == 0) return order * fs / 2.0 - order * fund;
    return order * fund - (order - 1) * fs / 2.0;
}

}  // namespace

FFT_SingleTone::FFT_SingleTone(DeviceManager& catalogue) : FFT(catalogue) {
    // The harmonic arrays have one entry per order and never change size. Resize only zeroes them.
    harmFreq_.assign(kHarmonicCount, 0.0);
    harmTone_.assign(kHarmonicCount, 0.0);
    hdn_.assign(kHarmonicCount, 0.0);
    fixedHdn_.assign(kHarmonicCount, 0);
    fixedHarmFreq_.assign(kHarmonicCount, 0);
    fixedHarmTone_.assign(kHarmonicCount, 0);
    snapMetrics_.assign(kFftMetricCount, 0);
    // Sizes the results for 2048 samples, so the arrays published before the first computation
    // have 1024 entries.
    Resize(2048);
}

void FFT_SingleTone::Resize(uint32_t n) {
    sinad_ = snr_ = sfdr_ = thd_ = signal_ = fundamental_ = offset_ = noiseFloor_ = enob_ = 0.0;
    const size_t half = n / 2;
    inputPsd_.assign(half, 0.0);
    signalPsd_.assign(half, 0.0);
    noisePsd_.assign(half, 0.0);
    ResizeAxis(n);
    std::fill(harmFreq_.begin(), harmFreq_.end(), 0.0);
    std::fill(harmTone_.begin(), harmTone_.end(), 0.0);
    std::fill(hdn_.begin(), hdn_.end(), 0.0);
    // The metric block is zeroed here, so after a failed Compute the scalar getters read 0 rather
    // than the previous results.
    fixed_.fill(0);
    metrics_.assign(kFftMetricCount, 0);
    // The published PSD arrays take the new length but keep existing values. They are only
    // rewritten by StoreFixedPointResults.
    ResizeKeeping(fixedInputPsd_, half);
    ResizeKeeping(fixedSignalPsd_, half);
    ResizeKeeping(fixedNoisePsd_, half);
}

void FFT_SingleTone::StoreFixedPointResults(uint32_t n) {
    // The offset is published as two int32 values, integer part and fraction, in two adjacent
    // slots of the block.
    const FixedPointOffset offset = SplitOffset(offset_);
    fixed_[kFftSinad] = ToFixedPoint(sinad_);
    fixed_[kFftSnr] = ToFixedPoint(snr_);
    fixed_[kFftSfdr] = ToFixedPoint(sfdr_);
    fixed_[kFftThd] = ToFixedPoint(thd_);
    fixed_[kFftSignal] = ToFixedPoint(signal_);
    fixed_[kFftFundamental] = ToFixedPoint(fundamental_);
    fixed_[kFftOffsetInteger] = offset.integerPart;
    fixed_[kFftOffsetFraction] = offset.fraction;
    fixed_[kFftNoiseFloor] = ToFixedPoint(noiseFloor_);
    fixed_[kFftEnob] = ToFixedPoint(enob_);
    // metrics_ is the copy of the block that GetMetrics snapshots.
    metrics_.assign(fixed_.begin(), fixed_.end());
    const size_t half = n / 2;
    ToFixedPointArray(inputPsd_, fixedInputPsd_, half);
    ToFixedPointArray(signalPsd_, fixedSignalPsd_, half);
    ToFixedPointArray(noisePsd_, fixedNoisePsd_, half);
    StoreFixedPointAxis(n);
    ToFixedPointArray(hdn_, fixedHdn_, kHarmonicCount);
    ToFixedPointArray(harmFreq_, fixedHarmFreq_, kHarmonicCount);
    ToFixedPointArray(harmTone_, fixedHarmTone_, kHarmonicCount);
}

int32_t FFT_SingleTone::CheckSignalQuality() {
    // A floor below -200 dB is reported first. Otherwise the tone must stand 30 dB above the
    // floor: a signal of -1 with a floor of -25 gives 24 and the warning.
    if (noiseFloor_ < -200.0) return API_WARN_NOISE_FLOOR_LOW;
    if (signal_ - noiseFloor_ < 30.0) return API_WARN_FFT_UNDETECTABLE;
    return API_OK;
}

int32_t FFT_SingleTone::Compute(const int32_t* codes, uint32_t n) {
    Resize(n);
    const double fs = sampleRate_;
    // Resize runs before this check, so even a rejected input clears the previous results.
    if (n == 0 || !(fs > 0.0) || !std::isfinite(fs)) return API_ERR_ALGORITHM;

    SpectralWorkspace& ws = work_;
    ws.Prepare(n);
    ws.UseWindow(window_, n);
    const std::vector<double>& w = ws.window;
    // Leakage widths in kHz are turned into bin counts for this record length and rate.
    const int64_t dcBins = LeakageBins(n, fs, dcLeakage_);
    const int64_t leakBins = LeakageBins(n, fs, spectralLeakage_);
    const double sw2 = ws.windowSquares;
    std::vector<double>& x = ws.x;
    // The integer codes are copied into the workspace as doubles.
    std::copy(codes, codes + n, x.begin());
    RealTransform& transform = ws.transform;

    // Coarse bin on the plain transform of the codes, then the refined fundamental.
    transform.Forward(x.data(), nullptr, ws.input);
    // The sizes come from the transform's output, not from n.
    ws.magnitude.resize(ws.input.size());
    // Squared: the search needs only the order of the magnitudes.
    for (size_t k = 0; k < ws.input.size(); ++k) ws.magnitude[k] = std::norm(ws.input[k]);
    // The search starts two bins past the DC leakage region. Its upper limit is (n-1)/2, which is
    // 1023 for n = 2048.
    const int64_t coarse = CoarseToneSearch(ws.magnitude, dcBins + 2, (static_cast<int64_t>(n) - 1) / 2);
    // RefineFrequency returns cycles per sample, which is multiplied by fs to give kHz. For
    // example, a coarse bin of 100 of 2048 at 1000 ksps is about 48.83 kHz before refinement.
    const double fund = RefineFrequency(x.data(), w.data(), n, static_cast<double>(coarse) / n, ws.refinement) * fs;

    // The fundamental with its constant kept apart: the tone's own fit gives the signal power,
    // the constant is the offset, and the residual carries neither.
    std::vector<double>& fit0 = ws.toneFit1;
    std::vector<double>& r = ws.residual;
    const double offset = FitToneWithOffset(x.data(), w.data(), n, fund, fs, fit0.data(), r.data());
    // The copy is taken before the harmonic loop, which fits in place into r. residualNd keeps
    // noise plus distortion, while r ends up as noise only.
    ws.residualNd = r;
    const std::vector<double>& rNd = ws.residualNd;

    // Each harmonic serves only its peak and its total power: both come from its fitted
    // coefficients where the window's transform has a closed form.
    std::vector<double>& fitU = ws.partFit;
    const bool closedForm = HasClosedFormSpectrum(window_, n);
    std::array<double, kHarmonicCount> peak{};
    std::array<double, kHarmonicCount> hPow{};
    // Orders u = 2 to 7 map to slots h = 0 to 5 of the harmonic arrays.
    for (int u = 2; u <= 7; ++u) {
        const int h = u - 2;
        const double f = HarmonicFitFrequency(u, fund, fs);
        double* fitOut = closedForm ? nullptr : fitU.data();  // the closed form needs no samples
        // Each fit subtracts its harmonic from r in place, so each later order is fitted on what
        // the earlier orders left.
        const SineFit tone = FitSineAtFrequency(r.data(), w.data(), n, f, fs, fitOut, r.data());
        if (closedForm) {
            const TonePeak p = SpectralPeakOfSine(window_, n, f / fs, tone, sw2);
            peak[h] = p.power;
            // The peak bin is converted to kHz at fs / n per bin.
            harmFreq_[h] = static_cast<double>(p.bin) * fs / n;
            hPow[h] = TotalPowerOfSine(tone, sw2);
            continue;
        }
        PowerSpectrum& harmonic = ws.partPower;
        transform.Power(fitU.data(), w.data(), sw2, harmonic);
        size_t kh = 0;
        double best = 0.0;
        // The strict comparison keeps the first of equal maxima, and an all-zero spectrum leaves
        // kh at bin 0.
        for (size_t k = 0; k < harmonic.size(); ++k) {
            if (harmonic[k] > best) {
                best = harmonic[k];
                kh = k;
            }
        }
        peak[h] = harmonic.empty() ? 0.0 : harmonic[kh];
        harmFreq_[h] = static_cast<double>(kh) * fs / n;
        hPow[h] = OneSidedPower(harmonic, n);
    }

    transform.Forward(fit0.data(), w.data(), ws.tone1);
    transform.Forward(r.data(), w.data(), ws.noise);
    transform.Forward(rNd.data(), w.data(), ws.noiseAndDistortion);
    const Spectrum& wSpec = ws.windowSpectrum;
    // The window's DC term is the divisor below, so a window summing to zero cannot be used.
    if (wSpec[0] == std::complex<double>(0.0, 0.0)) return API_ERR_ALGORITHM;
    // The windowed record is the sum of its parts (tone, residual, constant): its spectrum is the
    // sum of theirs, without a transform of its own.
    for (size_t k = 0; k < ws.input.size(); ++k) {
        ws.input[k] = ws.tone1[k] + ws.noiseAndDistortion[k] + offset * wSpec[k];
    }

    // c is the residual's DC term in units of the window's DC term. It is passed with wSpec only
    // for the noise and noise-plus-distortion spectra.
    const std::complex<double> c = ws.noiseAndDistortion[0] / wSpec[0];
    PowerOf(ws.noise, sw2, c, &wSpec, ws.noisePower);
    PowerOf(ws.noiseAndDistortion, sw2, c, &wSpec, ws.ndPower);
    PowerOf(ws.tone1, sw2, {}, nullptr, ws.tone1Power);
    PowerOf(ws.input, sw2, {}, nullptr, ws.inputPower);
    const PowerSpectrum& noiseP = ws.noisePower;
    const PowerSpectrum& ndP = ws.ndPower;
    const PowerSpectrum& fundP = ws.tone1Power;
    const PowerSpectrum& inP = ws.inputPower;

    const ToneZone zone = FindToneZone(fundP, n, dcBins, leakBins);
    const double pFund = OneSidedPower(fundP, n);

    double ndSum = 0.0;
    int64_t ndCount = 0;
    // The noise-plus-distortion mean is taken per bin over two ranges that skip the DC region and
    // the tone zone.
    SumRange(ndP, dcBins + 2, zone.lowEnd - 2, ndSum, ndCount);
    SumRange(ndP, zone.highStart + 1, zone.stop - 1, ndSum, ndCount);

    double noiseSum = 0.0;
    int64_t noiseCount = 0;
    // The noise ranges reach one bin further on each side than the distortion ranges above.
    SumRange(noiseP, dcBins + 2, zone.lowEnd - 1, noiseSum, noiseCount);
    SumRange(noiseP, zone.highStart + 1, zone.stop, noiseSum, noiseCount);
    if (noiseCount == 0 || noiseSum == 0.0) return API_ERR_ALGORITHM;
    // SNR is the fundamental's total power over the mean noise power per bin. For example, 1.0
    // over 1e-9 gives 90 dB.
    const double snr = Db10(pFund / (noiseSum / noiseCount));

    double hPowSum = 0.0;
    for (int h = 0; h < kHarmonicCount; ++h) hPowSum += hPow[h];
    if (pFund == 0.0) return API_ERR_ALGORITHM;
    const double nd = ndCount > 0 ? ndSum / ndCount : 0.0;
    if (ndCount == 0 || nd == 0.0) return API_ERR_ALGORITHM;

    // Each harmonic is expressed relative to the fundamental. For example, 1e-8 against 1.0 gives
    // -80 dB.
    for (int h = 0; h < kHarmonicCount; ++h) hdn_[h] = Db10(hPow[h] / pFund);
    const double thd = Db10(hPowSum / pFund);
    const double sinad = Db10(pFund / nd);
    // Example: a SINAD of 74 dB gives (74 - 1.76) / 6.02 = 12.0 bits.
    const double enob = (sinad - 1.76) / 6.02;

    PsdDb(fundP, n, fs, ws.psdTone1);
    PsdDb(noiseP, n, fs, ws.psdNoise);
    PsdDb(inP, n, fs, ws.psdInput);
    const std::vector<double>& fundPsd = ws.psdTone1;
    const std::vector<double>& noisePsd = ws.psdNoise;
    const std::vector<double>& inPsd = ws.psdInput;

    // a is the highest input PSD outside the DC region. d is the highest noise-plus-distortion
    // PSD, with the bins around the tone left out.
    const double a = MaxRange(inPsd, dcBins + 2, zone.stop - 1, kLowestFinite);
    double d = MaxPsdRange(ndP, n, fs, dcBins + 2, zone.lowEnd - 2, kLowestFinite);
    d = MaxPsdRange(ndP, n, fs, zone.lowEnd + 1, zone.stop - 1, d);
    double sfdr = a - d;
    // SFDR is capped by the strongest harmonic. For example, a - d = 85 with the worst harmonic at
    // -80 dB gives 80. The cap is skipped when either value is NaN.
    if (hdn_[0] != 0.0) {
        const double harmonicBound = -*std::max_element(hdn_.begin(), hdn_.end());
        if (!std::isnan(sfdr) && !std::isnan(harmonicBound)) sfdr = std::min(sfdr, harmonicBound);
    }

    const double signal = Db10(pFund / FullScalePower(bits_));
    // The shift aligns the input PSD peak with the signal level. For example, a signal of -1 and a
    // PSD peak of 40 give a shift of -41 for all three curves.
    const double shift = signal - inPsd[zone.peak];
    for (size_t k = 0; k < inputPsd_.size(); ++k) {
        inputPsd_[k] = inPsd[k] + shift;
        signalPsd_[k] = fundPsd[k] + shift;
        noisePsd_[k] = noisePsd[k] + shift;
    }
    for (int h = 0; h < kHarmonicCount; ++h) {
        // A harmonic's peak power becomes a density over fs/2 on the shifted scale. The 1e-20
        // keeps the logarithm finite for a zero peak.
        harmTone_[h] = 10.0 * std::log10(peak[h] + 1e-20) - 10.0 * std::log10(fs * 0.5) + shift;
    }

    sinad_ = sinad;
    snr_ = snr;
    sfdr_ = sfdr;
    thd_ = thd;
    signal_ = signal;
    fundamental_ = fund;
    offset_ = offset;
    // Example: a signal of -1, an SNR of 70 and n = 2048 give -1 - 70 - 30.1 = -101.1.
    noiseFloor_ = signal - snr - 10.0 * std::log10(n * 0.5);
    enob_ = enob;
    FillFrequencyAxis(n);

    // A metric that is not a real number would publish as INT32_MIN next to a success.
    if (!Publishable(offset_, {sinad_, snr_, sfdr_, thd_, signal_, fundamental_, noiseFloor_, enob_})) {
        return API_ERR_ALGORITHM;
    }
    StoreFixedPointResults(n);
    // The results are already published at this point, so a quality warning comes with valid
    // values.
    return CheckSignalQuality();
}

void FFT_SingleTone::GetOffset(int32_t& integerPart, int32_t& fraction) const {
    // Both halves are read under one hold of the lock, so they always belong to the same
    // computation.
    std::lock_guard<std::mutex> hold(lock_);
    integerPart = fixed_[kFftOffsetInteger];
    fraction = fixed_[kFftOffsetFraction];
}

FFT_SingleTone::Values FFT_SingleTone::GetValues() const {
    std::lock_guard<std::mutex> hold(lock_);
    // The harmonic vectors are returned as copies made under the lock.
    return {sinad_, snr_, sfdr_, thd_, signal_, fundamental_, offset_, noiseFloor_, enob_, harmFreq_, harmTone_, hdn_};
}

const int32_t* FFT_SingleTone::GetMetrics(int32_t& count) { return Snapshot(metrics_, snapMetrics_, count); }

// Writes only the shifted input PSD, one value per line with two decimals. RunFileTestIn calls it
// with the lock held.
void FFT_SingleTone::WriteFileTestResults(const std::filesystem::path& folder) {
    std::ofstream out(folder / "output_fft_01.txt");
    char text[64];
    for (const double v : inputPsd_) {
        std::snprintf(text, sizeof text, "%.2f\n", v);
        out << text;
    }
}

}  // namespace qvtr
