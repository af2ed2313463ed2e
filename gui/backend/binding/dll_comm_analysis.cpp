// The analyses: FFT window and leakages, offline calculations on the sample buffer's last page,
// and the results copied out of the library's snapshots.
#include <cmath>
#include <limits>

#include "gui/backend/binding/dll_comm.h"
#include "gui/backend/binding/dll_comm_internal.h"

namespace vrlgui {
namespace {

// Leakage in kHz as the nearest numerator over 10000; none when it does not fit.
std::optional<std::int32_t> LeakageNumerator(double kHz) {
    // Refuses NaN and infinities so that the rounding and range check below work on a real number.
    if (!std::isfinite(kHz)) return std::nullopt;
    // The value becomes a fraction over 10000, e.g. 1.23456 kHz rounds 12345.6 to 12346, sent as
    // 12346/10000.
    double numerator = std::round(kHz * 10000.0);
    // The range check comes before the cast because converting an out-of-range double to int32 is
    // undefined; e.g. 300000 kHz gives 3e9, above the int32 maximum, so there is no numerator.
    if (numerator < std::numeric_limits<std::int32_t>::min() || numerator > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(numerator);
}

// The program's one mapping of window names: exact and case-sensitive, Blackman for any other text.
int WindowIndex(const QString& name) {
    // Matching is exact: "hann" or "HAMMING" falls through to Blackman.
    if (name == QLatin1String("Hamming")) return QVTR_FW_HAMMING;
    if (name == QLatin1String("Hann")) return QVTR_FW_HANN;
    if (name == QLatin1String("Kaiser")) return QVTR_FW_KAISER;
    if (name == QLatin1String("Rectangular")) return QVTR_FW_RECTANGULAR;
    return QVTR_FW_BLACKMAN;
}

}  // namespace

bool DllComm::setFFTWindow() {
    auto f = VRL_DAL(QVTR_DAL_FFT_SetActiveWindow);
    // A missing export gives false without a call; otherwise true only when the library answers 0.
    return f != nullptr && f(WindowIndex(models_.settings.fftWindow())) == 0;
}

bool DllComm::setSpectralLeakage() {
    auto f = VRL_DAL(QVTR_DAL_FFT_SetSpectralLeakage);
    std::optional<std::int32_t> numerator = LeakageNumerator(models_.settings.spectralLeakage());
    // A leakage with no int32 numerator is refused before the library is asked, so the library
    // keeps its previous leakage.
    return f != nullptr && numerator && f(*numerator, 10000) == 0;
}

bool DllComm::setDCLeakage() {
    auto f = VRL_DAL(QVTR_DAL_FFT_SetDcLeakage);
    std::optional<std::int32_t> numerator = LeakageNumerator(models_.settings.dcLeakage());
    return f != nullptr && numerator && f(*numerator, 10000) == 0;
}

// The last page by the current settings, with no more samples than the library may read or
// write there in its own sample width; none when the page does not fit the buffer.
std::optional<std::pair<std::uint32_t, std::uint32_t>> DllComm::lastPage() {
    // The buffer is sized to the settings before the geometry is read, so the fit check compares
    // against the buffer as the settings want it.
    bringBufferToSettings();
    const SampleGeometry geometry = currentGeometry();
    if (!sampleBuffer_.holds(geometry)) return std::nullopt;
    const std::size_t offset = geometry.lastPageOffset();
    // The room is counted in the library's sample width from the page offset to the buffer's end,
    // e.g. capacity 8192, offset 4096 and 4 bytes per sample give 1024, so a page of 2048 samples
    // is cut to 1024.
    const std::size_t room = (sampleBuffer_.capacity() - offset) / static_cast<std::size_t>(libraryBytesPerSample());
    const std::size_t count = std::min(room, static_cast<std::size_t>(geometry.pageSamples));
    return std::make_pair(static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(count));
}

bool DllComm::performFFT() {
    auto f = VRL_DAL(QVTR_DAL_FFT_PerformCalculation);
    // The pending-write check stops the library from reading a page that an acquisition is still
    // filling.
    if (f == nullptr || bufferBeingWritten()) return false;
    auto page = lastPage();
    if (!page) return false;
    int status = f(sampleBuffer_.data(), page->first, page->second);
    Errors& errors = models_.errors;
    switch (status) {
        // Both warnings still count as a finished calculation; appendOnce keeps repeated runs from
        // stacking the same error.
        case QVTR_API_WARN_FFT_UNDETECTABLE: errors.appendOnce(Errors::kFftUndetectableFrequency); return true;
        case QVTR_API_WARN_NOISE_FLOOR_LOW: errors.appendOnce(Errors::kNoiseFloorTooLow); return true;
        // A clean run removes both warnings and clears the error flag only if nothing else is
        // left.
        case QVTR_API_OK:
            errors.removeFirst(Errors::kFftUndetectableFrequency);
            errors.removeFirst(Errors::kNoiseFloorTooLow);
            errors.clearFlagWhenEmpty();
            return true;
        // Any other code is a failure and leaves the error list as it was.
        default: return false;
    }
}

int DllComm::getCodesForFFT() {
    auto f = VRL_DAL(QVTR_DAL_FFT_GetInputSamples);
    // Returns the binding's own statuses when there is no export or the page does not fit;
    // otherwise the library's code.
    if (f == nullptr) return kNoLibraryStatus;
    auto page = lastPage();
    if (!page) return kInvalidArgumentStatus;
    return f(sampleBuffer_.data(), page->first, page->second);
}

bool DllComm::performHistogram() {
    auto f = VRL_DAL(QVTR_DAL_IDNL_PerformHistogramCalculation);
    if (f == nullptr || bufferBeingWritten()) return false;
    auto page = lastPage();
    // True only when the export exists, no write is pending, the page fits and the library answers
    // 0.
    return page && f(sampleBuffer_.data(), page->first, page->second) == 0;
}

int DllComm::getCodesForHistogram() {
    auto f = VRL_DAL(QVTR_DAL_IDNL_GetInputSamples);
    if (f == nullptr) return kNoLibraryStatus;
    auto page = lastPage();
    if (!page) return kInvalidArgumentStatus;
    return f(sampleBuffer_.data(), page->first, page->second);
}

// ---- The FFT double buffer -----------------------------------------------------------------------

std::vector<double>& DllComm::fftList(BufferOptions list) {
    // Every list is in the working result, so filling never touches what readers of the published
    // result see.
    switch (list) {
        case BufferOptions::hdn: return workingFft_.hdn;
        case BufferOptions::inputPSD: return workingFft_.inputPSD;
        case BufferOptions::signalPSD: return workingFft_.signalPSD;
        case BufferOptions::noisePSD: return workingFft_.noisePSD;
        case BufferOptions::spectrumFreq: return workingFft_.spectrumFreq;
        case BufferOptions::harmonicsFreq: return workingFft_.harmonicsFreq;
        case BufferOptions::harmonicsTones: return workingFft_.harmonicsTones;
    }
    // Reached only for a value outside the listed enumerators.
    return workingFft_.hdn;
}

bool DllComm::fillFftList(FftArrayExport array, BufferOptions list) {
    if (array == nullptr) return false;
    const std::int32_t* values = nullptr;
    std::int32_t count = 0;
    // A failed call, a negative count, or a null array with a nonzero count leaves the list
    // unchanged; a count of 0 is accepted and empties it.
    if (array(&values, &count) != 0 || count < 0 || (count > 0 && values == nullptr)) return false;
    const bool harmonic =
        list == BufferOptions::hdn || list == BufferOptions::harmonicsFreq || list == BufferOptions::harmonicsTones;
    // Harmonic lists keep at most 6 values; the others keep half the sample count, e.g. 4096
    // samples give 2048, and a negative count gives 0.
    const int wanted = harmonic ? 6 : std::max(0, models_.settings.sampleCount() / 2);
    const int n = std::min(wanted, count);
    std::vector<double>& target = fftList(list);
    target.clear();
    // The library's fixed-point integers are scaled, e.g. 1234567 / 100000 = 12.34567.
    for (int i = 0; i < n; ++i) target.push_back(values[i] / fftMultiplier_);
    return true;
}

bool DllComm::fillFFT() {
    // The result reads as not ready while filling, and stays so unless every list succeeds.
    fftReady_ = false;
    if (auto f = VRL_DAL(QVTR_DAL_FFT_GetRealOutputValuesMultiplier)) {
        std::int32_t multiplier = 0;
        // A failing call or a multiplier of 0 or less keeps the previous one, at first 100000.
        if (f(&multiplier) == 0 && multiplier > 0) fftMultiplier_ = multiplier;
    }
    // Each of the seven lists is still tried after an earlier one fails; only the number of
    // failures matters.
    int failures = 0;
    failures += !fillFftList(VRL_DAL(QVTR_DAL_FFT_GetInputPSD), BufferOptions::inputPSD);
    failures += !fillFftList(VRL_DAL(QVTR_DAL_FFT_GetSignalPSD), BufferOptions::signalPSD);
    failures += !fillFftList(VRL_DAL(QVTR_DAL_FFT_GetHdnDb), BufferOptions::hdn);
    failures += !fillFftList(VRL_DAL(QVTR_DAL_FFT_GetNoisePSD), BufferOptions::noisePSD);
    failures += !fillFftList(VRL_DAL(QVTR_DAL_FFT_GetFreqSpectrum), BufferOptions::spectrumFreq);
    failures += !fillFftList(VRL_DAL(QVTR_DAL_FFT_GetHarmonicFreq), BufferOptions::harmonicsFreq);
    failures += !fillFftList(VRL_DAL(QVTR_DAL_FFT_GetHarmonicTones), BufferOptions::harmonicsTones);

    // Metrics do not count as failures: when the block cannot be read, the working result keeps
    // its earlier metrics.
    if (auto f = VRL_DAL(QVTR_DAL_FFT_GetMetrics)) {
        const FftMetrics* block = nullptr;
        std::int32_t count = 0;
        // A block shorter than the record is not read.
        if (f(&block, &count) == 0 && block != nullptr && count >= QVTR_FFT_METRICS_COUNT) {
            const double m = fftMultiplier_;
            workingFft_.sinad = block->sinad / m;
            workingFft_.snr = block->snr / m;
            workingFft_.sfdr = block->sfdr / m;
            workingFft_.thd = block->thd / m;
            workingFft_.fundPower = block->signal / m;
            workingFft_.fundFreq = block->fundamental / m;
            // The offset is an integer part plus a scaled fraction, e.g. 3 + 25000/100000 = 3.25.
            workingFft_.offset = block->offsetInteger + block->offsetFraction / m;
            workingFft_.noiseFloor = block->noiseFloor / m;
            workingFft_.enob = block->enob / m;
        }
    }
    // Only a complete set of lists is published; otherwise readers keep the previous complete
    // result while the working one holds the partial fill.
    if (failures == 0) {
        publishedFft_ = workingFft_;  // a deep copy: the lists are values
        fftReady_ = true;
    }
    return fftReady_;
}

// ---- Histogram and INL/DNL -----------------------------------------------------------------------

void DllComm::queryIdnlMultiplier() {
    // The same rule as the FFT multiplier: only a successful positive answer replaces the value.
    if (auto f = VRL_DAL(QVTR_DAL_IDNL_GetRealOutputValuesMultiplier)) {
        std::int32_t multiplier = 0;
        if (f(&multiplier) == 0 && multiplier > 0) idnlMultiplier_ = multiplier;
    }
}

void DllComm::fillHistogram() {
    auto f = VRL_DAL(QVTR_DAL_IDNL_GetHistogram);
    if (f == nullptr) return;
    const std::int32_t* codes = nullptr;
    const std::int32_t* counts = nullptr;
    std::int32_t n = 0;
    // On any failure the histogram keeps its previous codes and counts.
    if (f(&codes, &counts, &n) != 0 || n < 0 || (n > 0 && (codes == nullptr || counts == nullptr))) return;
    // Both lists are cut to the same length, at most kMaxHistogramEntries.
    const int entries = std::min(n, kMaxHistogramEntries);
    Histogram& histogram = models_.histogram;
    histogram.codes.assign(codes, codes + entries);
    histogram.counts.assign(counts, counts + entries);
}

void DllComm::getHistogramMetrics() {
    // The multiplier is refreshed first so that the offset fraction below is scaled by the current
    // value.
    queryIdnlMultiplier();
    Histogram& histogram = models_.histogram;
    std::int32_t value = 0, fraction = 0;
    // Each getter is independent; one that fails leaves its own field as it was.
    if (auto f = VRL_DAL(QVTR_DAL_IDNL_GetHistMinCode); f != nullptr && f(&value) == 0) histogram.minCode = value;
    if (auto f = VRL_DAL(QVTR_DAL_IDNL_GetHistMaxCode); f != nullptr && f(&value) == 0) histogram.maxCode = value;
    if (auto f = VRL_DAL(QVTR_DAL_IDNL_GetHistOffset); f != nullptr && f(&value, &fraction) == 0)
        histogram.offset = value + fraction / idnlMultiplier_;
    if (auto f = VRL_DAL(QVTR_DAL_IDNL_GetHistDataRange); f != nullptr && f(&value) == 0) histogram.range = value;
}

void DllComm::fillIdnlCurve(IdnlArrayExport array, std::vector<double>& target) {
    const int bits = models_.device.resolution();
    // One entry per code, e.g. 12 bits give 4096; a resolution outside 1 to 24 gives an empty
    // curve.
    const std::size_t span = bits >= 1 && bits <= 24 ? std::size_t{1} << bits : 0;
    std::vector<double> list(span, 0.0);
    if (array != nullptr) {
        const std::int32_t* values = nullptr;
        std::int32_t count = 0;
        // Only an array of exactly span values is taken; anything else leaves the curve all zeros.
        if (array(&values, &count) == 0 && values != nullptr && count >= 0 && static_cast<std::size_t>(count) == span) {
            for (std::size_t i = 0; i < span; ++i) list[i] = values[i] / idnlMultiplier_;
        }
    }
    // The target is replaced even on failure, so a stale curve of another length never survives.
    target = std::move(list);
}

void DllComm::fillINL() {
    // fillDNL does not query the multiplier, so it scales with whatever value the last query left.
    queryIdnlMultiplier();
    fillIdnlCurve(VRL_DAL(QVTR_DAL_IDNL_GetInl), models_.inl.inl);
}

void DllComm::fillDNL() { fillIdnlCurve(VRL_DAL(QVTR_DAL_IDNL_GetDnl), models_.inl.dnl); }

void DllComm::getINLMetrics() {
    auto f = VRL_DAL(QVTR_DAL_IDNL_GetMetrics);
    if (f == nullptr) return;
    const IdnlMetrics* block = nullptr;
    std::int32_t count = 0;
    // A missing export, a failed call or a block shorter than the record leaves the INL model
    // unchanged.
    if (f(&block, &count) != 0 || block == nullptr || count < QVTR_IDNL_METRICS_COUNT) return;
    INL& inl = models_.inl;
    const double m = idnlMultiplier_;
    inl.maxInl = block->maxInl / m;
    inl.maxDnl = block->maxDnl / m;
    inl.offset = block->offsetIdealInteger + block->offsetIdealFraction / m;
    // Range and codes are copied as the library gives them, without scaling.
    inl.range = block->dataRange;
    inl.minCode = block->minCode;
    inl.maxCode = block->maxCode;
}

void DllComm::clearFFT(int sampleCount, double rateKsps) {
    // The working result is copied from the cleared one, so both match until the next fill, and
    // readiness waits for a successful fillFFT.
    publishedFft_.clear(sampleCount, rateKsps);
    workingFft_ = publishedFft_;
    fftReady_ = false;
}

}  // namespace vrlgui
