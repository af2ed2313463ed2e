/*
 * Turns bridge API calls into TxRequests queued on a DeviceComm, with this bridge as executor, and
 * carries them out when the pump thread hands them back. Each Post variant only queues a request.
 * Each blocking variant queues an urgent request and then waits on comm_ for its result. On the
 * pump thread, ProcessRequest sends the command letter for each request type, and ProcessReply
 * passes DataPolling replies to StoreReceivedSamples, which keeps partial samples in a carry
 * buffer between replies. Mode switches poll board metadata until the active module matches or
 * kOpModeConfirmMs passes. In this class many operations only return API_ERR_INCOMPATIBLE_OPMODE.
 */
#include "dal/link/abstract_bridge.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "dal/core/catalog/device_manager.h"
#include "dal/core/log/log.h"
#include "dal/core/status/api_error_code.h"
#include "dal/link/command_header.h"
#include "dal/link/device_comm.h"
#include "dal/link/operation_mode.h"
#include "dal/link/request_type.h"
#include "dal/link/transaction_status.h"

namespace qvtr {

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so changes to the wall clock cannot lengthen or shorten the confirmation
// waits that use it.
int64_t MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Blocks the calling thread; the metadata polling loops use it between requests.
void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Converts a RequestType into the int32_t form that TxRequest.type and the comm_ calls take.
constexpr int32_t T(RequestType type) { return static_cast<int32_t>(type); }

}  // namespace

// Keeps references only, so comm and catalogue must outlive the bridge.
AbstractBridge::AbstractBridge(DeviceComm& comm, DeviceManager& catalogue) : comm_(comm), catalogue_(catalogue) {}

AbstractBridge::~AbstractBridge() = default;

// mode goes into every posted request as executorMode and is the target of activate_bridge_mode;
// modeByte is what CheckOpMode compares against the model's raw op mode.
void AbstractBridge::SetOperationMode(int32_t mode, uint8_t modeByte) {
    operationMode_ = mode;
    modeByte_ = modeByte;
}

// Asks the catalogue on each call, so the result may be null or a different model between calls;
// every caller here checks it.
std::shared_ptr<DeviceModel> AbstractBridge::Model() const { return catalogue_.GetActiveModel(); }

// Gives 0 when no model is active; StoreReceivedSamples then stores nothing, and PacketLengthFor
// falls to its minimum length.
uint8_t AbstractBridge::BytesPerSample() const {
    auto model = Model();
    return model ? model->Attr().GetBytesPerSample() : 0;
}

// ---------------------------------------------------------------------------------------------
// Mode checks and the operations every bridge shares.

int32_t AbstractBridge::CheckOpMode() {
    // With no active model the bridge counts as incompatible, as it does when the model's raw op
    // mode byte differs from modeByte_.
    auto model = Model();
    if (!model || static_cast<uint8_t>(model->GetRawOpMode()) != modeByte_) {
        return API_ERR_INCOMPATIBLE_OPMODE;
    }
    return API_OK;
}

// Does nothing in this class, so an AbortMcu request run by the pump reports API_OK.
int32_t AbstractBridge::AbortDeviceActivity() { return API_OK; }

int32_t AbstractBridge::RestoreOpMode() { return API_OK; }

// SetDeviceOpMode returns early, without posting, when the board already reports operationMode_.
int32_t AbstractBridge::activate_bridge_mode() { return SetDeviceOpMode(operationMode_); }

// ---------------------------------------------------------------------------------------------
// Posting and waiting.

uint32_t AbstractBridge::PostRequest(int32_t type, int32_t priority, int32_t argument, void* payload,
                                     PayloadRelease release, RequestDone done, void* user, int32_t maxSame,
                                     bool awaited) {
    // Value-initialised so every field not set below is zero. id stays 0 here; a return of 0 from
    // Post means the request was refused, and callers report that as API_ERR_SIMILAR_REQUEST.
    TxRequest request{};
    request.type = type;
    request.id = 0;
    request.priority = priority;
    request.argument = argument;
    request.payload = payload;
    request.payloadRelease = release;
    request.executor = this;
    request.executorMode = operationMode_;
    request.done = done;
    request.user = user;
    // awaited is true only when PostAndWait calls this, because only that path waits on the
    // returned id.
    return comm_.Post(request, maxSame, awaited);
}

