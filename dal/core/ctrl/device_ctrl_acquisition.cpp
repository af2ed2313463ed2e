// The acquisition side of DeviceCtrl: the guards, continuous acquisition into the ring, chunk and
// ring reads, single shots, and the settings that the board's metadata confirms.
#include <algorithm>
#include <chrono>
#include <span>
#include <utility>

#include "dal/core/catalog/device_manager.h"
#include "dal/core/ctrl/device_ctrl.h"
#include "dal/core/log/log.h"
#include "dal/core/ring/ring_buffer.h"
#include "dal/core/status/api_error_code.h"
#include "dal/link/abstract_bridge.h"
#include "dal/link/device_comm.h"
#include "platform/threads.h"

namespace qvtr {

namespace {

using Clock = std::chrono::steady_clock;

int64_t MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The 24-bit packet length of a metadata block (bytes 6 to 8, little-endian).
uint32_t MetadataPacketLength(const MetadataBlock& block) {
    return static_cast<uint32_t>(block[6]) | static_cast<uint32_t>(block[7]) << 8 |
           static_cast<uint32_t>(block[8]) << 16;
}

}  // namespace

uint32_t DeviceCtrl::BytesPerSample() {
    std::shared_ptr<DeviceAttr> attr = catalogue_.GetActiveAttr();
    return attr ? attr->GetBytesPerSample() : 0;
}

// Rejects a negative count, a missing part (zero bytes per sample) and any request whose bytes
// exceed the ring's usable size. For example, 1000 samples at 4 bytes each need 4000 bytes, so
// they are refused if the ring can use only 3999. The product is taken in 64 bits so that the size
// test itself does not wrap for any 32-bit count.
int32_t DeviceCtrl::CheckRingCount(int64_t count) {
    const uint64_t bytesPerSample = BytesPerSample();
    if (count < 0 || bytesPerSample == 0 || static_cast<uint64_t>(count) * bytesPerSample > comm_.Ring().UsableSize()) {
        return API_ERR_INVALID_INPUT;
    }
    return API_OK;
}

// The gap list is swapped in whole under the lock, so a reader on another thread sees either the
// old list or the new one, never a mix.
void DeviceCtrl::SetLastGaps(std::vector<GapRecord> gaps) {
    std::lock_guard<std::mutex> guard(gapsLock_);
    lastGaps_ = std::move(gaps);
}

void DeviceCtrl::ClearLastGaps() {
    std::lock_guard<std::mutex> guard(gapsLock_);
    lastGaps_.clear();
}

// Returns a copy taken under the lock, so the caller may keep it while a later read replaces the
// stored list.
std::vector<GapRecord> DeviceCtrl::GetLastGaps() const {
    std::lock_guard<std::mutex> guard(gapsLock_);
    return lastGaps_;
}

// Stop paths call this after disabling the task's timer, so they do not go on to stop the bridge
// while the task's callback is still running.
void DeviceCtrl::WaitDataTask(uint32_t taskId) { dataTimer_.WaitWhileInCallback(taskId); }

// ---------------------------------------------------------------------------------------------
// Continuous acquisition.

int32_t DeviceCtrl::StartContinuousAcquisition() {
    if (!IsDeviceConnected()) {
        return API_ERR_NO_DEVICE;
    }
    // The flag is claimed here, so of two starts at the same instant only one passes.
    if (continuousRunning_.exchange(true)) {
        LogMessage(LOG_DEBUG,
                   "Reject start continuous acquisition request because continuous acquisition is already running");
        return API_ERR_CAQ_RUNNING;
    }
    // This test comes after the running flag is claimed. Every refusal from here on stores false
    // again, so a failed start never leaves the flag set and blocking later starts.
    if (singleShot_.IsBusy()) {
        continuousRunning_.store(false);
        LogMessage(LOG_DEBUG,
                   "Reject start continuous acquisition request because a singleshot acquisition is running");
        return API_ERR_SAQ_RUNNING;
    }
    AbstractBridge* bridge = ActiveBridge();
    if (bridge == nullptr) {
        continuousRunning_.store(false);
        return API_ERR_INVALID_REQUEST;
    }
    // The ring and the byte counter are emptied before the board starts streaming, so reads and
    // benchmarks of this run see none of an earlier run's data.
    comm_.Ring().Reset();
    comm_.ResetBenchmarkBytes();
    int32_t code = bridge->StartContinuousAcquisition(0);
    if (code != API_OK) {
        continuousRunning_.store(false);
        return code;
    }
    // If the model holds metadata, the data size is posted only when the metadata's packet length
    // differs from the bridge's. Without metadata, the size is posted and metadata is then
    // requested, but only if that post succeeded.
    const uint32_t packetLength = bridge->GetContinuousPacketLength();
    MetadataBlock block{};
    std::shared_ptr<DeviceModel> model = catalogue_.GetActiveModel();
    if (model && model->GetMetadata(block)) {
        if (MetadataPacketLength(block) != packetLength) {
            bridge->PostSetDataSize(packetLength);
        }
    } else if (bridge->PostSetDataSize(packetLength) == API_OK) {
        bridge->PostGetMetadata(nullptr, nullptr);
    }
    // The data task is enabled last, once the bridge has started, so it never polls a board that
    // is not streaming.
    dataTimer_.EnableTimer(dataTaskId_);
    return API_OK;
}

int32_t DeviceCtrl::StopContinuousAcquisition() {
    // Refuses when nothing runs, or when another stop has already claimed the stopping flag, so
    // exactly one of two concurrent stops does the work.
    if (!continuousRunning_.load() || continuousStopping_.exchange(true)) {
        LogMessage(LOG_DEBUG,
                   "Reject stop continuous acquisition request because continuous acquisition is not running");
        return API_ERR_CAQ_NOT_RUNNING;
    }
    // The order is fixed: disable the timer, wait out the task, stop the bridge, and only then
    // clear the running flag. A new start therefore cannot pass its flag test until the bridge has
    // stopped.
    dataTimer_.DisableTimer(dataTaskId_);
    LogMessage(LOG_INFO, "Waiting data acquisition to finish...");
    LogEmptyLine(LOG_INFO);
    WaitDataTask(dataTaskId_);
    if (AbstractBridge* bridge = ActiveBridge()) {
        bridge->StopContinuousAcquisition();
    }
    continuousRunning_.store(false);
    continuousStopping_.store(false);
    return API_OK;
}

// ---------------------------------------------------------------------------------------------
// Ring reads.

int32_t DeviceCtrl::CheckChunkRequest() {
    // The order of the tests decides which code a caller gets when several conditions hold. The
    // check runs again after the flags are claimed, because another reader may claim them in
    // between.
    if (!continuousRunning_.load()) {
        return API_ERR_CAQ_NOT_RUNNING;
    }
    // A blocking read holds both flags; its callers learn that it is a waiting read.
    if (ringWaitBusy_.load()) {
        LogMessage(LOG_DEBUG, "Reject continuous acquisition request if a wait ring acquisition is running");
        return API_ERR_RING_ACQUISITION_RUNNING;
    }
    if (ringReadBusy_.load()) {
        LogMessage(LOG_DEBUG, "Reject continuous acquisition request if another continuous acquisition is running");
        return API_ERR_CAQ_RUNNING;
    }
    if (singleShot_.IsBusy()) {
        LogMessage(LOG_DEBUG, "Reject continuous acquisition request if a singleshot acquisition is running");
        return API_ERR_SAQ_RUNNING;
    }
    return API_OK;
}

int32_t DeviceCtrl::GetChunk(uint8_t* destination, int32_t count) {
    int32_t code = CheckChunkRequest();
    if (code != API_OK) {
        return code;
    }
    code = CheckRingCount(count);
    // A null destination is accepted only for a count of zero, which returns at once without
    // touching the ring.
    if (code != API_OK || (destination == nullptr && count > 0)) {
        return API_ERR_INVALID_INPUT;
    }
    // The wait flag is claimed before the read flag. If a non-blocking ReadRing already holds the
    // read flag, the wait flag is handed back so that neither flag stays set.
    if (ringWaitBusy_.exchange(true)) {
        return API_ERR_RING_ACQUISITION_RUNNING;
    }
    if (ringReadBusy_.exchange(true)) {
        ringWaitBusy_.store(false);
        return API_ERR_CAQ_RUNNING;
    }
    // Clears both flags and passes the result through, so every exit after the claims releases
    // them in one call.
    auto release = [this](int32_t result) {
        ringReadBusy_.store(false);
        ringWaitBusy_.store(false);
        return result;
    };
    if (count == 0) {
        return release(API_OK);
    }
    const uint32_t bytesPerSample = BytesPerSample();
    const uint32_t bytes = static_cast<uint32_t>(count) * bytesPerSample;
    RingBuffer& ring = comm_.Ring();
    // The wait counts whole samples only. A fill of 4003 bytes at 4 bytes per sample is 1000
    // samples, enough for a count of 1000 but not for 1001.
    while (ring.Fill() / bytesPerSample < static_cast<uint32_t>(count)) {
        if (ShouldStopWaiting()) {
            return release(API_ERR_CAQ_NOT_RUNNING);
        }
        vrl::platform::SleepMilliseconds(kPollMs);
    }
    // Reads with partial set to false and retries until the full byte count arrives. The gap list
    // is cleared before each attempt and stored only on the attempt that succeeds.
    for (;;) {
        ClearLastGaps();
        std::vector<GapRecord> gaps;
        uint32_t fillBefore = 0;
        const uint32_t read = ring.Read(destination, bytes, &fillBefore, &gaps, false);
        if (read == bytes) {
            SetLastGaps(std::move(gaps));
            break;
        }
        // Both loops leave through the release lambda, so a stop during the wait frees the flags
        // and reports that acquisition is not running.
        if (ShouldStopWaiting()) {
            return release(API_ERR_CAQ_NOT_RUNNING);
        }
        vrl::platform::SleepMilliseconds(kPollMs);
    }
    return release(API_OK);
}

// Does not wait: with partial set, it may return fewer samples than asked. The read and available
// outputs are written only when the call gets past its checks.
int32_t DeviceCtrl::ReadRing(uint8_t* destination, int32_t count, bool partial, int32_t& read, int32_t& available) {
    int32_t code = CheckChunkRequest();
    if (code != API_OK) {
        return code;
    }
    if (CheckRingCount(count) != API_OK || (destination == nullptr && count > 0)) {
        return API_ERR_INVALID_INPUT;
    }
    // Claims only the read flag. When that flag is taken, the code tells a blocking GetChunk,
    // which also holds the wait flag, apart from another ReadRing.
    if (ringReadBusy_.exchange(true)) {
        return ringWaitBusy_.load() ? API_ERR_RING_ACQUISITION_RUNNING : API_ERR_CAQ_RUNNING;
    }
    const uint32_t bytesPerSample = BytesPerSample();
    std::vector<GapRecord> gaps;
    uint32_t fillBefore = 0;
    const uint32_t bytes =
        comm_.Ring().Read(destination, static_cast<uint32_t>(count) * bytesPerSample, &fillBefore, &gaps, partial);
    SetLastGaps(std::move(gaps));
    // Both outputs are in whole samples. With 4 bytes per sample, 4003 bytes filled before the
    // read give 1000 available, and a read of 2002 bytes gives 500 read.
    read = static_cast<int32_t>(bytes / bytesPerSample);
    available = static_cast<int32_t>(fillBefore / bytesPerSample);
    ringReadBusy_.store(false);
    return API_OK;
}

// ---------------------------------------------------------------------------------------------
// Single shots.

namespace {

void LogSecondSingleShot() {
    LogMessage(LOG_DEBUG,
               "Reject singleshot acquisition request because another singleshot acquisition is already running");
}

}  // namespace

// Used both when a request is accepted and again when the shot runs, possibly on a job thread. For
// that reason it does not look at the single-shot flag itself.
int32_t DeviceCtrl::CheckSingleShotConditions() {
    if (!IsDeviceConnected()) {
        LogMessage(LOG_DEBUG, "Reject singleshot acquisition request because device is not connected");
        return API_ERR_NO_DEVICE;
    }
    if (continuousRunning_.load()) {
        LogMessage(LOG_DEBUG, "Reject singleshot acquisition request because continuous acquisition is running");
        return API_ERR_CAQ_RUNNING;
    }
    return API_OK;
}

int32_t DeviceCtrl::CheckSingleShotRequest() {
    if (int32_t code = CheckSingleShotConditions(); code != API_OK) {
        return code;
    }
    if (singleShot_.IsBusy()) {
        LogSecondSingleShot();
        return API_ERR_SAQ_RUNNING;
    }
    return API_OK;
}

// The empty claim returned on each refusal replaces the one taken above, which is dropped with it.
BusyClaim DeviceCtrl::ClaimSingleShot(int32_t& code) {
    code = CheckSingleShotRequest();
    if (code != API_OK) {
        return BusyClaim();
    }
    BusyClaim claim = singleShot_.TryClaim();
    if (!claim) {
        LogSecondSingleShot();
        code = API_ERR_SAQ_RUNNING;
        return BusyClaim();
    }
    // A continuous start claims its own flag before it tests this one: of the two that meet
    // here, one gives way.
    if (continuousRunning_.load()) {
        LogMessage(LOG_DEBUG, "Reject singleshot acquisition request because continuous acquisition is running");
        code = API_ERR_CAQ_RUNNING;
        return BusyClaim();
    }
    // A setter counts itself before it tests this flag, and the flag is set before the count is
    // tested here: of a setter and a single shot that meet, at least one gives way.
    if (settingsAtWork_.load() != 0) {
        LogMessage(LOG_DEBUG, "Reject singleshot acquisition request because a board setting is being changed");
        code = API_ERR_SAQ_RUNNING;
        return BusyClaim();
    }
    return claim;
}

int32_t DeviceCtrl::CheckNoSingleShot() { return singleShot_.IsBusy() ? RefuseDuringSingleShot() : API_OK; }

SettingClaim DeviceCtrl::ClaimSetting(int32_t& code) {
    // The claim is built, and so counted, before the single-shot flag is tested. This is the
    // setter's half of the ordering described in ClaimSingleShot. On refusal the counted claim is
    // dropped.
    SettingClaim claim(&settingsAtWork_);
    if (singleShot_.IsBusy()) {
        code = RefuseDuringSingleShot();
        return SettingClaim();
    }
    code = API_OK;
    return claim;
}

int32_t DeviceCtrl::RefuseDuringSingleShot() {
    LogMessage(LOG_DEBUG, "Request rejected because a singleshot acquisition is running");
    return API_ERR_SAQ_RUNNING;
}

// The synchronous path keeps the claim on its own stack until RunSingleShot returns, so a second
// shot is refused for the whole acquisition.
int32_t DeviceCtrl::SingleShotAcquisition(uint8_t* destination, uint32_t count) {
    if (destination == nullptr) {
        return API_ERR_INVALID_INPUT;
    }
    int32_t code = API_OK;
    BusyClaim claim = ClaimSingleShot(code);
    if (!claim) {
        return code;
    }
    return RunSingleShot(destination, count);
}

// During shutdown any failure is reported as a shutdown, while success passes through unchanged.
int32_t DeviceCtrl::SingleShotEndCode(int32_t code) const {
    return code != API_OK && shuttingDown_.load() ? API_ERR_CONNECTION_SHUTDOWN : code;
}

int32_t DeviceCtrl::RunSingleShot(uint8_t* destination, uint32_t count) {
    // The board may have gone since the request was accepted on the caller's thread.
    int32_t code = CheckSingleShotConditions();
    if (code != API_OK) {
        return SingleShotEndCode(code);
    }
    ClearLastGaps();
    // Only data loss leads to a retry, and at most kSingleShotRestarts times, so there are that
    // many attempts plus one. With a limit of 2 there are three attempts, and the gaps of the last
    // attempt are what remain stored.
    for (int restarts = 0;; ++restarts) {
        std::vector<GapRecord> gaps;
        code = comm_.AcquireSamples(destination, count, &gaps);
        SetLastGaps(std::move(gaps));
        if (code != API_ERR_DATA_LOSS || restarts == kSingleShotRestarts) {
            break;
        }
        LogMessage(LOG_INFO,
                   "Data loss detected in requested data without discontinuities: Discard data acquired so far, and "
                   "resume the entire data acquisition");
        // The restart's data are all new: the discarded attempt's losses are no longer reported.
        ClearLastGaps();
    }
    if (code == API_OK) {
        LogMessage(
            LOG_INFO,
            "Requested data without discontinuities was entirely received in user buffer: %u samples (with code: %d)",
            count, code);
    } else {
        LogMessage(LOG_INFO,
                   "Requested data without discontinuities received in user buffer failed: %u samples (with code: %d)",
                   count, code);
    }
    return SingleShotEndCode(code);
}

void DeviceCtrl::SingleShotAcquisitionThread(DeviceCtrl* ctrl, uint8_t* destination, uint32_t count,
                                             std::shared_ptr<BusyClaim> claim, ResultCallback callback, int32_t user) {
    const int32_t code = RunJobBody([&] { return ctrl->RunSingleShot(destination, count); });
    // Released first, so that the callback may start the next single shot.
    claim->Release();
    if (callback != nullptr) {
        callback(user, code);
    }
}

// Returns API_OK as soon as the job has started; the acquisition's own result reaches the caller
// only through the callback.
int32_t DeviceCtrl::StartSingleShotJob(uint8_t* destination, uint32_t count, ResultCallback callback, int32_t user) {
    if (destination == nullptr) {
        return API_ERR_INVALID_INPUT;
    }
    int32_t code = API_OK;
    // The claim is held in a shared pointer so that the copy captured by the job keeps it alive
    // until the job thread releases it.
    auto claim = std::make_shared<BusyClaim>(ClaimSingleShot(code));
    if (!*claim) {
        return code;
    }
    // A job that cannot start drops its claim with it.
    const bool started = jobs_.Start([this, destination, count, claim, callback, user]() {
        SingleShotAcquisitionThread(this, destination, count, claim, callback, user);
    });
    return started ? API_OK : API_ERR_INVALID_REQUEST;
}

// A bridge that is still releasing an earlier acquisition also counts as ongoing, even after both
// flags have been cleared.
bool DeviceCtrl::IsAcquisitionOngoing() {
    if (continuousRunning_.load() || singleShot_.IsBusy()) {
        return true;
    }
    AbstractBridge* bridge = ActiveBridge();
    return bridge != nullptr && bridge->IsAcquisitionReleasing();
}

// ---------------------------------------------------------------------------------------------
// Settings confirmed by the board's metadata.

int32_t DeviceCtrl::SetActiveMikrobusSlot(uint8_t slot) {
    int32_t code = API_OK;
    // The setting claim is held until return, through the confirmation wait, so single shots are
    // refused until the board reports the new slot.
    SettingClaim setting = ClaimSetting(code);
    if (!setting) {
        return code;
    }
    std::shared_ptr<DeviceModel> model = catalogue_.GetActiveModel();
    // Mode 0 stands for a model that is missing or has no operation mode yet.
    const int32_t mode = model ? model->GetOpMode() : 0;
    if (mode == 0) {
        return API_ERR_DATA_NOT_AVAILABLE;
    }
    if (slot != 1 && slot != 2) {
        code = API_ERR_INVALID_INPUT;
    } else if (mode == QVTR_DOP_MCU_SIM) {
        code = API_ERR_INVALID_REQUEST;
    }
    if (code != API_OK) {
        LogMessage(LOG_ERROR, "Set active slot failed with code: %d", code);
        return code;
    }
    AbstractBridge* bridge = ActiveBridge();
    code = bridge != nullptr ? bridge->SelectSlot(slot) : API_ERR_INVALID_REQUEST;
    if (code != API_OK) {
        LogMessage(LOG_ERROR, "Set active slot failed with code: %d", code);
        return code;
    }
    // Only this operation mode waits for the metadata to confirm the slot; every other mode
    // succeeds once the bridge accepts the selection.
    if (mode != QVTR_DOP_FW_ACQ_SPI) {
        return API_OK;
    }
    const auto start = Clock::now();
    // The slot is tested before the time limit, so a confirmation that arrives just past the limit
    // still succeeds. Each round sleeps and then asks the board for fresh metadata.
    for (;;) {
        if (model->GetActiveSlot() == slot) {
            return API_OK;
        }
        if (MillisecondsSince(start) > kConfirmLimitMs) {
            return API_ERR_CONFIRMATION_TIMEOUT;
        }
        vrl::platform::SleepMilliseconds(kConfirmStepMs);
        code = bridge->GetMetadata();
        if (code != API_OK) {
            LogMessage(LOG_ERROR, "Request device info metadata failed with code: %d", code);
            return code;
        }
    }
}

int32_t DeviceCtrl::SetQvtrSampleRate(uint32_t rateCode) {
    int32_t code = API_OK;
    SettingClaim setting = ClaimSetting(code);
    if (!setting) {
        return code;
    }
    std::shared_ptr<DeviceModel> model = catalogue_.GetActiveModel();
    const int32_t mode = model ? model->GetOpMode() : 0;
    if (mode == 0) {
        LogMessage(LOG_ERROR,
                   "Data not available: the current device operation mode is not yet available to validate "
                   "the requested qvtr sample rate");
        LogMessage(LOG_ERROR, "Set sample rate failed with code: %d", API_ERR_DATA_NOT_AVAILABLE);
        return API_ERR_DATA_NOT_AVAILABLE;
    }
    // The rate code must be one of those listed for this part and operation mode. An empty list
    // means the mode takes no rate at all, reported as an invalid request rather than invalid
    // input.
    std::span<const uint32_t> codes = model->Attr().GetSupportedQvtrSampleRates(mode);
    if (codes.empty()) {
        LogMessage(LOG_ERROR, "Set sample rate failed with code: %d", API_ERR_INVALID_REQUEST);
        return API_ERR_INVALID_REQUEST;
    }
    if (std::find(codes.begin(), codes.end(), rateCode) == codes.end()) {
        LogMessage(LOG_ERROR, "Invalid input: requested sample rate is not supported by this device");
        LogMessage(LOG_ERROR, "Set sample rate failed with code: %d", API_ERR_INVALID_INPUT);
        return API_ERR_INVALID_INPUT;
    }
    AbstractBridge* bridge = ActiveBridge();
    code = bridge != nullptr ? bridge->SetSampleRate(rateCode) : API_ERR_INVALID_REQUEST;
    if (code != API_OK) {
        LogMessage(LOG_ERROR, "Request set sample rate failed with code: %d", code);
        LogMessage(LOG_ERROR, "Set sample rate failed with code: %d", code);
        return code;
    }
    // The clock starts after the bridge has accepted the rate. The model's current rate is tested
    // once before the loop, so no sleep is spent when it already matches.
    const auto start = Clock::now();
    if (model->GetQvtrSampleRate() == rateCode) {
        return API_OK;
    }
    for (;;) {
        if (MillisecondsSince(start) > kConfirmLimitMs) {
            return API_ERR_CONFIRMATION_TIMEOUT;
        }
        vrl::platform::SleepMilliseconds(kConfirmStepMs);
        code = bridge->GetMetadata();
        if (code != API_OK) {
            LogMessage(LOG_ERROR, "Request device info metadata failed with code: %d", code);
            return code;
        }
        if (model->GetQvtrSampleRate() == rateCode) {
            return API_OK;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// DAC signal injection.

int32_t DeviceCtrl::StartSignalInjection() {
    if (!IsDeviceConnected()) {
        LogMessage(LOG_DEBUG, "Reject signal injection request because device is not connected");
        return API_ERR_NO_DEVICE;
    }
    // Claimed before the bridge call, so of two concurrent starts only one reaches the bridge; a
    // bridge failure gives the flag back.
    if (injectionRunning_.exchange(true)) {
        LogMessage(LOG_DEBUG, "Reject start signal injection request because signal injection is already running");
        return API_ERR_INJECTION_RUNNING;
    }
    AbstractBridge* bridge = ActiveBridge();
    const int32_t code = bridge != nullptr ? bridge->StartSignalInjection() : API_ERR_INVALID_REQUEST;
    if (code != API_OK) {
        injectionRunning_.store(false);
        return code;
    }
    dataTimer_.EnableTimer(injectionTaskId_);
    return API_OK;
}

int32_t DeviceCtrl::StopSignalInjection() {
    // Follows the same stop order as continuous acquisition: the injection task is disabled and
    // waited out before the bridge stops and the flags clear.
    if (!injectionRunning_.load() || injectionStopping_.exchange(true)) {
        LogMessage(LOG_DEBUG, "Reject stop signal injection request because signal injection is not running");
        return API_ERR_INJECTION_NOT_RUNNING;
    }
    dataTimer_.DisableTimer(injectionTaskId_);
    WaitDataTask(injectionTaskId_);
    if (AbstractBridge* bridge = ActiveBridge()) {
        bridge->StopSignalInjection();
    }
    injectionRunning_.store(false);
    injectionStopping_.store(false);
    return API_OK;
}

}  // namespace qvtr
