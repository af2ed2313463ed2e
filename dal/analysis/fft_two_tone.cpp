/*
 * Two-tone analyser. It finds the strongest tone, then the strongest component of what that tone
 * leaves, and fits both in rising frequency order with their constants. It then fits six
 * intermodulation products out of the residual and derives SNR per tone, SFDR, total and
 * per-product IMD, signal levels, noise floor and four PSD curves. Compute runs under the base
 * engine's lock, starts from zeroed results via Resize, and publishes fixed-point copies only
 * after every value is checked as representable. Getters read those copies under the same lock,
 * and array getters return snapshots.
 */
#include "dal/analysis/fft_two_tone.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <limits>
#include <utility>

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
// finite double.
constexpr double kLowestFinite = -std::numeric_limits<double>::max();

}  // namespace

FFT_TwoTone::FFT_TwoTone(DeviceManager& catalogue) : FFT(catalogue) {
    // The product arrays have one entry per product and keep that size. Resize only zeroes them.
    imt_.assign(kProductCount, 0.0);
    imfp_.assign(kProductCount, 0.0);
    imdn_.assign(kProductCount, 0.0);
    fixedImt_.assign(kProductCount, 0);
    fixedImfp_.assign(kProductCount, 0);
    fixedImdn_.assign(kProductCount, 0);
    snapMetrics_.assign(kFft2MetricCount, 0);
    // Gives 1024-entry published arrays before the first computation.
    Resize(2048);
}

void FFT_TwoTone::Resize(uint32_t n) {
    offset_ = noiseFloor_ = fund1_ = fund2_ = signal1_ = signal2_ = sfdr_ = timd_ = snr1_ = snr2_ = 0.0;
    const size_t half = n / 2;
    inputPsd_.assign(half, 0.0);
    signal1Psd_.assign(half, 0.0);
    signal2Psd_.assign(half, 0.0);
    noisePsd_.assign(half, 0.0);
    ResizeAxis(n);
    std::fill(imt_.begin(), imt_.end(), 0.0);
    std::fill(imfp_.begin(), imfp_.end(), 0.0);
    std::fill(imdn_.begin(), imdn_.end(), 0.0);
    fixed_.fill(0);
    // Zeroing the block here makes the scalar getters read 0 after a failed Compute. The fixed PSD
    // arrays below keep their values until the next store.
    metrics_.assign(kFft2MetricCount, 0);
    ResizeKeeping(fixedInputPsd_, half);
    ResizeKeeping(fixedSignal1Psd_, half);
    ResizeKeeping(fixedSignal2Psd_, half);
    ResizeKeeping(fixedNoisePsd_, half);
}

void FFT_TwoTone::StoreFixedPointResults(uint32_t n) {
    const FixedPointOffset offset = SplitOffset(offset_);
    // The offset is published as an integer part and a fraction in two slots.
    fixed_[kFft2OffsetInteger] = offset.integerPart;
    fixed_[kFft2OffsetFraction] = offset.fraction;
    fixed_[kFft2NoiseFloor] = ToFixedPoint(noiseFloor_);
    fixed_[kFft2Fund1] = ToFixedPoint(fund1_);
    fixed_[kFft2Fund2] = ToFixedPoint(fund2_);
    fixed_[kFft2Signal1] = ToFixedPoint(signal1_);
    fixed_[kFft2Signal2] = ToFixedPoint(signal2_);
    fixed_[kFft2Sfdr] = ToFixedPoint(sfdr_);
    fixed_[kFft2Timd] = ToFixedPoint(timd_);
    fixed_[kFft2Snr1] = ToFixedPoint(snr1_);
    fixed_[kFft2Snr2] = ToFixedPoint(snr2_);
    metrics_.assign(fixed_.begin(), fixed_.end());
    const size_t half = n / 2;
    ToFixedPointArray(inputPsd_, fixedInputPsd_, half);
    ToFixedPointArray(signal1Psd_, fixedSignal1Psd_, half);
    ToFixedPointArray(signal2Psd_, fixedSignal2Psd_, half);
    ToFixedPointArray(noisePsd_, fixedNoisePsd_, half);
    StoreFixedPointAxis(n);
    ToFixedPointArray(imt_, fixedImt_, kProductCount);
    ToFixedPointArray(imfp_, fixedImfp_, kProductCount);
    ToFixedPointArray(imdn_, fixedImdn_, kProductCount);
}

int32_t FFT_TwoTone::CheckSignalQuality() {
    if (noiseFloor_ < -200.0) return API_WARN_NOISE_FLOOR_LOW;
    // Each tone must stand 30 dB above the floor. The weaker tone alone is enough to trigger the
    // warning.
    if (signal1_ - noiseFloor_ < 30.0 || signal2_ - noiseFloor_ < 30.0) return API_WARN_FFT_UNDETECTABLE;
    return API_OK;
}