int32_t AbstractBridge::PostSimple(int32_t type, int32_t priority, int32_t argument, void* payload, int32_t maxSame) {
    // Passes no release and no done callback, so the caller keeps ownership of payload whatever
    // the outcome.
    if (requestsDisabled_) {
        return API_ERR_INCOMPATIBLE_OPMODE;
    }
    uint32_t id = PostRequest(type, priority, argument, payload, nullptr, nullptr, nullptr, maxSame);
    return id != 0 ? API_OK : API_ERR_SIMILAR_REQUEST;
}

// Calls release itself on each path where the request never enters the queue, so the payload is
// released once either way. After a successful post, the release travels with the request.
int32_t AbstractBridge::PostAndWait(int32_t type, int32_t priority, int32_t argument, void* payload,
                                    PayloadRelease release, int32_t maxSame) {
    if (requestsDisabled_) {
        if (release != nullptr) {
            release(this, payload);
        }
        return API_ERR_INCOMPATIBLE_OPMODE;
    }
    uint32_t id = PostRequest(type, priority, argument, payload, release, nullptr, nullptr, maxSame, true);
    if (id == 0) {
        if (release != nullptr) {
            release(this, payload);
        }
        return API_ERR_SIMILAR_REQUEST;
    }
    // Waits for this request's own id, not the newest request of the type, and returns its result
    // code.
    return comm_.WaitRequestCompletion(type, id);
}

int32_t AbstractBridge::WaitLatestRequest(int32_t type) {
    // None and Last are not real request types, so they are refused before comm_ is asked.
    if (type == T(RequestType::None) || type == T(RequestType::Last)) {
        return API_ERR_INVALID_INPUT;
    }
    return comm_.WaitLatestRequest(type);
}

// Keeps the link alive with a GetMetadata request that has no callback, not with a KeepAlive
// request.
int32_t AbstractBridge::KeepAlive() { return PostGetMetadata(nullptr, nullptr); }

int32_t AbstractBridge::PostKeepAlive() { return PostSimple(T(RequestType::KeepAlive), kPriorityNormal, 0); }

int32_t AbstractBridge::PostGetMetadata(RequestDone done, void* user) {
    if (requestsDisabled_) {
        return API_ERR_INCOMPATIBLE_OPMODE;
    }
    uint32_t id = PostRequest(T(RequestType::GetMetadata), kPriorityNormal, 0, nullptr, nullptr, done, user);
    return id != 0 ? API_OK : API_ERR_SIMILAR_REQUEST;
}

int32_t AbstractBridge::PostGetMetadataUrgent() { return PostSimple(T(RequestType::GetMetadata), kPriorityUrgent, 0); }

// Blocks until the newest GetMetadata request has completed, whether it was posted here or was
// already queued.
int32_t AbstractBridge::GetMetadata() {
    if (requestsDisabled_) {
        return API_ERR_INCOMPATIBLE_OPMODE;
    }
    // A refusal means an urgent one is already queued; waiting for it serves as well.
    (void)PostSimple(T(RequestType::GetMetadata), kPriorityUrgent, 0);
    return WaitLatestRequest(T(RequestType::GetMetadata));
}

// An argument of 1 asks for the DFU reset; ProcessRequest reads it back as argument != 0.
int32_t AbstractBridge::PostResetBridge(bool dfu, int32_t priority) {
    return PostSimple(T(RequestType::ResetBridge), priority, dfu ? 1 : 0);
}

// A failed post is returned at once. Otherwise the call waits for the newest ResetBridge request,
// which may be one posted earlier. SetRealtime and SetBulk below work the same way.
int32_t AbstractBridge::ResetBridge(bool dfu) {
    int32_t code = PostResetBridge(dfu, kPriorityUrgent);
    return code != API_OK ? code : WaitLatestRequest(T(RequestType::ResetBridge));
}

