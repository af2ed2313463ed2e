// The scheduler and acquisition controller: the library's periodic tasks, the callers' periodic
// callbacks, the chunk workers, and the flags that keep acquisitions and analyses apart.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dal/analysis/busy_flag.h"
#include "dal/core/ctrl/analysis_kind.h"
#include "dal/core/ctrl/external_timers.h"
#include "dal/core/ctrl/job_threads.h"
#include "dal/core/ctrl/setting_claim.h"
#include "dal/core/ctrl/worker_slot.h"
#include "dal/core/qvtr_dal.h"
#include "dal/core/ring/gap_record.h"
#include "dal/core/timer/timer.h"

namespace qvtr {

class AbstractBridge;
class DeviceComm;
class DeviceManager;
class FFT_SingleTone;
class FFT_TwoTone;
class InlDnl;
class RingBuffer;

inline constexpr int32_t kKeepAliveTickMs = 300;
inline constexpr int32_t kDataTickMs = 2;
inline constexpr int32_t kAttachedDevicesTickMs = 1000;
inline constexpr int32_t kFastExternalTickMs = ExternalTimers::kFastTickMs;
inline constexpr int32_t kSlowExternalTickMs = ExternalTimers::kSlowTickMs;

class DeviceCtrl {
public:
    static constexpr uint32_t kKeepAlivePeriodMs = 3000;
    static constexpr uint32_t kDataPeriodMs = 10;
    static constexpr uint32_t kInjectionPeriodMs = 200;
    // The period in ms must fit 32 bits.
    static constexpr int64_t kAttachedDevicesMaxSeconds = 4294967;
    static constexpr int kWorkerCount = 5;
    static constexpr int kChunkWorker = 0;  // worker 1 of the five
    static constexpr int kPollMs = 10;
    static constexpr int kConfirmStepMs = 20;
    static constexpr int kConfirmLimitMs = 2000;
    // A single shot that keeps losing data is restarted at most this often.
    static constexpr int kSingleShotRestarts = 10;

    // The request layer is not owned and outlives the controller. The workers start here; no
    // timer thread runs yet.
    explicit DeviceCtrl(DeviceComm* comm);
    // Stops the workers and every timer thread and waits for them and for the job threads.
    virtual ~DeviceCtrl();
    DeviceCtrl(const DeviceCtrl&) = delete;
    DeviceCtrl& operator=(const DeviceCtrl&) = delete;

    // --- Periodic work ----------------------------------------------------------------------
    static void task_timer_keep_alive(uint32_t id, void* user);
    static void task_timer_data_acq(uint32_t id, void* user);
    static void task_timer_signal_inj(uint32_t id, void* user);
    static void task_timer_update_attached_devices(uint32_t id, void* user);

    // Device or HTTP connection: the keep-alive timer (and for a device the data timer) start
    // unless their threads run, and the keep-alive task is enabled.
    void StartConnectionTimers(bool withDataTimer);
    // Disables the keep-alive task and stops the keep-alive timer (and the data timer); with
    // wait, returns once their threads have ended.
    void StopConnectionTimers(bool withDataTimer, bool wait);
    bool IsKeepAliveServing() const { return keepAliveTimer_.IsRunning(); }
    bool IsDataTimerServing() const { return dataTimer_.IsRunning(); }

    // 0, or API_ERR_INVALID_INPUT for a period outside 1 to kAttachedDevicesMaxSeconds.
    int32_t SetPeriodicUpdateForAttachedDevices(int32_t seconds);
    void StopAttachedDevicesUpdate(bool wait);
    bool IsAttachedDevicesServing() const { return attachedTimer_.IsRunning(); }
    // The task's period in ms; 0 before the first request.
    uint32_t AttachedDevicesPeriodMs() const { return attachedPeriodMs_.load(); }

    // Fast (below 250 ms) and slow callers' timers; ids of fast ones are entry id + 10000.
    // API_ERR_INVALID_REQUEST from inside an external-timer callback, API_ERR_INVALID_INPUT for a null
    // callback or out id.
    int32_t StartExternalTimer(int32_t* id, uint32_t periodMs, ExternalTimerCallback callback, int32_t user);
    int32_t StopExternalTimer(int32_t id);
    ExternalTimers& FastExternalTimers() { return fastExternal_; }
    ExternalTimers& SlowExternalTimers() { return slowExternal_; }