int32_t FFT_TwoTone::Compute(const int32_t* codes, uint32_t n) {
    Resize(n);
    const double fs = sampleRate_;
    // Resize has already cleared the results, so a rejected input leaves zeros.
    if (n == 0 || !(fs > 0.0) || !std::isfinite(fs)) return API_ERR_ALGORITHM;

    SpectralWorkspace& ws = work_;
    ws.Prepare(n);
    ws.UseWindow(window_, n);
    const std::vector<double>& w = ws.window;
    const int64_t dcBins = LeakageBins(n, fs, dcLeakage_);
    const int64_t leakBins = LeakageBins(n, fs, spectralLeakage_);
    const double sw2 = ws.windowSquares;
    std::vector<double>& x = ws.x;
    std::copy(codes, codes + n, x.begin());
    RealTransform& transform = ws.transform;
    // Each call reuses ws.input and ws.magnitude, so the returned reference is only valid until
    // the next call. Each result goes straight into CoarseToneSearch.
    auto magnitudes = [&](const double* v) -> const std::vector<double>& {
        transform.Forward(v, nullptr, ws.input);
        ws.magnitude.resize(ws.input.size());
        // Squared: the search needs only the order of the magnitudes.
        for (size_t k = 0; k < ws.input.size(); ++k) ws.magnitude[k] = std::norm(ws.input[k]);
        return ws.magnitude;
    };

    // Tone 1: the strongest component; tone 2: the strongest of what tone 1 leaves.
    std::vector<double>& fit1 = ws.toneFit1;
    std::vector<double>& fit2 = ws.toneFit2;
    std::vector<double>& r = ws.residual;
    // Tone 1 is searched up to bin (n-1)/2 on the codes themselves.
    const int64_t b1 = CoarseToneSearch(magnitudes(x.data()), dcBins + 2, (static_cast<int64_t>(n) - 1) / 2);
    double f1 = RefineFrequency(x.data(), w.data(), n, static_cast<double>(b1) / n, ws.refinement) * fs;
    double offset = FitToneWithOffset(x.data(), w.data(), n, f1, fs, fit1.data(), r.data());
    // Tone 2 is searched on the residual, so tone 1 and the constant no longer dominate. The upper
    // limit here is n/2.
    const int64_t b2 = CoarseToneSearch(magnitudes(r.data()), dcBins + 2, n / 2);
    double f2 = RefineFrequency(r.data(), w.data(), n, static_cast<double>(b2) / n, ws.refinement) * fs;

    // Both tones fitted again in order, each with its constant kept apart; the residual is free
    // of DC before the products are fitted. When the first tone found is the lower one its fit
    // stands as it is.
    if (f1 > f2) {
        // Example: tones found at 120 and then 100 kHz are swapped, so fund1 is 100. That tone is
        // refitted from the raw codes, which overwrites fit1 and r before tone 2 is fitted.
        std::swap(f1, f2);
        offset = FitToneWithOffset(x.data(), w.data(), n, f1, fs, fit1.data(), r.data());
    }
    // offset accumulates the constants of both fits, so the input rebuild below adds the full DC.
    offset += FitToneWithOffset(r.data(), w.data(), n, f2, fs, fit2.data(), r.data());
    // The copy keeps noise plus products, because the product loop fits in place into r.
    ws.residualNd = r;
    const std::vector<double>& rNd = ws.residualNd;

    // Example: with tones at 100 and 120 kHz, the products are 220, 20, 80, 320, 140 and 340 kHz.
    const double nominal[kProductCount] = {f1 + f2, f2 - f1, 2 * f1 - f2, 2 * f1 + f2, 2 * f2 - f1, 2 * f2 + f1};
    // Each product serves only its peak and its total power: both come from its fitted
    // coefficients where the window's transform has a closed form.
    std::vector<double>& fitP = ws.partFit;
    const bool closedForm = HasClosedFormSpectrum(window_, n);
    std::array<double, kProductCount> peak{};
    std::array<double, kProductCount> imPow{};
    for (int i = 0; i < kProductCount; ++i) {
        // A product above fs/2 is mirrored about it. For example, at 500 ksps, 320 kHz is fitted
        // at 180 kHz.
        imt_[i] = nominal[i] > fs / 2.0 ? fs - nominal[i] : nominal[i];
        double* fitOut = closedForm ? nullptr : fitP.data();  // the closed form needs no samples
        // Each fit subtracts its product from r in place, so r ends as noise only.
        const SineFit tone = FitSineAtFrequency(r.data(), w.data(), n, imt_[i], fs, fitOut, r.data());
        if (closedForm) {
            peak[i] = SpectralPeakOfSine(window_, n, imt_[i] / fs, tone, sw2).power;
            imPow[i] = TotalPowerOfSine(tone, sw2);
            continue;
        }
        PowerSpectrum& product = ws.partPower;
        transform.Power(fitP.data(), w.data(), sw2, product);
        // The peak is the largest bin of the product's own power spectrum.
        peak[i] = product.empty() ? 0.0 : *std::max_element(product.begin(), product.end());
        imPow[i] = OneSidedPower(product, n);
    }

    transform.Forward(fit1.data(), w.data(), ws.tone1);
    transform.Forward(fit2.data(), w.data(), ws.tone2);
    transform.Forward(r.data(), w.data(), ws.noise);
    transform.Forward(rNd.data(), w.data(), ws.noiseAndDistortion);
    const Spectrum& wSpec = ws.windowSpectrum;
    // The window's DC term is the divisor below, so a window summing to zero cannot be used.
    if (wSpec[0] == std::complex<double>(0.0, 0.0)) return API_ERR_ALGORITHM;
    // The windowed record is the sum of its parts (both tones, residual, constants): its spectrum
    // is the sum of theirs, without a transform of its own.
    for (size_t k = 0; k < ws.input.size(); ++k) {
        // The spectrum is rebuilt by linearity from the tone, residual and constant spectra
        // instead of transforming the whole record again.
        ws.input[k] = ws.tone1[k] + ws.tone2[k] + ws.noiseAndDistortion[k] + offset * wSpec[k];
    }

    // c is the residual's DC term relative to the window's DC term. It is passed only for the
    // noise and noise-plus-distortion spectra.
    const std::complex<double> c = ws.noiseAndDistortion[0] / wSpec[0];
    PowerOf(ws.noise, sw2, c, &wSpec, ws.noisePower);
    PowerOf(ws.noiseAndDistortion, sw2, c, &wSpec, ws.ndPower);
    PowerOf(ws.tone1, sw2, {}, nullptr, ws.tone1Power);
    PowerOf(ws.tone2, sw2, {}, nullptr, ws.tone2Power);
    PowerOf(ws.input, sw2, {}, nullptr, ws.inputPower);
    const PowerSpectrum& noiseP = ws.noisePower;
    const PowerSpectrum& ndP = ws.ndPower;
    const PowerSpectrum& s1P = ws.tone1Power;
    const PowerSpectrum& s2P = ws.tone2Power;
    const PowerSpectrum& inP = ws.inputPower;

    const ToneZone z1 = FindToneZone(s1P, n, dcBins, leakBins);
    const ToneZone z2 = FindToneZone(s2P, n, dcBins, leakBins);
    // The end of both search ranges comes from tone 1's zone.
    const int64_t stop = z1.stop;
    const double p1 = OneSidedPower(s1P, n);
    const double p2 = OneSidedPower(s2P, n);

    double noiseSum = 0.0;
    int64_t noiseCount = 0;
    // The noise is summed below tone 1, between the tones and above tone 2. This relies on tone 1
    // being the lower tone after the swap.
    SumRange(noiseP, dcBins + 2, z1.lowEnd - 2, noiseSum, noiseCount);
    SumRange(noiseP, z1.highStart + 1, z2.lowEnd - 2, noiseSum, noiseCount);
    SumRange(noiseP, z2.highStart + 1, stop - 1, noiseSum, noiseCount);
    if (noiseCount == 0 || noiseSum == 0.0) return API_ERR_ALGORITHM;
    const double noiseMean = noiseSum / noiseCount;
    // Both SNRs use the same mean noise per bin.
    const double snr1 = Db10(p1 / noiseMean);
    const double snr2 = Db10(p2 / noiseMean);

    double imPowSum = 0.0;
    for (int i = 0; i < kProductCount; ++i) imPowSum += imPow[i];
    // IMD is measured against the weaker tone. For example, with p1 = 1.0, p2 = 0.5 and a product
    // of 5e-9, the product comes to 10log10(1e-8) = -80 dB.
    const double pMin = std::min(p1, p2);
    if (pMin == 0.0) return API_ERR_ALGORITHM;
    for (int i = 0; i < kProductCount; ++i) imdn_[i] = Db10(imPow[i] / pMin);
    const double timd = Db10(imPowSum / pMin);

    PsdDb(s1P, n, fs, ws.psdTone1);
    PsdDb(s2P, n, fs, ws.psdTone2);
    PsdDb(noiseP, n, fs, ws.psdNoise);
    PsdDb(inP, n, fs, ws.psdInput);
    const std::vector<double>& s1Psd = ws.psdTone1;
    const std::vector<double>& s2Psd = ws.psdTone2;
    const std::vector<double>& noisePsd = ws.psdNoise;
    const std::vector<double>& inPsd = ws.psdInput;

    // a is the lower of the two tone PSD peaks, so SFDR refers to the weaker tone.
    const double a = std::min(MaxRange(s1Psd, dcBins + 2, stop - 1, kLowestFinite),
                              MaxRange(s2Psd, dcBins + 2, stop - 1, kLowestFinite));
    // d is the highest noise-plus-distortion PSD outside the DC region, in three ranges that skip
    // the bins around each tone.
    double d = MaxPsdRange(ndP, n, fs, dcBins + 2, z1.lowEnd - 2, kLowestFinite);
    d = MaxPsdRange(ndP, n, fs, z1.lowEnd + 1, z2.lowEnd - 2, d);
    d = MaxPsdRange(ndP, n, fs, z2.lowEnd + 1, stop - 1, d);
    // SFDR is also capped by the strongest product. For example, a - d = 85 with the worst product
    // at -78 dB gives 78.
    const double sfdr = std::min(a - d, -*std::max_element(imdn_.begin(), imdn_.end()));

    const double signal1 = Db10(p1 / FullScalePower(bits_));
    // The shift lines up tone 1's peak in the input PSD with signal1. All four curves and the
    // product peaks get the same shift.
    const double shift = signal1 - inPsd[z1.peak];
    for (size_t k = 0; k < inputPsd_.size(); ++k) {
        inputPsd_[k] = inPsd[k] + shift;
        signal1Psd_[k] = s1Psd[k] + shift;
        signal2Psd_[k] = s2Psd[k] + shift;
        noisePsd_[k] = noisePsd[k] + shift;
    }
    for (int i = 0; i < kProductCount; ++i) {
        // A product's peak power becomes a density over fs/2 on the shifted scale. The 1e-20 keeps
        // the logarithm finite for a zero peak.
        imfp_[i] = 10.0 * std::log10(peak[i] + 1e-20) - 10.0 * std::log10(fs * 0.5) + shift;
    }
    // signal2 uses the same full-scale reference but does not move the curves.
    const double signal2 = Db10(p2 / FullScalePower(bits_));

    offset_ = offset;
    fund1_ = f1;
    fund2_ = f2;
    signal1_ = signal1;
    signal2_ = signal2;
    sfdr_ = sfdr;
    timd_ = timd;
    snr1_ = snr1;
    snr2_ = snr2;
    // The noise floor is taken from the tone giving the lower value. For example, signal -1, SNR
    // 70 and n = 2048 give -101.1. Here n / 2 is an integer division.
    noiseFloor_ = std::min(signal1 - snr1, signal2 - snr2) - 10.0 * std::log10(static_cast<double>(n / 2));
    FillFrequencyAxis(n);

    // A metric that is not a real number would publish as INT32_MIN next to a success.
    if (!Publishable(offset_, {noiseFloor_, fund1_, fund2_, signal1_, signal2_, sfdr_, timd_, snr1_, snr2_})) {
        return API_ERR_ALGORITHM;
    }
    StoreFixedPointResults(n);
    return CheckSignalQuality();
}

