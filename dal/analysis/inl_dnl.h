// Code-density analysis: code histogram with statistics, and the sine-wave histogram test of
// static linearity (DNL and INL per code).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "dal/analysis/busy_flag.h"
#include "dal/analysis/huge_page_vector.h"
#include "dal/analysis/raw_sample_buffer.h"
#include "dal/analysis/sparse_histogram.h"

namespace qvtr {

class DeviceManager;

// Order of the values of IdnlMetrics.
enum IdnlMetricIndex : int {
    kIdnlMaxInl = 0,
    kIdnlMaxDnl,
    kIdnlLoading,
    kIdnlOffsetInteger,
    kIdnlOffsetFraction,
    kIdnlDataRange,
    kIdnlMinCode,
    kIdnlMaxCode,
    kIdnlMetricCount,
};
// The eight values of the IdnlMetrics record, in its order.
using IdnlMetricBlock = std::array<int32_t, kIdnlMetricCount>;

// Two jobs use the engine: the histogram-only job and the INL/DNL job. A histogram-only job may
// run while an INL/DNL job runs, so each job has its own raw buffer and code list and holds its
// own busy claim; computations and every copy of results run under the engine lock.
class InlDnl {
public:
    enum class Job { kHistogram, kInlDnl };

    explicit InlDnl(DeviceManager& catalogue);
    InlDnl(const InlDnl&) = delete;
    InlDnl& operator=(const InlDnl&) = delete;
    virtual ~InlDnl();

    // The histogram job is refused only while another histogram job runs; the INL/DNL job while
    // either runs. An empty claim means refused (API_ERR_SAME_OPERATION_RUNNING).
    BusyClaim TryClaim(Job job);
    bool IsBusy(Job job) const;
    // The job's raw buffer, grown to length bytes and zeroed; call while holding the job's claim.
    uint8_t* AllocateRawBuffer(Job job, uint32_t length);
    uint8_t* RawBuffer(Job job);

    // Job steps on raw samples of the active part, each whole under the engine lock; the caller
    // holds the job's claim.
    // Histogram statistics: 0, API_ERR_NO_SAMPLES (no samples), API_ERR_INVALID_INPUT.
    int32_t CalculateHistogram(const uint8_t* raw, uint32_t count);
    // Histogram over all codes, then INL and DNL: 0, API_ERR_NO_SAMPLES, API_ERR_NO_HISTOGRAM,
    // API_ERR_ALGORITHM, API_ERR_INVALID_INPUT.
    int32_t PerformHistInlDnl(const uint8_t* raw, uint32_t count);

    // The same on the caller's samples at base + byteOffset; each claims its job's flag
    // (API_ERR_SAME_OPERATION_RUNNING) and holds the engine lock from the copy on.
    int32_t PerformHistogramCalculation(const uint8_t* base, uint32_t byteOffset, uint32_t count);
    int32_t PerformHistInlDnlCalculation(const uint8_t* base, uint32_t byteOffset, uint32_t count);

    // INL/DNL again on the stored histogram: API_ERR_NO_HISTOGRAM when it is empty or belongs to a part of
    // another resolution.
    int32_t CalculateInlDnlOnLastHist();

    // Copies the samples of the last analysis to base + byteOffset: API_ERR_INVALID_INPUT null base,
    // API_ERR_SAME_OPERATION_RUNNING while a job runs, API_ERR_NO_SAMPLES none yet, -1 fewer asked than
    // analysed (count copied), else 0.
    int32_t GetInputSamples(uint8_t* base, uint32_t byteOffset, uint32_t count);

