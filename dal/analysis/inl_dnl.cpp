#include "dal/analysis/inl_dnl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>

#include "dal/analysis/fixed_point.h"
#include "dal/core/catalog/device_manager.h"
#include "dal/core/log/log.h"
#include "dal/core/status/api_error_code.h"

namespace qvtr {
namespace {

constexpr int kMaxBits = 24;

double ClampedAsin(double v) {
    if (v < -1.0) return -std::numbers::pi / 2.0;
    if (v > 1.0) return std::numbers::pi / 2.0;
    return std::asin(v);
}

// Share of a sine of amplitude a (codes, about mid-scale) that falls into code c, which spans
// [c - 0.5, c + 0.5].
double IdealDensity(int64_t c, double a) {
    return (ClampedAsin((c + 0.5) / a) - ClampedAsin((c - 0.5) / a)) / std::numbers::pi;
}

// The code of largest ideal density in [lo, hi] (the last one on ties). The density grows toward
// the amplitude and falls to 0 beyond it, so its largest value lies within a few codes of +-a.
int64_t IdealPeak(double a, int64_t lo, int64_t hi, bool upper) {
    const int64_t edge = upper ? static_cast<int64_t>(std::ceil(a)) : -static_cast<int64_t>(std::ceil(a));
    int64_t from = std::max(lo, edge - 3);
    int64_t to = std::min(hi, edge + 3);
    if (from > to) from = to = (edge < lo ? lo : hi);  // the amplitude lies beyond the range
    int64_t best = from;
    double bestValue = -1.0;
    for (int64_t c = from; c <= to; ++c) {
        const double v = IdealDensity(c, a);
        if (v >= bestValue) {
            bestValue = v;
            best = c;
        }
    }
    return best;
}

// The last bin in [lo, hi] holding the range's largest count; hi when every bin there is empty,
// lo when the range is.
int64_t LastPeak(const SparseHistogram& h, int64_t lo, int64_t hi) {
    if (hi < lo) return lo;
    int64_t best = hi;
    uint32_t m = 0;
    for (size_t e = h.FirstAtOrAbove(static_cast<uint64_t>(lo)); e < h.Occupied() && h.BinAt(e) <= hi; ++e) {
        if (h.CountAt(e) >= m) {
            m = h.CountAt(e);
            best = h.BinAt(e);
        }
    }
    return best;
}

int64_t Wrap(int64_t i, int64_t m) {
    const int64_t r = i % m;
    return r < 0 ? r + m : r;
}

}  // namespace

InlDnl::InlDnl(DeviceManager& catalogue) : catalogue_(catalogue) {
    const std::shared_ptr<DeviceAttr> attr = catalogue_.GetActiveAttr();
    const int bits = attr ? attr->GetBitResolution() : 0;
    metrics_.assign(kIdnlMetricCount, 0);
    snapMetrics_.assign(kIdnlMetricCount, 0);
    ResetHistogram(bits, attr ? attr->GetEncodingScheme() : 0);
    ResetResults(bits);
}

InlDnl::~InlDnl() = default;

int32_t InlDnl::GetRealOutputValuesMultiplier() const { return RealOutputValuesMultiplier; }

BusyClaim InlDnl::TryClaim(Job job) {
    if (job == Job::kHistogram) return histogramJob_.busy.TryClaim();
    BusyClaim claim = inlDnlJob_.busy.TryClaim();
    // Claimed first, tested second: a histogram job that starts in between is still seen.
    if (claim && histogramJob_.busy.IsBusy()) claim.Release();
    return claim;
}

bool InlDnl::IsBusy(Job job) const {
    return job == Job::kHistogram ? histogramJob_.busy.IsBusy() : inlDnlJob_.busy.IsBusy();
}

uint8_t* InlDnl::AllocateRawBuffer(Job job, uint32_t length) {
    std::lock_guard<std::mutex> hold(lock_);
    return StateOf(job).raw.Allocate(length);
}

uint8_t* InlDnl::RawBuffer(Job job) { return StateOf(job).raw.Data(); }

int32_t InlDnl::DecodeLocked(JobState& job, const uint8_t* raw, uint32_t count, int& bits, int& encoding) {
    const std::shared_ptr<DeviceAttr> attr = catalogue_.GetActiveAttr();
    if (!attr) return API_ERR_INVALID_REQUEST;
    bits = attr->GetBitResolution();
    encoding = attr->GetEncodingScheme();
    if (bits < 1 || bits > kMaxBits) return API_ERR_INVALID_REQUEST;
    const uint64_t bytes = static_cast<uint64_t>(count) * attr->GetBytesPerSample();
    if ((raw == nullptr && count > 0) || bytes > std::numeric_limits<uint32_t>::max()) return API_ERR_INVALID_INPUT;
    job.codes.resize(count);
    const int32_t decoded = attr->DecodeSamples(raw, job.codes.data(), count);
    if (decoded != API_OK) return decoded;
    KeepAnalysed(raw, count, attr->GetBytesPerSample());
    return API_OK;
}

void InlDnl::KeepAnalysed(const uint8_t* raw, uint32_t count, uint32_t bytesPerSample) {
    analysed_.assign(raw, raw + static_cast<size_t>(count) * bytesPerSample);
    analysedBytesPerSample_ = bytesPerSample;
}

int32_t InlDnl::CalculateHistogram(const uint8_t* raw, uint32_t count) {
    std::lock_guard<std::mutex> hold(lock_);
    return CalculateHistogramLocked(raw, count);
}

int32_t InlDnl::CalculateHistogramLocked(const uint8_t* raw, uint32_t count) {
    int bits = 0;
    int encoding = 0;
    const int32_t decoded = DecodeLocked(histogramJob_, raw, count, bits, encoding);
    if (decoded != API_OK) return decoded;
    return ComputeHistogramStats(histogramJob_.codes);
}

int32_t InlDnl::PerformHistInlDnl(const uint8_t* raw, uint32_t count) {
    std::lock_guard<std::mutex> hold(lock_);
    return PerformHistInlDnlLocked(raw, count);
}

int32_t InlDnl::PerformHistInlDnlLocked(const uint8_t* raw, uint32_t count) {
    int bits = 0;
    int encoding = 0;
    const int32_t decoded = DecodeLocked(inlDnlJob_, raw, count, bits, encoding);
    if (decoded != API_OK) return decoded;
    const int32_t accumulated = AccumulateHistogram(inlDnlJob_.codes, bits, encoding);
    if (accumulated != API_OK) return accumulated;
    return CalculateInlDnl(bits);
}

uint8_t* InlDnl::CopyCallerSamplesLocked(Job job, const uint8_t* base, uint32_t byteOffset, uint32_t count,
                                         int32_t& code) {
    const std::shared_ptr<DeviceAttr> attr = catalogue_.GetActiveAttr();
    if (!attr) {
        code = API_ERR_INVALID_REQUEST;
        return nullptr;
    }
    const uint64_t bytes = static_cast<uint64_t>(count) * attr->GetBytesPerSample();
    if (bytes > std::numeric_limits<uint32_t>::max()) {
        code = API_ERR_INVALID_INPUT;
        return nullptr;
    }
    uint8_t* raw = StateOf(job).raw.Allocate(static_cast<uint32_t>(bytes));
    if (bytes > 0) std::memcpy(raw, base + byteOffset, bytes);
    code = API_OK;
    return raw;
}

int32_t InlDnl::PerformHistogramCalculation(const uint8_t* base, uint32_t byteOffset, uint32_t count) {
    if (base == nullptr) return API_ERR_INVALID_INPUT;
    // Held from the first step on: a getter that comes while the samples are copied and decoded
    // waits for this job's result.
    std::unique_lock<std::mutex> hold(lock_, std::defer_lock);
    const BusyClaim claim = LockThenClaim(
        hold, [&] { return TryClaim(Job::kHistogram); }, [&] { return IsBusy(Job::kHistogram); });
    if (!claim) return API_ERR_SAME_OPERATION_RUNNING;
    int32_t code = API_OK;
    const uint8_t* raw = CopyCallerSamplesLocked(Job::kHistogram, base, byteOffset, count, code);
    return code != API_OK ? code : CalculateHistogramLocked(raw, count);
}

int32_t InlDnl::PerformHistInlDnlCalculation(const uint8_t* base, uint32_t byteOffset, uint32_t count) {
    if (base == nullptr) return API_ERR_INVALID_INPUT;
    std::unique_lock<std::mutex> hold(lock_, std::defer_lock);  // from the first step on, as above
    const BusyClaim claim = LockThenClaim(
        hold, [&] { return TryClaim(Job::kInlDnl); }, [&] { return IsBusy(Job::kInlDnl) || IsBusy(Job::kHistogram); });
    if (!claim) return API_ERR_SAME_OPERATION_RUNNING;
    int32_t code = API_OK;
    const uint8_t* raw = CopyCallerSamplesLocked(Job::kInlDnl, base, byteOffset, count, code);
    return code != API_OK ? code : PerformHistInlDnlLocked(raw, count);
}

int32_t InlDnl::CalculateInlDnlOnLastHist() {
    const std::shared_ptr<DeviceAttr> attr = catalogue_.GetActiveAttr();
    if (!attr) return API_ERR_INVALID_REQUEST;
    std::lock_guard<std::mutex> hold(lock_);
    return CalculateInlDnl(attr->GetBitResolution());
}

void InlDnl::ResetHistogram(int bits, int encoding) {
    histogram_.Reset(bits >= 1 && bits <= kMaxBits ? uint64_t{1} << bits : 0);
    histBits_ = bits;
    histEncoding_ = encoding;
    errorCode_ = 0;
}

void InlDnl::ResetResults(int bits) {
    errorCode_ = 0;
    maxInl_ = maxDnl_ = loading_ = offsetIdeal_ = 0.0;
    idealDataRange_ = idealMinCode_ = idealMaxCode_ = 0;
    fixed_.fill(0);
    metrics_.assign(kIdnlMetricCount, 0);
    (void)bits;  // the per-code arrays are rewritten whole by the next successful computation
}

InlDnl::CodeArray& InlDnl::Writable(std::shared_ptr<CodeArray>& published, size_t size) {
    // Rewritten in place whenever the storage holds the new size, also while a snapshot holds
    // it: two pairs of 2^24 entries would double the 24-bit part's peak. Only an array that must
    // grow while handed out is replaced, so that the pointer a caller holds never dangles.
    if (!published || (published.use_count() > 1 && published->capacity() < size)) {
        published = std::make_shared<CodeArray>();
    }
    published->resize(size);
    return *published;
}

const int32_t* InlDnl::Share(const std::shared_ptr<CodeArray>& published, std::shared_ptr<const CodeArray>& snapshot,
                             int32_t& count) {
    std::lock_guard<std::mutex> hold(lock_);
    snapshot = published;
    count = snapshot ? static_cast<int32_t>(snapshot->size()) : 0;
    return snapshot ? snapshot->data() : nullptr;
}

int32_t InlDnl::ComputeHistogramStats(const std::vector<int32_t>& codes) {
    if (codes.empty()) return API_ERR_NO_SAMPLES;
    minCode_ = maxCode_ = dataRange_ = 0;
    mean_ = 0.0;
    codeList_.clear();
    countList_.clear();

    std::vector<int32_t> sorted(codes);
    std::sort(sorted.begin(), sorted.end());
    minCode_ = sorted.front();
    maxCode_ = sorted.back();
    dataRange_ = maxCode_ - minCode_;
    int64_t sum = 0;
    for (size_t i = 0; i < sorted.size();) {
        size_t j = i;
        while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
        codeList_.push_back(sorted[i]);
        countList_.push_back(static_cast<int32_t>(j - i));
        sum += static_cast<int64_t>(sorted[i]) * static_cast<int64_t>(j - i);
        i = j;
    }
    mean_ = static_cast<double>(sum) / static_cast<double>(codes.size());
    const FixedPointOffset parts = SplitOffset(mean_);
    meanInteger_ = parts.integerPart;
    meanFraction_ = parts.fraction;
    return API_OK;
}

int32_t InlDnl::AccumulateHistogram(std::vector<int32_t>& codes, int bits, int encoding) {
    if (codes.empty()) return API_ERR_NO_SAMPLES;
    const int64_t half = (int64_t{1} << bits) / 2;
    ResetHistogram(bits, encoding);
    if (encoding != 1) {
        for (int32_t& c : codes) c = static_cast<int32_t>(c - half);
    }
    const auto [lowest, highest] = std::minmax_element(codes.begin(), codes.end());
    if (*highest == 0 || *highest == *lowest) {
        errorCode_ = 1;
        return API_ERR_ALGORITHM;
    }
    histAmplitude_ = amplitude_ = *highest;
    for (int32_t& c : codes) c = static_cast<int32_t>(static_cast<int64_t>(c) + half);
    histogram_.Build(codes);  // codes beyond either end count into the end bins
    return API_OK;
}

int32_t InlDnl::CalculateInlDnl(int bits) {
    const SparseHistogram& h = histogram_;
    if (h.Bins() == 0 || bits != histBits_) return API_ERR_NO_HISTOGRAM;
    const int64_t m = static_cast<int64_t>(h.Bins());
    const int64_t half = m / 2;
    if (h.Total() == 0) return API_ERR_NO_HISTOGRAM;
    const double k = static_cast<double>(h.Total());

    ResetResults(bits);
    const double lsb = static_cast<double>(m) / static_cast<double>(m - 1);

    // Peaks of the histogram as accumulated: the turning points of the sine.
    const int64_t c = LastPeak(h, 0, half - 1);
    const int64_t b = LastPeak(h, half + 1, m - 1);

    // Offset from the balance about mid-scale by the arcsine law, on the amplitude that the
    // peaks show.
    uint64_t nl = 0;
    uint64_t nh = 0;
    for (size_t e = 0; e < h.Occupied(); ++e) {
        if (h.BinAt(e) < half) nl += h.CountAt(e);
        if (h.BinAt(e) > half) nh += h.CountAt(e);
    }
    const double ratio =
        nl + nh > 0 ? (static_cast<double>(nh) - static_cast<double>(nl)) / static_cast<double>(nl + nh) : 0.0;
    const double peakAmplitude = (b - c) * 0.5;
    offsetIdeal_ = peakAmplitude * std::sin(std::numbers::pi * ratio * 0.5);

    // Centring: the shift that brings the histogram's peaks onto the ideal ones.
    double a = std::abs(static_cast<double>(histAmplitude_));
    const int64_t y = half + IdealPeak(a, -half, -1, false);
    const int64_t x = half + IdealPeak(a, 1, half - 1, true);
    const int64_t s = static_cast<int64_t>(std::floor((y - c + x - b) * 0.5));
    a -= std::trunc(-0.5 * static_cast<double>(y - c - x + b));
    amplitude_ = static_cast<int32_t>(a);

    idealDataRange_ = static_cast<int32_t>(b - c + 1);
    loading_ = static_cast<double>((b - c + 1) * 100) / static_cast<double>((int64_t{1} << bits) - 1);

    // The centred histogram is read through the shift: centred bin j is accumulated bin j - s,
    // and centred results are written back at input index j - s. The occupied bins in centred
    // order start with the first one at or above the accumulated bin of centred bin 0.
    const int64_t base = Wrap(-s, m);
    auto at = [&](int64_t j) {
        const int64_t i = base + j;
        return static_cast<size_t>(i >= m ? i - m : i);
    };
    const size_t occupied = h.Occupied();
    const size_t startEntry = h.FirstAtOrAbove(static_cast<uint64_t>(base)) % occupied;
    auto centredOf = [&](size_t e) { return Wrap(static_cast<int64_t>(h.BinAt(e)) - base, m); };
    const int64_t first = centredOf(startEntry);
    const int64_t last = centredOf((startEntry + occupied - 1) % occupied);
    idealMinCode_ = static_cast<int32_t>(first);
    idealMaxCode_ = static_cast<int32_t>(last);
    if (histEncoding_ == 1) {
        idealMinCode_ = static_cast<int32_t>(first - half);
        idealMaxCode_ = static_cast<int32_t>(last - half);
    }

    // Transition T[j] lies between codes j and j + 1. A code's width is known only where both of
    // its transitions are measured, that is between the first and the last occupied code.
    const int64_t lo = first + 1;
    const int64_t hi = last - 1;
    if (hi - lo + 1 < 2) return API_ERR_ALGORITHM;  // no line through fewer than 2 codes
    auto transition = [&](double counted) { return -a * std::cos(std::numbers::pi * counted / k); };
    const double firstCount = static_cast<double>(h.CountAt(startEntry));  // bins before first are empty
    const double tFirst = transition(firstCount);
    auto rawInl = [&](double t, int64_t j) { return (t - tFirst) / lsb - static_cast<double>(j - first); };
    // Walks the centred codes lo .. hi: the transition moves only at an occupied bin, so the
    // cosine is taken only there.
    struct Walk {
        size_t entry;
        int64_t nextOccupied;
        double cumulative;
        double t;
    };
    auto startWalk = [&]() {
        const size_t next = (startEntry + 1) % occupied;
        return Walk{next, next == startEntry ? m : centredOf(next), firstCount, tFirst};
    };
    auto advance = [&](Walk& walk, int64_t j) {
        if (j != walk.nextOccupied) return;
        walk.cumulative += h.CountAt(walk.entry);
        walk.t = transition(walk.cumulative);
        walk.entry = (walk.entry + 1) % occupied;
        walk.nextOccupied = walk.entry == startEntry ? m : centredOf(walk.entry);
    };

    // DNL straight into its published array; the INL's best-fit straight line first, in centred
    // coordinates so the sums stay well conditioned, and the INL itself in a second pass that
    // walks the transitions again, so that no array of doubles is kept. Every entry is written
    // once: 0 outside lo .. hi.
    CodeArray& inl = Writable(fixedInl_, static_cast<size_t>(m));
    CodeArray& dnl = Writable(fixedDnl_, static_cast<size_t>(m));
    for (int64_t j = 0; j < m; j = (j + 1 == lo ? hi + 1 : j + 1)) {
        inl[at(j)] = 0;
        dnl[at(j)] = 0;
    }
    const double count = static_cast<double>(hi - lo + 1);
    const double mid = 0.5 * static_cast<double>(lo + hi);
    double sy = 0.0, sxy = 0.0, sxx = 0.0;
    maxDnl_ = 0.0;
    Walk walk = startWalk();
    double tPrev = tFirst;
    for (int64_t j = lo; j <= hi; ++j) {
        advance(walk, j);
        const double t = walk.t;
        const double d = (t - tPrev) / lsb - 1.0;
        dnl[at(j)] = ToFixedPoint(d);
        maxDnl_ = std::max(maxDnl_, std::abs(d));
        const double v = rawInl(t, j);
        tPrev = t;
        const double u = static_cast<double>(j) - mid;
        sy += v;
        sxy += u * v;
        sxx += u * u;
    }
    const double intercept = sy / count;
    const double slope = sxy / sxx;
    maxInl_ = 0.0;
    walk = startWalk();
    for (int64_t j = lo; j <= hi; ++j) {
        advance(walk, j);
        const double v = rawInl(walk.t, j) - (intercept + slope * (static_cast<double>(j) - mid));
        inl[at(j)] = ToFixedPoint(v);
        maxInl_ = std::max(maxInl_, std::abs(v));
    }
    errorCode_ = 0;
    StoreFixedPointResults();
    return API_OK;
}

void InlDnl::StoreFixedPointResults() {
    const FixedPointOffset offset = SplitOffset(offsetIdeal_);
    fixed_[kIdnlMaxInl] = ToFixedPoint(maxInl_);
    fixed_[kIdnlMaxDnl] = ToFixedPoint(maxDnl_);
    fixed_[kIdnlLoading] = ToFixedPoint(loading_);
    fixed_[kIdnlOffsetInteger] = offset.integerPart;
    fixed_[kIdnlOffsetFraction] = offset.fraction;
    fixed_[kIdnlDataRange] = idealDataRange_;
    fixed_[kIdnlMinCode] = idealMinCode_;
    fixed_[kIdnlMaxCode] = idealMaxCode_;
    metrics_.assign(fixed_.begin(), fixed_.end());
}

int32_t InlDnl::GetInputSamples(uint8_t* base, uint32_t byteOffset, uint32_t count) {
    if (base == nullptr) return API_ERR_INVALID_INPUT;
    if (histogramJob_.busy.IsBusy() || inlDnlJob_.busy.IsBusy()) return API_ERR_SAME_OPERATION_RUNNING;
    std::lock_guard<std::mutex> hold(lock_);
    if (analysed_.empty() || analysedBytesPerSample_ == 0) return API_ERR_NO_SAMPLES;
    const uint64_t stored = analysed_.size();
    const uint64_t asked = static_cast<uint64_t>(count) * analysedBytesPerSample_;
    const int storedSamples = static_cast<int>(stored / analysedBytesPerSample_);
    if (asked < stored) {
        LogMessage(LOG_WARNING,
                   "Buffer undersized: requested input samples (%d) is less than the actual number of samples on "
                   "which the Histogram/INL/DNL was calculated: %d",
                   static_cast<int>(count), storedSamples);
        std::memcpy(base + byteOffset, analysed_.data(), asked);
        return API_WARN_INACCURATE;
    }
    if (asked > stored) {
        LogMessage(LOG_WARNING,
                   "Buffer oversized: requested input samples (%d) is bigger than the actual number of samples on "
                   "which the Histogram/INL/DNL was calculated: %d",
                   static_cast<int>(count), storedSamples);
    }
    std::memcpy(base + byteOffset, analysed_.data(), stored);
    return API_OK;
}

const int32_t* InlDnl::GetMetrics(int32_t& count) {
    std::lock_guard<std::mutex> hold(lock_);
    snapMetrics_ = metrics_;
    count = static_cast<int32_t>(snapMetrics_.size());
    return snapMetrics_.data();
}

const int32_t* InlDnl::GetInl(int32_t& count) { return Share(fixedInl_, snapInl_, count); }

const int32_t* InlDnl::GetDnl(int32_t& count) { return Share(fixedDnl_, snapDnl_, count); }

void InlDnl::GetHistogram(const int32_t*& codes, const int32_t*& counts, int32_t& count) {
    std::lock_guard<std::mutex> hold(lock_);
    snapCodeList_ = codeList_;
    snapCountList_ = countList_;
    codes = snapCodeList_.data();
    counts = snapCountList_.data();
    count = static_cast<int32_t>(snapCodeList_.size());
}

int32_t InlDnl::GetHistDin() const {
    std::lock_guard<std::mutex> hold(lock_);
    return amplitude_;
}

int32_t InlDnl::GetHistMinCode() const {
    std::lock_guard<std::mutex> hold(lock_);
    return minCode_;
}

int32_t InlDnl::GetHistMaxCode() const {
    std::lock_guard<std::mutex> hold(lock_);
    return maxCode_;
}

int32_t InlDnl::GetHistDataRange() const {
    std::lock_guard<std::mutex> hold(lock_);
    return dataRange_;
}

void InlDnl::GetHistOffset(int32_t& integerPart, int32_t& fraction) const {
    std::lock_guard<std::mutex> hold(lock_);
    integerPart = meanInteger_;
    fraction = meanFraction_;
}

int32_t InlDnl::GetErrorCode() const {
    std::lock_guard<std::mutex> hold(lock_);
    return errorCode_;
}

void InlDnl::GetOffsetIdeal(int32_t& integerPart, int32_t& fraction) const {
    std::lock_guard<std::mutex> hold(lock_);
    integerPart = fixed_[kIdnlOffsetInteger];
    fraction = fixed_[kIdnlOffsetFraction];
}

int32_t InlDnl::ReadMetric(int index) const {
    std::lock_guard<std::mutex> hold(lock_);
    return fixed_[index];
}

}  // namespace qvtr