    // --- Acquisition ------------------------------------------------------------------------
    int32_t StartContinuousAcquisition();
    int32_t StopContinuousAcquisition();
    bool IsContinuousRunning() const { return continuousRunning_.load(); }
    int32_t CheckChunkRequest();
    // Blocks until count samples were read from the ring (0, API_ERR_CAQ_NOT_RUNNING when continuous
    // acquisition stops or the controller shuts down meanwhile, API_ERR_INVALID_INPUT for a bad count or
    // buffer).
    int32_t GetChunk(uint8_t* destination, int32_t count);
    // One consuming ring read under ring read busy: all count samples or none, or with partial
    // as many as there are (at most count). read and available are in samples.
    int32_t ReadRing(uint8_t* destination, int32_t count, bool partial, int32_t& read, int32_t& available);
    // Places a blocking chunk read on worker 1; the callback gets (user, code). 0, the guard's codes,
    // API_ERR_SAME_OPERATION_RUNNING while worker 1 holds a request, API_ERR_INVALID_INPUT for a bad count or
    // buffer.
    int32_t PostChunkRequest(uint8_t* destination, int32_t count, ResultCallback callback, int32_t user);

    int32_t CheckSingleShotRequest();
    // The guard and the single-shot flag in one step: a held claim, or an empty one with the
    // guard's code (API_ERR_SAQ_RUNNING also while a setting is at work, see ClaimSetting). The
    // request counts as running for every guard from here until the claim is dropped, also while
    // its job thread has not started yet.
    BusyClaim ClaimSingleShot(int32_t& code);
    int32_t SingleShotAcquisition(uint8_t* destination, uint32_t count);
    // The asynchronous single shot: the claim on the caller's thread, the acquisition on a job
    // thread that calls back (user, code) once the flag is released. API_ERR_INVALID_REQUEST when
    // no job thread could be started (then nothing calls back and the flag is free again).
    int32_t StartSingleShotJob(uint8_t* destination, uint32_t count, ResultCallback callback, int32_t user);
    static void SingleShotAcquisitionThread(DeviceCtrl* ctrl, uint8_t* destination, uint32_t count,
                                            std::shared_ptr<BusyClaim> claim, ResultCallback callback, int32_t user);
    bool IsSingleShotRunning() const { return singleShot_.IsBusy(); }
    // API_ERR_SAQ_RUNNING (logged) while a single shot holds its flag, else 0: a part selection
    // tests it before its other guards.
    int32_t CheckNoSingleShot();
    // Held by a setter of what a single shot reads (operation mode, slot, rates, simulated
    // waveform, board configuration) for as long as it works: an empty claim with
    // API_ERR_SAQ_RUNNING (logged) while a single shot holds its flag; while any claim is held,
    // single shots are refused with API_ERR_SAQ_RUNNING. Setters do not exclude one another, nor
    // do they keep ring reads or a continuous start out.
    SettingClaim ClaimSetting(int32_t& code);

    bool IsAcquisitionOngoing();
    int32_t SetActiveMikrobusSlot(uint8_t slot);
    int32_t SetQvtrSampleRate(uint32_t rateCode);

    // Copy of the gap records of the last ring read or single shot.
    std::vector<GapRecord> GetLastGaps() const;

    // API_ERR_ACQUISITION_ONGOING (logged) while an acquisition runs or releases, else 0.
    int32_t CheckNoAcquisition();
    // A stopped acquisition still hands its last data back.
    bool IsAcquisitionReleasing();
    // The ring of continuous data and the callback told when a stopped acquisition is released.
    RingBuffer& Ring();
    void InstallReleaseDone(ReleaseDoneCallback callback, int32_t user);