int32_t AbstractBridge::PostSetRealtime(int32_t priority) {
    return PostSimple(T(RequestType::SetRealtime), priority, 0);
}

int32_t AbstractBridge::SetRealtime() {
    int32_t code = PostSetRealtime(kPriorityUrgent);
    return code != API_OK ? code : WaitLatestRequest(T(RequestType::SetRealtime));
}

int32_t AbstractBridge::PostSetBulk(int32_t priority) { return PostSimple(T(RequestType::SetBulk), priority, 0); }

int32_t AbstractBridge::SetBulk() {
    int32_t code = PostSetBulk(kPriorityUrgent);
    return code != API_OK ? code : WaitLatestRequest(T(RequestType::SetBulk));
}

// The disabled check comes before the size check. A size above INT32_MAX becomes negative in the
// int32_t argument, and ProcessRequest casts it back: 3000000000 goes through unchanged.
int32_t AbstractBridge::PostSetDataSize(uint32_t bytes) {
    if (requestsDisabled_) {
        return API_ERR_INCOMPATIBLE_OPMODE;
    }
    if (bytes == 0) {
        return API_ERR_INVALID_INPUT;
    }
    return PostSimple(T(RequestType::SetDataSize), kPriorityNormal, static_cast<int32_t>(bytes));
}

// Same checks as PostSetDataSize, but posts urgently and waits for this request's own result.
int32_t AbstractBridge::SetDataSize(uint32_t bytes) {
    if (requestsDisabled_) {
        return API_ERR_INCOMPATIBLE_OPMODE;
    }
    if (bytes == 0) {
        return API_ERR_INVALID_INPUT;
    }
    return PostAndWait(T(RequestType::SetDataSize), kPriorityUrgent, static_cast<int32_t>(bytes));
}

// Clears the queue, checks that the mode has a board byte, and reads the current mode through
// metadata. It then either returns, aborting leftover firmware activity once per connect, or posts
// an urgent SetDeviceOpmode that the pump carries out with confirmation.
int32_t AbstractBridge::SetDeviceOpMode(int32_t mode) {
    if (requestsDisabled_) {
        return API_ERR_INCOMPATIBLE_OPMODE;
    }
    // Comes first, so the queue is cleared even when the mode is then refused as invalid input.
    comm_.ClearQueue();
    // Refused before the metadata round trip, which could take the whole confirm time.
    uint8_t modeByte = OperationModeToBoardOpmode(mode);
    if (modeByte == kBoardOpmodeNone) {
        return API_ERR_INVALID_INPUT;
    }
    // Can take up to kOpModeConfirmMs while it polls metadata.
    const int32_t current = ReadOpModeType();
    if (!comm_.IsLinkUsable()) {
        return comm_.DeadLinkCode();  // the board is gone: no request can confirm anything
    }
    if (current == mode) {
        // The first request after a connect stops whatever the firmware still runs from before.
        if (comm_.ConsumeBoardAbort()) {
            return AbortMcu();
        }
        return API_OK;
    }
    return PostAndWait(T(RequestType::SetDeviceOpmode), kPriorityUrgent, modeByte);
}

// Clears the model's metadata so an old active module cannot be read. It then asks for metadata
// every 10 ms until the module byte is non-zero, the link fails, or the confirm time has passed. A
// byte still at 0 goes to BoardOpmodeToOperationMode as it is.
int32_t AbstractBridge::ReadOpModeType() {
    auto model = Model();
    if (!model) {
        return dop_unknown;
    }
    model->ClearMetadata();
    (void)GetMetadata();
    const auto start = Clock::now();
    uint8_t modeByte = model->GetMetadataActiveModule();
    // Uses <=, so one more poll can start when the elapsed time exactly equals the limit.
    while (modeByte == 0 && MsSince(start) <= kOpModeConfirmMs && comm_.IsLinkUsable()) {
        SleepMs(10);
        (void)GetMetadata();
        modeByte = model->GetMetadataActiveModule();
    }
    return BoardOpmodeToOperationMode(modeByte);
}

