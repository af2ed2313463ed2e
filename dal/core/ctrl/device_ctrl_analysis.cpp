// The analysis side of DeviceCtrl: the engines fed from the caller's samples, the newest ring
// samples, a chunk wait and a single shot, with the busy flags that keep two jobs off one buffer.
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "dal/analysis/fft_single_tone.h"
#include "dal/analysis/fft_two_tone.h"
#include "dal/analysis/inl_dnl.h"
#include "dal/core/catalog/device_manager.h"
#include "dal/core/ctrl/device_ctrl.h"
#include "dal/core/log/log.h"
#include "dal/core/ring/ring_buffer.h"
#include "dal/core/status/api_error_code.h"
#include "dal/link/device_comm.h"
#include "platform/threads.h"

namespace qvtr {

namespace {

// Worker 2 to 5 by kind.
int WorkerOf(AnalysisKind kind) {
    // The returned index selects the entry in both workers_ and workerClaims_. KindOfWorker maps
    // indices 2 to 4 back to the same kinds, and any other index to single tone.
    switch (kind) {
        case AnalysisKind::kSingleTone: return 1;
        case AnalysisKind::kTwoTone: return 2;
        case AnalysisKind::kInlDnl: return 3;
        case AnalysisKind::kHistogram: return 4;
    }
    return 1;
}

AnalysisKind KindOfWorker(int index) {
    switch (index) {
        case 2: return AnalysisKind::kTwoTone;
        case 3: return AnalysisKind::kInlDnl;
        case 4: return AnalysisKind::kHistogram;
        default: return AnalysisKind::kSingleTone;
    }
}

const char* SingleShotFailureText(AnalysisKind kind) {
    switch (kind) {
        case AnalysisKind::kInlDnl: return "Histogram and INL/DNL Singleshot acquisition failed...";
        case AnalysisKind::kHistogram: return "Histogram Singleshot acquisition failed...";
        default: return "FFT Singleshot acquisition failed...";
    }
}

}  // namespace

// INL/DNL and histogram share one engine but hold separate job claims, so one of each may run at
// the same time.
BusyClaim DeviceCtrl::ClaimAnalysis(AnalysisKind kind) {
    switch (kind) {
        case AnalysisKind::kSingleTone: return singleTone_->TryClaimBusy();
        case AnalysisKind::kTwoTone: return twoTone_->TryClaimBusy();
        case AnalysisKind::kInlDnl: return inlDnl_->TryClaim(InlDnl::Job::kInlDnl);
        case AnalysisKind::kHistogram: return inlDnl_->TryClaim(InlDnl::Job::kHistogram);
    }
    return BusyClaim();
}

bool DeviceCtrl::IsAnalysisBusy(AnalysisKind kind) const {
    switch (kind) {
        case AnalysisKind::kSingleTone: return singleTone_->IsBusy();
        case AnalysisKind::kTwoTone: return twoTone_->IsBusy();
        case AnalysisKind::kInlDnl: return inlDnl_->IsBusy(InlDnl::Job::kInlDnl);
        case AnalysisKind::kHistogram: return inlDnl_->IsBusy(InlDnl::Job::kHistogram);
    }
    return false;
}

bool DeviceCtrl::IsAnalysisRunning() const {
    for (AnalysisKind kind :
         {AnalysisKind::kSingleTone, AnalysisKind::kTwoTone, AnalysisKind::kInlDnl, AnalysisKind::kHistogram}) {
        if (IsAnalysisBusy(kind)) {
            return true;
        }
    }
    return false;
}

// Fails when no part is active. The count and its byte total must each fit in 32 bits: 2^31
// samples at 4 bytes each give 2^33 bytes and are refused. The buffer comes from the engine
// itself, so raw points into storage owned by the engine.
int32_t DeviceCtrl::SizeAnalysisBuffer(AnalysisKind kind, uint64_t count, uint8_t*& raw, uint32_t& bytes) {
    const uint64_t bytesPerSample = BytesPerSample();
    if (bytesPerSample == 0) {
        return API_ERR_INVALID_REQUEST;
    }
    const uint64_t total = count * bytesPerSample;
    if (count > std::numeric_limits<uint32_t>::max() || total > std::numeric_limits<uint32_t>::max()) {
        return API_ERR_INVALID_INPUT;
    }
    bytes = static_cast<uint32_t>(total);
    switch (kind) {
        case AnalysisKind::kSingleTone: raw = singleTone_->AllocateRawBuffer(bytes); break;
        case AnalysisKind::kTwoTone: raw = twoTone_->AllocateRawBuffer(bytes); break;
        case AnalysisKind::kInlDnl: raw = inlDnl_->AllocateRawBuffer(InlDnl::Job::kInlDnl, bytes); break;
        case AnalysisKind::kHistogram: raw = inlDnl_->AllocateRawBuffer(InlDnl::Job::kHistogram, bytes); break;
    }
    return API_OK;
}

// INL/DNL and histogram work on the raw samples alone, while both FFT kinds first need the model's
// exact sample rate in kSPS.
int32_t DeviceCtrl::Analyse(AnalysisKind kind, const uint8_t* raw, uint32_t count) {
    if (kind == AnalysisKind::kInlDnl) {
        return inlDnl_->PerformHistInlDnl(raw, count);
    }
    if (kind == AnalysisKind::kHistogram) {
        return inlDnl_->CalculateHistogram(raw, count);
    }
    std::shared_ptr<DeviceModel> model = catalogue_.GetActiveModel();
    double ksps = 0.0;
    const int32_t code = model ? model->GetKspsSampleRateExact(ksps) : API_ERR_INVALID_REQUEST;
    if (code != API_OK) {
        LogMessage(LOG_ERROR, kind == AnalysisKind::kSingleTone ? "FFT Single-Tone calculation cannot be performed..."
                                                                : "FFT Two-Tone calculation cannot be performed...");
        return code;
    }
    FFT& engine = kind == AnalysisKind::kSingleTone ? static_cast<FFT&>(*singleTone_) : static_cast<FFT&>(*twoTone_);
    return engine.Calculate(ksps, raw, count);
}

int32_t DeviceCtrl::FftPerformCalculation(const uint8_t* base, uint32_t byteOffset, uint32_t count) {
    if (base == nullptr) {
        return API_ERR_INVALID_INPUT;
    }
    std::shared_ptr<DeviceModel> model = catalogue_.GetActiveModel();
    double ksps = 0.0;
    const int32_t code = model ? model->GetKspsSampleRateExact(ksps) : API_ERR_INVALID_REQUEST;
    if (code != API_OK) {
        LogMessage(LOG_ERROR, "FFT Single-Tone calculation cannot be performed...");
        return code;
    }
    // The engine claims its busy flag for the copy and the calculation.
    return singleTone_->PerformCalculation(ksps, base, byteOffset, count);
}

// ---------------------------------------------------------------------------------------------
// The newest ring samples.

int32_t DeviceCtrl::ContinuousAcqCalculate(AnalysisKind kind, uint32_t count, uint32_t& read, int32_t& available) {
    // The outputs are zeroed first, so every early return reports zero samples read and zero
    // available unless set below.
    read = 0;
    available = 0;
    // The engine is claimed before anything else and held until Analyse returns, so no other job
    // can resize or overwrite its buffer in between.
    BusyClaim claim = ClaimAnalysis(kind);
    if (!claim) {
        return API_ERR_SAME_OPERATION_RUNNING;
    }
    const uint64_t bytesPerSample = BytesPerSample();
    if (bytesPerSample == 0) {
        return API_ERR_INVALID_REQUEST;
    }
    RingBuffer& ring = comm_.Ring();
    ClearLastGaps();
    // More than the ring can hold is never there; no buffer is sized for it.
    if (static_cast<uint64_t>(count) * bytesPerSample > ring.UsableSize()) {
        // On this refusal, available still tells the caller how many whole samples the ring holds.
        available = static_cast<int32_t>(ring.Valid() / bytesPerSample);
        return API_ERR_NO_SAMPLES;
    }
    uint8_t* raw = nullptr;
    uint32_t bytes = 0;
    int32_t code = SizeAnalysisBuffer(kind, count, raw, bytes);
    if (code != API_OK) {
        return code;
    }
    std::vector<GapRecord> gaps;
    uint32_t validBefore = 0;
    const uint32_t copied = ring.Get(raw, bytes, &validBefore, &gaps);
    SetLastGaps(std::move(gaps));
    available = static_cast<int32_t>(validBefore / bytesPerSample);
    read = static_cast<uint32_t>(copied / bytesPerSample);
    // A short copy is reported as no samples, with read showing how many whole samples did arrive.
    // Analysis runs only on a full buffer.
    if (copied < bytes) {
        return API_ERR_NO_SAMPLES;
    }
    return Analyse(kind, raw, count);
}

// ---------------------------------------------------------------------------------------------
// Chunk waits.

int32_t DeviceCtrl::RunChunkAnalysis(AnalysisKind kind, uint32_t count) {
    // This does not check that continuous acquisition runs; the wait loop ends through
    // ShouldStopWaiting instead. A count of zero skips the wait and goes straight to analysis.
    int32_t code = CheckRingCount(count);
    if (code != API_OK) {
        return code;
    }
    uint8_t* raw = nullptr;
    uint32_t bytes = 0;
    code = SizeAnalysisBuffer(kind, count, raw, bytes);
    if (code != API_OK) {
        return code;
    }
    RingBuffer& ring = comm_.Ring();
    while (count > 0) {
        if (ShouldStopWaiting()) {
            return API_ERR_CAQ_NOT_RUNNING;
        }
        ClearLastGaps();
        std::vector<GapRecord> gaps;
        uint32_t validBefore = 0;
        // Polls until a full buffer is copied. The gaps are cleared before each attempt and stored
        // only for the attempt that fills the buffer.
        if (ring.Get(raw, bytes, &validBefore, &gaps) == bytes) {
            SetLastGaps(std::move(gaps));
            break;
        }
        vrl::platform::SleepMilliseconds(kPollMs);
    }
    return Analyse(kind, raw, count);
}

int32_t DeviceCtrl::ChunkAcqCalculate(AnalysisKind kind, uint32_t count) {
    BusyClaim claim = ClaimAnalysis(kind);
    if (!claim) {
        return API_ERR_SAME_OPERATION_RUNNING;
    }
    return RunChunkAnalysis(kind, count);
}

int32_t DeviceCtrl::PostChunkAnalysisRequest(AnalysisKind kind, int64_t count, ResultCallback callback, int32_t user) {
    if (!continuousRunning_.load()) {
        return API_ERR_CAQ_NOT_RUNNING;
    }
    const int index = WorkerOf(kind);
    WorkerSlot& slot = workers_[index];
    // The claim is taken before the pending test. On any refusal from here on it is dropped on
    // return, so it never stays held for a request that was not placed.
    BusyClaim claim = ClaimAnalysis(kind);
    if (!claim || slot.IsPending()) {
        return API_ERR_SAME_OPERATION_RUNNING;
    }
    int32_t code = CheckRingCount(count);
    if (code != API_OK) {
        return code;
    }
    if (shuttingDown_.load() || !slot.keepRunning.load()) {
        return API_ERR_INVALID_REQUEST;
    }
    {
        // The claim is parked under the lock for the worker to take through TakeWorkerClaim, so it
        // outlives this call until the worker has finished the request.
        std::lock_guard<std::mutex> guard(workerClaimsLock_);
        workerClaims_[index] = std::move(claim);
    }
    // The count fits in int32 because CheckRingCount bounded it by the ring's size. If the slot
    // refuses the request, the parked claim is taken back and dropped.
    if (!slot.Place(WorkerRequest{static_cast<int32_t>(count), nullptr, callback, user})) {
        TakeWorkerClaim(index);  // released here
        return API_ERR_SAME_OPERATION_RUNNING;
    }
    return API_OK;
}

int32_t DeviceCtrl::RunWorkerAnalysis(int index, const WorkerRequest& request) {
    // A negative count is refused here; the worker's kind comes from its index, not from the
    // request.
    if (request.count < 0) {
        return API_ERR_INVALID_INPUT;
    }
    return RunChunkAnalysis(KindOfWorker(index), static_cast<uint32_t>(request.count));
}

BusyClaim DeviceCtrl::TakeWorkerClaim(int index) {
    std::lock_guard<std::mutex> guard(workerClaimsLock_);
    // Moves the claim out, so the stored entry is left empty for the next request.
    return std::move(workerClaims_[index]);
}

// ---------------------------------------------------------------------------------------------
// Single shots into the engine's raw buffer.

int32_t DeviceCtrl::RunSingleShotAnalysis(AnalysisKind kind, uint32_t count) {
    uint8_t* raw = nullptr;
    uint32_t bytes = 0;
    // A sizing failure and an acquisition failure both log the kind's text and return before any
    // analysis.
    int32_t code = SizeAnalysisBuffer(kind, count, raw, bytes);
    if (code == API_OK) {
        code = RunSingleShot(raw, count);
    }
    if (code != API_OK) {
        LogMessage(LOG_ERROR, "%s", SingleShotFailureText(kind));
        return code;
    }
    return Analyse(kind, raw, count);
}

int32_t DeviceCtrl::SingleShotAcqCalculate(AnalysisKind kind, uint32_t count) {
    // The engine is claimed before the single shot, and both are held through the acquisition and
    // the analysis.
    BusyClaim claim = ClaimAnalysis(kind);
    if (!claim) {
        return API_ERR_SAME_OPERATION_RUNNING;
    }
    int32_t code = API_OK;
    BusyClaim shot = ClaimSingleShot(code);
    if (!shot) {
        LogMessage(LOG_ERROR, "%s", SingleShotFailureText(kind));
        return code;
    }
    return RunSingleShotAnalysis(kind, count);
}

void DeviceCtrl::AnalysisSingleShotThread(DeviceCtrl* ctrl, AnalysisKind kind, uint32_t count,
                                          std::shared_ptr<SingleShotAnalysisClaims> claims, ResultCallback callback,
                                          int32_t user) {
    const int32_t code = RunJobBody([&] { return ctrl->RunSingleShotAnalysis(kind, count); });
    // Released first, so that the callback may start the next analysis.
    claims->engine.Release();
    claims->shot.Release();
    if (callback != nullptr) {
        callback(user, code);
    }
}

int32_t DeviceCtrl::StartSingleShotAnalysisJob(AnalysisKind kind, int64_t count, ResultCallback callback,
                                               int32_t user) {
    if (count < 0 || count > std::numeric_limits<uint32_t>::max()) {
        return API_ERR_INVALID_INPUT;
    }
    auto claims = std::make_shared<SingleShotAnalysisClaims>();
    int32_t code = API_OK;
    // Here the shot is claimed before the engine, the reverse of the synchronous path. If the
    // engine is busy, the claims object is dropped on return and the shot claim goes with it.
    claims->shot = ClaimSingleShot(code);
    if (!claims->shot) {
        return code;
    }
    claims->engine = ClaimAnalysis(kind);
    if (!claims->engine) {
        return API_ERR_SAME_OPERATION_RUNNING;
    }
    const uint32_t samples = static_cast<uint32_t>(count);
    // A job that cannot start drops its claims with it.
    const bool started = jobs_.Start([this, kind, samples, claims, callback, user]() {
        AnalysisSingleShotThread(this, kind, samples, claims, callback, user);
    });
    return started ? API_OK : API_ERR_INVALID_REQUEST;
}

}  // namespace qvtr