    // --- Board settings, through the active bridge ------------------------------------------
    // The callers test host and device first. Without an active bridge the setters give
    // API_ERR_OPMODE_NOT_INITIALIZED.
    // Selects and activates the bridge of the mode; API_ERR_ACQUISITION_ONGOING first.
    int32_t SetDeviceOpMode(int32_t mode);
    int32_t SetMcuSimWaveform(int32_t waveform);
    // Mode, rate code and waveform in one request, then fresh metadata.
    int32_t SetBoardConfig(int32_t operationMode, int32_t sampleRateCode, int32_t mcuSimWaveform);
    int32_t SetSpiBaudrate(int32_t baudrate);
    // The SPI clock, or a negative status (API_ERR_INCOMPATIBLE_OPMODE without a bridge).
    int32_t GetSpiBaudrate();
    // API_ERR_ACQUISITION_ONGOING, API_ERR_INVALID_REQUEST for a part without registers,
    // API_ERR_UNKNOWN_VALUE (value 0) when the board reported no value.
    int32_t ReadRegister(uint32_t address, uint32_t widthBits, int32_t& value);
    int32_t WriteRegister(uint32_t address, uint32_t widthBits, uint32_t value);
    int32_t RequestMetadata();
    // Selects the part in the catalogue; the ring's unit and the active bridge follow it.
    int32_t SelectPartNo(const char* partNo);

    // --- DAC signal injection ---------------------------------------------------------------
    // API_ERR_NO_DEVICE without a device, API_ERR_INJECTION_RUNNING while it runs, or the bridge's code.
    int32_t StartSignalInjection();
    // API_ERR_INJECTION_NOT_RUNNING when it does not run.
    int32_t StopSignalInjection();
    bool IsInjectionRunning() const { return injectionRunning_.load(); }
    // An injection runs or a stopped one still releases.
    bool IsInjectionBusy();

    // --- Analysis jobs ---------------------------------------------------------------------- Every job
    // claims its engine's busy flag with one test-and-set (API_ERR_SAME_OPERATION_RUNNING when it is taken)
    // and holds it until the analysis has returned, on every exit path. The caller's samples at base +
    // byteOffset, on the single-tone engine.
    int32_t FftPerformCalculation(const uint8_t* base, uint32_t byteOffset, uint32_t count);
    // The newest count ring samples (non-consuming): read = samples copied, available = samples
    // valid in the ring; API_ERR_NO_SAMPLES when fewer than count could be copied.
    int32_t ContinuousAcqCalculate(AnalysisKind kind, uint32_t count, uint32_t& read, int32_t& available);
    // Waits until the ring holds count new samples, then analyses the newest count: API_ERR_CAQ_NOT_RUNNING
    // when continuous acquisition stops (or the controller shuts down) meanwhile, API_ERR_INVALID_INPUT for a
    // count beyond the ring's usable size.
    int32_t ChunkAcqCalculate(AnalysisKind kind, uint32_t count);
    // A blocking single shot into the engine's raw buffer, then the analysis.
    int32_t SingleShotAcqCalculate(AnalysisKind kind, uint32_t count);
    // The asynchronous single shot: the single-shot guard and the claim on the caller's thread,
    // the rest on a job thread that calls back (user, code) once the flag is released.
    int32_t StartSingleShotAnalysisJob(AnalysisKind kind, int64_t count, ResultCallback callback, int32_t user);
    // The asynchronous chunk analysis on the kind's worker (2 to 5): API_ERR_CAQ_NOT_RUNNING without
    // continuous acquisition, API_ERR_SAME_OPERATION_RUNNING while the engine or the worker is busy,
    // API_ERR_INVALID_INPUT for a bad count.
    int32_t PostChunkAnalysisRequest(AnalysisKind kind, int64_t count, ResultCallback callback, int32_t user);
    bool IsAnalysisBusy(AnalysisKind kind) const;
    // Any analysis job holds one of the busy flags.
    bool IsAnalysisRunning() const;