// Refused here, so this class never posts a SelectSlot request, though ProcessRequest still
// carries one out if it is queued.
int32_t AbstractBridge::PostSelectSlot(uint8_t) { return API_ERR_INCOMPATIBLE_OPMODE; }

int32_t AbstractBridge::SelectSlot(uint8_t) { return API_ERR_INCOMPATIBLE_OPMODE; }

// No release is given, so the caller keeps ownership of buffer.
int32_t AbstractBridge::PostDataPolling(uint8_t* buffer) {
    return PostSimple(T(RequestType::DataPolling), kPriorityNormal, 0, buffer, 2);
}

int32_t AbstractBridge::DataPolling(uint8_t* buffer) {
    return PostAndWait(T(RequestType::DataPolling), kPriorityUrgent, 0, buffer, nullptr, 2);
}

int32_t AbstractBridge::PostAbortMcu() { return PostSimple(T(RequestType::AbortMcu), kPriorityUrgent, 0); }

int32_t AbstractBridge::AbortMcu() { return PostAndWait(T(RequestType::AbortMcu), kPriorityUrgent, 0); }

// The argument is ignored. carryReset_ makes the next stored reply drop any partial sample left
// from an earlier stream before the new stream begins.
int32_t AbstractBridge::StartContinuousAcquisition(uint32_t) {
    acquisitionReleasing_.store(false);
    carryReset_.store(true);
    comm_.BeginDataStream();
    return API_OK;
}

// IsAcquisitionReleasing reports true only while queued DataPolling requests are purged. comm_ is
// told stage 1 before the purge and stage 2 after it.
int32_t AbstractBridge::StopContinuousAcquisition() {
    comm_.NotifyReleaseDone(1);
    acquisitionReleasing_.store(true);
    comm_.PurgeRequests(T(RequestType::DataPolling));
    acquisitionReleasing_.store(false);
    comm_.NotifyReleaseDone(2);
    return API_OK;
}

bool AbstractBridge::IsAcquisitionReleasing() { return acquisitionReleasing_.load(); }

// Computed in 64 bits, so a very large sample count cannot overflow before the clamp. For example,
// 100 samples of 3 bytes gives (100 + 2) * 3 = 306, which is then held between kMinPacketLength
// and kMaxPacketLength.
uint32_t AbstractBridge::PacketLengthFor(uint32_t samples) const {
    const uint64_t length = (static_cast<uint64_t>(samples) + 2) * BytesPerSample();
    return static_cast<uint32_t>(std::clamp<uint64_t>(length, kMinPacketLength, kMaxPacketLength));
}

uint32_t AbstractBridge::GetSingleShotPacketLength(uint32_t samples) { return PacketLengthFor(samples); }

// Uses kDefaultChunkSamples unless the active model reports its sample rate in ksps, and then
// takes the chunk size the model gives for that rate.
uint32_t AbstractBridge::GetContinuousPacketLength() {
    uint32_t chunk = kDefaultChunkSamples;
    auto model = Model();
    uint32_t ksps = 0;
    if (model && model->GetMetadataKsps(ksps) == API_OK) {
        chunk = model->Attr().GetChunkSamplesForKsps(ksps);
    }
    return PacketLengthFor(chunk);
}

// Blocks on an urgent DataPolling request; AcquireData below only queues a normal one.
int32_t AbstractBridge::AcquireDataAndWait(uint8_t* buffer) {
    if (requestsDisabled_) {
        return API_ERR_INCOMPATIBLE_OPMODE;
    }
    return DataPolling(buffer);
}

int32_t AbstractBridge::AcquireData(uint8_t* buffer) {
    if (requestsDisabled_) {
        return API_ERR_INCOMPATIBLE_OPMODE;
    }
    return PostDataPolling(buffer);
}