    // Fixed-point results, read under the engine lock; arrays are snapshots valid until the same
    // getter is called again. The INL and DNL snapshots share the published arrays instead of
    // copying them: the next INL/DNL computation rewrites them in place (their memory stays valid).
    const int32_t* GetMetrics(int32_t& count);
    const int32_t* GetInl(int32_t& count);
    const int32_t* GetDnl(int32_t& count);
    void GetHistogram(const int32_t*& codes, const int32_t*& counts, int32_t& count);
    int32_t GetHistDin() const;  // amplitude (codes)
    int32_t GetHistMinCode() const;
    int32_t GetHistMaxCode() const;
    int32_t GetHistDataRange() const;
    void GetHistOffset(int32_t& integerPart, int32_t& fraction) const;  // mean code
    int32_t GetErrorCode() const;
    int32_t GetMaxInl() const { return ReadMetric(kIdnlMaxInl); }
    int32_t GetMaxDnl() const { return ReadMetric(kIdnlMaxDnl); }
    int32_t GetLoading() const { return ReadMetric(kIdnlLoading); }
    void GetOffsetIdeal(int32_t& integerPart, int32_t& fraction) const;
    int32_t GetDataRange() const { return ReadMetric(kIdnlDataRange); }
    int32_t GetMinCode() const { return ReadMetric(kIdnlMinCode); }
    int32_t GetMaxCode() const { return ReadMetric(kIdnlMaxCode); }
    int32_t GetRealOutputValuesMultiplier() const;

private:
    struct JobState {
        BusyFlag busy;
        RawSampleBuffer raw;
        std::vector<int32_t> codes;
    };

    // Steps, each under the engine lock.
    void ResetHistogram(int bits, int encoding);
    void ResetResults(int bits);
    int32_t ComputeHistogramStats(const std::vector<int32_t>& codes);
    int32_t AccumulateHistogram(std::vector<int32_t>& codes, int bits, int encoding);
    int32_t CalculateInlDnl(int bits);
    void StoreFixedPointResults();

    // The jobs' steps from decoding on; the caller holds the engine lock.
    int32_t DecodeLocked(JobState& job, const uint8_t* raw, uint32_t count, int& bits, int& encoding);
    int32_t CalculateHistogramLocked(const uint8_t* raw, uint32_t count);
    int32_t PerformHistInlDnlLocked(const uint8_t* raw, uint32_t count);
    // The job's raw buffer filled with the caller's samples (nullptr with the code on failure).
    uint8_t* CopyCallerSamplesLocked(Job job, const uint8_t* base, uint32_t byteOffset, uint32_t count, int32_t& code);
    void KeepAnalysed(const uint8_t* raw, uint32_t count, uint32_t bytesPerSample);
    int32_t ReadMetric(int index) const;
    JobState& StateOf(Job job) { return job == Job::kHistogram ? histogramJob_ : inlDnlJob_; }

    DeviceManager& catalogue_;
    mutable std::mutex lock_;
    JobState histogramJob_;
    JobState inlDnlJob_;
    std::vector<uint8_t> analysed_;  // bytes of the last analysis of either job
    uint32_t analysedBytesPerSample_ = 0;

    int32_t errorCode_ = 0;
    int32_t amplitude_ = 0;      // published: corrected by the INL/DNL computation
    int32_t histAmplitude_ = 0;  // as accumulated, so a recomputation starts where the first did
    int histBits_ = 0;           // part of the stored histogram
    int histEncoding_ = 0;

    // Code statistics of the histogram-only analysis.
    int32_t minCode_ = 0, maxCode_ = 0, dataRange_ = 0;
    double mean_ = 0.0;
    int32_t meanInteger_ = 0, meanFraction_ = 0;
    std::vector<int32_t> codeList_, countList_, snapCodeList_, snapCountList_;

    using CodeArray = HugePageVector<int32_t>;
    // The published array resized for a computation: the same storage unless it must grow while
    // a snapshot holds it.
    static CodeArray& Writable(std::shared_ptr<CodeArray>& published, size_t size);
    const int32_t* Share(const std::shared_ptr<CodeArray>& published, std::shared_ptr<const CodeArray>& snapshot,
                         int32_t& count);

    SparseHistogram histogram_;  // 2^bits bins, offset binary, as accumulated

    double maxInl_ = 0.0, maxDnl_ = 0.0, loading_ = 0.0, offsetIdeal_ = 0.0;
    int32_t idealDataRange_ = 0, idealMinCode_ = 0, idealMaxCode_ = 0;
    IdnlMetricBlock fixed_{};
    std::vector<int32_t> metrics_, snapMetrics_;
    // INL and DNL per code, in LSB x 100000: the one set of results, computed in place.
    std::shared_ptr<CodeArray> fixedInl_, fixedDnl_;
    std::shared_ptr<const CodeArray> snapInl_, snapDnl_;
};

}  // namespace qvtr