    int32_t FftSingleShotAcqCalculate(uint32_t count) {
        return SingleShotAcqCalculate(AnalysisKind::kSingleTone, count);
    }
    int32_t FftChunkAcqCalculate(uint32_t count) { return ChunkAcqCalculate(AnalysisKind::kSingleTone, count); }
    int32_t Fft2SingleShotAcqCalculate(uint32_t count) { return SingleShotAcqCalculate(AnalysisKind::kTwoTone, count); }
    int32_t Fft2ChunkAcqCalculate(uint32_t count) { return ChunkAcqCalculate(AnalysisKind::kTwoTone, count); }
    int32_t Fft2ContinuousAcqCalculate(uint32_t count, uint32_t& read, int32_t& available) {
        return ContinuousAcqCalculate(AnalysisKind::kTwoTone, count, read, available);
    }
    int32_t IdnlContAcqCalculateHistInlDnl(uint32_t count, uint32_t& read, int32_t& available) {
        return ContinuousAcqCalculate(AnalysisKind::kInlDnl, count, read, available);
    }
    int32_t IdnlChunkAcqCalculate(uint32_t count) { return ChunkAcqCalculate(AnalysisKind::kInlDnl, count); }
    int32_t IdnlSingleShotAcqCalculateHistInlDnl(uint32_t count) {
        return SingleShotAcqCalculate(AnalysisKind::kInlDnl, count);
    }
    int32_t IdnlSingleShotAcqCalculateHistogram(uint32_t count) {
        return SingleShotAcqCalculate(AnalysisKind::kHistogram, count);
    }

    // --- Workers ----------------------------------------------------------------------------
    void StartWorkers();
    // The first step of the clean-up, safe beside export calls still under way: ends continuous
    // acquisition and with it every wait for ring data (API_ERR_CAQ_NOT_RUNNING), cuts a single
    // shot short at its next poll (API_ERR_CONNECTION_SHUTDOWN) and refuses new worker requests.
    void BeginShutdown();
    // BeginShutdown, then asks the workers to stop; with wait, returns once every worker has ended.
    void StopWorkers(bool wait);
    bool IsWorkerRunning(int index) const { return workers_.at(index).running.load(); }
    bool IsWorkerPending(int index) const { return workers_.at(index).IsPending(); }

    // --- Flags of the other jobs ------------------------------------------------------------
    // The claims are test-and-set: true when this caller took the flag.
    bool ClaimUpload() { return !uploadRunning_.exchange(true); }
    void ReleaseUpload() { uploadRunning_.store(false); }
    bool IsUploadRunning() const { return uploadRunning_.load(); }
    JobThreads& Jobs() { return jobs_; }
    // The HTTP link to the service is open and usable.
    bool IsHttpOpen();
    // Starts the upload job, which calls back (user, code): API_ERR_INCOMPATIBLE_OPMODE without
    // the HTTP link, API_ERR_SAME_OPERATION_RUNNING while an upload runs, API_ERR_INVALID_REQUEST
    // when no job thread could be started (then nothing calls back).
    int32_t StartFirmwareUpload(std::string serial, std::string file, ResultCallback callback, int32_t user);

    DeviceComm* Comm() const { return &comm_; }
    DeviceManager* Catalogue() const { return &catalogue_; }
    // The three analysis engines, owned here so that every sample source reaches the same ones.
    FFT_SingleTone& SingleToneEngine() { return *singleTone_; }
    FFT_TwoTone& TwoToneEngine() { return *twoTone_; }
    InlDnl& InlDnlEngine() { return *inlDnl_; }
    Timer& KeepAliveTimer() { return keepAliveTimer_; }
    Timer& DataTimer() { return dataTimer_; }
    Timer& AttachedDevicesTimer() { return attachedTimer_; }
    // Stops every timer thread (with wait: until each has ended).
    void StopTimers(bool wait);

private:
    // Runs one worker's request; workers 2 to 5 serve the analyses.
    int32_t RunWorkerJob(int index, const WorkerRequest& request);
    void WorkerLoop(int index);