int32_t AbstractBridge::InjectSignal() { return API_ERR_INCOMPATIBLE_OPMODE; }
int32_t AbstractBridge::GetSpiBaudrate() { return API_ERR_INCOMPATIBLE_OPMODE; }
int32_t AbstractBridge::PostSetBoardConfig(const BoardConfig&) { return API_ERR_INCOMPATIBLE_OPMODE; }
int32_t AbstractBridge::SetBoardConfig(const BoardConfig&) { return API_ERR_INCOMPATIBLE_OPMODE; }
int32_t AbstractBridge::PostSetSampleRate(uint32_t) { return API_ERR_INCOMPATIBLE_OPMODE; }
int32_t AbstractBridge::SetSampleRate(uint32_t) { return API_ERR_INCOMPATIBLE_OPMODE; }
int32_t AbstractBridge::PostSetMcuSimWaveform(int32_t) { return API_ERR_INCOMPATIBLE_OPMODE; }
int32_t AbstractBridge::SetMcuSimWaveform(int32_t) { return API_ERR_INCOMPATIBLE_OPMODE; }
int32_t AbstractBridge::PostSetSpiBaudrate(int32_t) { return API_ERR_INCOMPATIBLE_OPMODE; }
int32_t AbstractBridge::SetSpiBaudrate(int32_t) { return API_ERR_INCOMPATIBLE_OPMODE; }
int32_t AbstractBridge::PostSetSpiMode(int32_t) { return API_ERR_INCOMPATIBLE_OPMODE; }
int32_t AbstractBridge::PostSpiGpioSetup(uint16_t, int32_t, uint8_t) { return API_ERR_INCOMPATIBLE_OPMODE; }
int32_t AbstractBridge::PostSpiGpioManip(uint16_t, int32_t, uint16_t) { return API_ERR_INCOMPATIBLE_OPMODE; }
int32_t AbstractBridge::ConfigureSpi() { return API_ERR_INCOMPATIBLE_OPMODE; }
int32_t AbstractBridge::ReadRegister(uint8_t, uint8_t) { return API_ERR_INCOMPATIBLE_OPMODE; }
int32_t AbstractBridge::WriteRegister(uint8_t, uint8_t, uint32_t) { return API_ERR_INCOMPATIBLE_OPMODE; }
int32_t AbstractBridge::PostBootloaderScan() { return API_ERR_INCOMPATIBLE_OPMODE; }
int32_t AbstractBridge::PostBootloaderStatus() { return API_ERR_INCOMPATIBLE_OPMODE; }
int32_t AbstractBridge::BootloaderScan() { return API_ERR_INCOMPATIBLE_OPMODE; }
int32_t AbstractBridge::PostBootloaderMode(const std::string&) { return API_ERR_INCOMPATIBLE_OPMODE; }
int32_t AbstractBridge::BootloaderMode(const std::string&) { return API_ERR_INCOMPATIBLE_OPMODE; }
int32_t AbstractBridge::EnterBootloader(const std::string&) { return API_ERR_INCOMPATIBLE_OPMODE; }
int32_t AbstractBridge::WaitForApplication(const std::string&) { return API_ERR_INCOMPATIBLE_OPMODE; }
int32_t AbstractBridge::FirmwareUpload(const std::string&, const std::string&) { return API_ERR_INCOMPATIBLE_OPMODE; }

// Clears the flag that IsInjectionReleasing reports, so injection requests are no longer treated
// as being released.
int32_t AbstractBridge::StartSignalInjection() {
    injectionReleasing_.store(false);
    return API_OK;
}

// The flag is true only while queued SpiSignalInjection requests are purged.
int32_t AbstractBridge::StopSignalInjection() {
    injectionReleasing_.store(true);
    comm_.PurgeRequests(T(RequestType::SpiSignalInjection));
    injectionReleasing_.store(false);
    return API_OK;
}

bool AbstractBridge::IsInjectionReleasing() { return injectionReleasing_.load(); }

// Frees with std::free, so a payload given with this release must come from malloc, as
// CopyPayload's do. A null owner or payload frees nothing.
void AbstractBridge::ReleasePayload(void* owner, void* payload) {
    if (owner != nullptr && payload != nullptr) {
        std::free(payload);
    }
}