void FFT_TwoTone::GetOffset(int32_t& integerPart, int32_t& fraction) const {
    std::lock_guard<std::mutex> hold(lock_);
    // Both halves are read under one hold, so they come from the same computation.
    integerPart = fixed_[kFft2OffsetInteger];
    fraction = fixed_[kFft2OffsetFraction];
}

FFT_TwoTone::Values FFT_TwoTone::GetValues() const {
    std::lock_guard<std::mutex> hold(lock_);
    // The product vectors are returned as copies taken under the lock.
    return {offset_, noiseFloor_, fund1_, fund2_, signal1_, signal2_, sfdr_, timd_, snr1_, snr2_, imt_, imfp_, imdn_};
}

const int32_t* FFT_TwoTone::GetMetrics(int32_t& count) { return Snapshot(metrics_, snapMetrics_, count); }

void FFT_TwoTone::WriteFileTestResults(const std::filesystem::path& folder) {
    // Writes one labelled line per metric with two decimals, then each product's IMD in dB,
    // numbered from 1 in the order of the nominal product list. RunFileTestIn calls it with the
    // lock held.
    std::ofstream out(folder / "metrics_fft_01.txt");
    char text[96];
    auto line = [&](const char* label, double v) {
        std::snprintf(text, sizeof text, "%s%.2f\n", label, v);
        out << text;
    };
    line("Offset = ", offset_);
    line("Noise_floor = ", noiseFloor_);
    line("Fund1 = ", fund1_);
    line("Fund2 = ", fund2_);
    line("Signal1 = ", signal1_);
    line("Signal2 = ", signal2_);
    line("Sfdr_db = ", sfdr_);
    line("TIMD_db = ", timd_);
    line("Snr1_db = ", snr1_);
    line("Snr2_db = ", snr2_);
    for (int i = 0; i < kProductCount; ++i) {
        std::snprintf(text, sizeof text, "IMF%d = %.2f\n", i + 1, imdn_[i]);
        out << text;
    }
}

}  // namespace qvtr