    // Analysis steps; the caller holds the kind's claim.
    BusyClaim ClaimAnalysis(AnalysisKind kind);
    // The kind's raw buffer sized to count samples (API_ERR_INVALID_INPUT beyond 32 bits,
    // API_ERR_INVALID_REQUEST without a part).
    int32_t SizeAnalysisBuffer(AnalysisKind kind, uint64_t count, uint8_t*& raw, uint32_t& bytes);
    int32_t Analyse(AnalysisKind kind, const uint8_t* raw, uint32_t count);
    int32_t RunChunkAnalysis(AnalysisKind kind, uint32_t count);
    // The caller holds the kind's claim and the single-shot claim.
    int32_t RunSingleShotAnalysis(AnalysisKind kind, uint32_t count);
    // The claims that an asynchronous single-shot analysis hands to its job thread.
    struct SingleShotAnalysisClaims {
        BusyClaim shot;
        BusyClaim engine;
    };
    static void AnalysisSingleShotThread(DeviceCtrl* ctrl, AnalysisKind kind, uint32_t count,
                                         std::shared_ptr<SingleShotAnalysisClaims> claims, ResultCallback callback,
                                         int32_t user);
    // The acquisition of a single shot whose claim the caller holds; the guard is tested again
    // here, on the thread that runs it.
    int32_t RunSingleShot(uint8_t* destination, uint32_t count);
    // No device: API_ERR_NO_DEVICE; continuous acquisition: API_ERR_CAQ_RUNNING (both logged).
    int32_t CheckSingleShotConditions();
    // Logs the refusal of a request that a single shot keeps waiting: API_ERR_SAQ_RUNNING.
    int32_t RefuseDuringSingleShot();
    // A failed single shot that the clean-up cut short reports the closed link instead of the
    // failure of its last exchange.
    int32_t SingleShotEndCode(int32_t code) const;
    int32_t RunWorkerAnalysis(int index, const WorkerRequest& request);
    // The claim that a posted chunk analysis hands to its worker (empty for worker 1).
    BusyClaim TakeWorkerClaim(int index);

    // The upload's steps, on its job thread.
    int32_t UploadFirmware(const std::string& serial, const std::string& file);

    AbstractBridge* ActiveBridge();
    bool IsDeviceConnected();
    uint32_t BytesPerSample();
    // API_ERR_INVALID_INPUT when count samples do not fit the ring's usable size (or count is negative).
    int32_t CheckRingCount(int64_t count);
    bool ShouldStopWaiting() const { return !continuousRunning_.load() || shuttingDown_.load(); }
    void SetLastGaps(std::vector<GapRecord> gaps);
    void ClearLastGaps();
    // Waits until the data task's (or the injection task's) callback has returned.
    void WaitDataTask(uint32_t taskId);

    DeviceComm& comm_;
    DeviceManager& catalogue_;
    std::unique_ptr<FFT_SingleTone> singleTone_;
    std::unique_ptr<FFT_TwoTone> twoTone_;
    std::unique_ptr<InlDnl> inlDnl_;

    uint32_t keepAliveTaskId_ = 0;
    uint32_t dataTaskId_ = 0;
    uint32_t injectionTaskId_ = 0;
    std::mutex attachedLock_;  // the attached-devices task's creation and period
    uint32_t attachedTaskId_ = 0;
    std::atomic<uint32_t> attachedPeriodMs_{0};

    Timer keepAliveTimer_;
    Timer dataTimer_;
    Timer attachedTimer_;
    ExternalTimers fastExternal_{ExternalTimers::Kind::Fast};
    ExternalTimers slowExternal_{ExternalTimers::Kind::Slow};

    std::atomic<bool> continuousRunning_{false};
    std::atomic<bool> continuousStopping_{false};
    std::atomic<bool> injectionRunning_{false};
    std::atomic<bool> injectionStopping_{false};
    std::atomic<bool> ringReadBusy_{false};
    BusyFlag singleShot_;
    std::atomic<int> settingsAtWork_{0};  // SettingClaims held
    std::atomic<bool> ringWaitBusy_{false};
    std::atomic<bool> uploadRunning_{false};
    std::atomic<bool> shuttingDown_{false};

    std::array<WorkerSlot, kWorkerCount> workers_;
    std::mutex workerClaimsLock_;
    std::array<BusyClaim, kWorkerCount> workerClaims_;
    JobThreads jobs_;

    mutable std::mutex gapsLock_;
    std::vector<GapRecord> lastGaps_;
};

}  // namespace qvtr