// Returns null when the allocation fails. The caller owns the copy and hands ReleasePayload as its
// release.
void* AbstractBridge::CopyPayload(const void* source, size_t size) {
    void* copy = std::malloc(size);
    if (copy != nullptr) {
        std::memcpy(copy, source, size);
    }
    return copy;
}

// ---------------------------------------------------------------------------------------------
// Execution on the pump thread.

int32_t AbstractBridge::ProcessRequest(TxRequest& request) {
    // Runs on the pump thread. Each type becomes a single ASCII or binary command, and any other
    // type succeeds without sending anything.
    switch (static_cast<RequestType>(request.type)) {
        case RequestType::KeepAlive: return comm_.SendAscii('k', nullptr);
        case RequestType::GetMetadata: return comm_.SendAscii('m', nullptr);
        case RequestType::ResetBridge: {
            const bool dfu = request.argument != 0;
            // The control field has to be set before SendBinary, because the 'w' command carries
            // the header as it stands when sent.
            comm_.Header().SetControl(dfu ? CommandHeader::kTargetResetDfu : CommandHeader::kTargetReset, 0);
            int32_t code = comm_.SendBinary('w', nullptr, 0);
            if (code != API_OK) {
                return code;
            }
            LogMessage(LOG_INFO, "operation succeeded: reset_bridge %s", dfu ? "dfu" : "");
            return API_OK;
        }
        case RequestType::SetRealtime: {
            int32_t code = comm_.SendAscii('r', nullptr);
            if (code == API_OK) {
                LogMessage(LOG_INFO, "operation succeeded: set_realtime");
            }
            return code;
        }
        case RequestType::SetBulk: {
            int32_t code = comm_.SendAscii('b', nullptr);
            if (code == API_OK) {
                LogMessage(LOG_INFO, "operation succeeded: set_bulk");
            }
            return code;
        }
        case RequestType::SetDataSize: return comm_.set_data_size(static_cast<uint32_t>(request.argument));
        case RequestType::SetDeviceOpmode: {
            const auto modeByte = static_cast<uint8_t>(request.argument);
            // checkFirst is false because SetDeviceOpMode has already read the current mode before
            // posting.
            int32_t code = set_device_opmode_with_confirmation(modeByte, false);
            if (code == API_OK) {
                if (auto model = Model()) {
                    model->SetRawOpMode(modeByte);
                }
                LogMessage(LOG_INFO, "operation succeeded: set_device_opmode to 0x%02x", modeByte);
            }
            return code;
        }
        // Addresses the model's current raw op mode with control value 3 and puts the slot number
        // in parameter 0. Success is logged without any metadata confirmation.
        case RequestType::SelectSlot: {
            auto model = Model();
            const auto target = static_cast<uint8_t>(model ? model->GetRawOpMode() : 0);
            comm_.Header().SetControl(target, 3);
            comm_.Header().SetParameter(0, static_cast<uint8_t>(request.argument));
            int32_t code = comm_.SendBinary('w', nullptr, 0);
            if (code == API_OK) {
                LogMessage(LOG_INFO, "operation succeeded (without metadata confirmation): select_slot to %d",
                           request.argument);
            }
            return code;
        }
        case RequestType::DataPolling: return comm_.SendAscii('p', request.payload);
        case RequestType::AbortMcu: return AbortDeviceActivity();
        default: return API_OK;
    }
}

// Only DataPolling replies carry samples; replies of every other type are dropped here.
void AbstractBridge::ProcessReply(const TxRequest& request, const TransactionStatus& status) {
    if (request.type == T(RequestType::DataPolling)) {
        StoreReceivedSamples(status);
    }
}

// The retry override and the silenced code apply to the next send, so both are set just before it.
// The board refuses writes for a while after a mode change.
int32_t AbstractBridge::SendOpMode(uint8_t modeByte) {
    comm_.Header().SetControl(modeByte, 0);
    // The board refuses writes for a while after a mode change; those refusals are expected.
    comm_.SetNextRetryOverride(API_ERR_REQUEST_DENIED, 40);
    comm_.SilenceNextCode(API_ERR_REQUEST_DENIED);
    return comm_.SendBinary('w', nullptr, 0);
}

// Sends 'W' rather than 'w' with the temporary-mode target. The model's raw mode is updated only
// after the send succeeds.
int32_t AbstractBridge::EnterTemporaryOpMode() {
    comm_.Header().SetControl(CommandHeader::kTargetTemporaryMode, 0);
    comm_.SetNextRetryOverride(API_ERR_REQUEST_DENIED, 40);
    comm_.SilenceNextCode(API_ERR_REQUEST_DENIED);
    int32_t code = comm_.SendBinary('W', nullptr, 0);
    if (code != API_OK) {
        return code;
    }
    if (auto model = Model()) {
        model->SetRawOpMode(CommandHeader::kTargetTemporaryMode);
    }
    return API_OK;
}

// Switches to the temporary mode and then back to the mode the model held before. With no active
// model the initial byte is 0, and the return trip fails with API_ERR_OPMODE_NOT_INITIALIZED after
// the temporary switch has already been sent.
int32_t AbstractBridge::CycleOpMode() {
    auto model = Model();
    const auto initial = static_cast<uint8_t>(model ? model->GetRawOpMode() : 0);
    LogMessage(LOG_INFO, "start the procedure to Switch opmode: temp_mode = 0x%02x -> init_mode = 0x%02x",
               CommandHeader::kTargetTemporaryMode, initial);
    int32_t code = EnterTemporaryOpMode();
    if (code != API_OK) {
        return code;
    }
    LogMessage(LOG_INFO, "operation succeeded: set_device_opmode to temporary mode: 0x%02x",
               CommandHeader::kTargetTemporaryMode);
    code = set_device_opmode_with_confirmation(initial, true);
    if (code != API_OK) {
        return code;
    }
    if (model) {
        model->SetRawOpMode(initial);
    }
    LogMessage(LOG_INFO, "operation succeeded: set_device_opmode back to initial mode: 0x%02x", initial);
    return API_OK;
}

// With checkFirst it first polls metadata and returns API_OK if the board already reports
// modeByte. Otherwise it sends the mode, polls every 20 ms until the active module equals
// modeByte, and then sends the mode once more. It gives up with API_ERR_CONFIRMATION_TIMEOUT after
// kOpModeConfirmMs.
int32_t AbstractBridge::set_device_opmode_with_confirmation(uint8_t modeByte, bool checkFirst) {
    auto model = Model();
    if (!model) {
        return API_ERR_OPMODE_NOT_INITIALIZED;
    }
    if (checkFirst) {
        model->ClearMetadata();
        const auto start = Clock::now();
        uint8_t current = 0;
        // Stops at the first non-zero active module or when time runs out, and leaves early if the
        // link closes or stops being usable.
        for (;;) {
            int32_t code = comm_.SendAscii('m', nullptr);
            if (code == API_ERR_REQUEST_ON_CLOSED) {
                return code;  // the link refuses every transaction; asking again changes nothing
            }
            if (!comm_.IsLinkUsable()) {
                return comm_.DeadLinkCode();
            }
            current = model->GetMetadataActiveModule();
            if (current != 0 || MsSince(start) > kOpModeConfirmMs) {
                break;
            }
            SleepMs(10);
        }
        // After a timeout current stays 0, so the switch goes ahead.
        if (current == modeByte) {
            return API_OK;
        }
    }

    LogMessage(LOG_INFO, "start the procedure for: set_device_opmode_with_confirmation to 0x%02x", modeByte);
    int32_t code = SendOpMode(modeByte);
    if (code != API_OK) {
        return code;
    }
    model->SetRawOpMode(modeByte);
    LogMessage(LOG_INFO, "operation succeeded: set_device_opmode to 0x%02x", modeByte);

    // Cleared again so that the confirm loop waits for metadata sent after the switch, not the
    // value read by the check above.
    model->ClearMetadata();
    const auto start = Clock::now();
    // The module is tested before any new 'm' request, and the timeout only after one, so at least
    // one poll always runs.
    while (model->GetMetadataActiveModule() != modeByte) {
        SleepMs(20);
        code = comm_.SendAscii('m', nullptr);
        if (code == API_ERR_REQUEST_ON_CLOSED) {
            return code;
        }
        if (!comm_.IsLinkUsable()) {
            return comm_.DeadLinkCode();
        }
        if (MsSince(start) > kOpModeConfirmMs) {
            return API_ERR_CONFIRMATION_TIMEOUT;
        }
    }

    // Once confirmed, the mode command is sent a second time with the same retry override, and the
    // raw mode is recorded again.
    code = SendOpMode(modeByte);
    if (code != API_OK) {
        return code;
    }
    model->SetRawOpMode(modeByte);
    LogMessage(LOG_INFO, "operation succeeded: set_device_opmode to 0x%02x", modeByte);
    LogMessage(LOG_INFO, "procedure succeeded: set_device_opmode_with_confirmation to 0x%02x", modeByte);
    return API_OK;
}

// Writes whole samples from a polling reply, either to a single-shot destination or to the
// continuous stream. Bytes that do not yet make a whole sample wait in carry_ for the next reply.
void AbstractBridge::StoreReceivedSamples(const TransactionStatus& status) {
    // exchange clears the request, so each StartContinuousAcquisition resets the carry only once.
    if (carryReset_.exchange(false)) {
        carryLength_ = 0;
    }
    if (status.result != API_OK || status.rx.payloadLength == 0 || status.tx.letter != 'p' ||
        status.rx.message == nullptr) {
        return;
    }
    const uint32_t bytesPerSample = BytesPerSample();
    // A sample larger than carry_ could not be held across replies, so nothing is stored.
    if (bytesPerSample == 0 || bytesPerSample > sizeof(carry_)) {
        return;
    }
    // A reply with no destination belongs to the continuous stream; only those take part in
    // data-loss handling.
    const bool continuous = status.rx.destination == nullptr;
    if (continuous && comm_.HasPendingDataLoss()) {
        carryLength_ = 0;  // bytes from before a loss never join the bytes after it
    }

    const uint8_t* data = status.rx.message + status.rx.headerLength;
    uint32_t length = status.rx.payloadLength;
    // For example, with 4 bytes per sample, 1 carried byte and 2 new bytes, 3 < 4, so all 3 bytes
    // stay in the carry.
    if (carryLength_ + length < bytesPerSample) {
        std::memcpy(carry_ + carryLength_, data, length);
        carryLength_ += length;
        return;
    }
    // From here at least one whole sample is stored, so a pending loss is taken with it.
    const DataLoss loss = continuous ? comm_.TakeDataLoss() : DataLoss{};
    bool lossWritten = false;
    auto store = [&](const uint8_t* bytes, uint32_t samples) {
        if (!continuous) {
            comm_.StoreSingleShotSamples(status.rx.destination, bytes, samples, bytesPerSample);
        } else {
            comm_.StoreContinuousSamples(bytes, samples, bytesPerSample, lossWritten ? DataLoss{} : loss);
            lossWritten = true;
        }
    };
    // For example, with 4 bytes per sample, 3 carried bytes and 10 new bytes: 1 byte completes one
    // sample, 9 remain, 2 samples are stored, and 1 byte is carried.
    if (carryLength_ != 0) {
        const uint32_t need = bytesPerSample - carryLength_;
        std::memcpy(carry_ + carryLength_, data, need);
        store(carry_, 1);
        data += need;
        length -= need;
        carryLength_ = 0;
    }
    const uint32_t samples = length / bytesPerSample;
    if (samples != 0) {
        store(data, samples);
    }
    // What remains is always less than bytesPerSample, so it fits in carry_.
    carryLength_ = length - samples * bytesPerSample;
    std::memcpy(carry_, data + samples * bytesPerSample, carryLength_);
}

}  // namespace qvtr
