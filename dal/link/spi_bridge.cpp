/*
 * Implements the SPI bridge. Post calls check the operation mode and queue typed requests, and the
 * pump thread runs them through ProcessRequest, which fills a CommandHeader and talks to the board
 * through comm_. ProcessReply folds each reply back into the model or the sample store. Register
 * accesses pass address and width in the request argument and keep them in fields until the reply
 * arrives, and acquisition and injection stops queue a clean-up request whose payload is the
 * releasing flag it must clear. Transfers send a 'w' command and then poll with 'p', retrying
 * refusals within time limits derived from the model's sample period.
 */
#include "dal/link/spi_bridge.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "dal/core/catalog/device_manager.h"
#include "dal/core/log/log.h"
#include "dal/core/status/api_error_code.h"
#include "dal/link/command_header.h"
#include "dal/link/data_path.h"
#include "dal/link/device_comm.h"
#include "dal/link/operation_mode.h"
#include "dal/link/request_type.h"
#include "dal/link/tcp_bridge.h"
#include "dal/link/transaction_status.h"

namespace qvtr {

namespace {

using Clock = std::chrono::steady_clock;

// Counts whole milliseconds elapsed on the steady clock, so the retry limits below are unaffected
// by wall-clock changes.
int64_t MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Gives the request type as the int32_t number that queued requests carry.
constexpr int32_t T(RequestType type) { return static_cast<int32_t>(type); }

// "sample Length 0" of the metadata block: bytes of the first transaction the board used.
constexpr size_t kMetaSampleLength0 = 16;

// Clock-in filler of register reads.
constexpr uint8_t kReadFiller = 0xAA;

// The heap payload of the GPIO requests.
struct GpioPayload {
    uint16_t gpio;
    uint16_t reserved0;
    int32_t value;   // setting, or action
    uint16_t extra;  // flag (one byte), or value
    uint16_t reserved1;
};
// The payload is queued as these bytes and read back with memcpy in ProcessRequest, so its 12-byte
// layout must stay fixed.
static_assert(sizeof(GpioPayload) == 12);

// Gives the whole bytes needed to hold a register of `width` bits, rounding up: 4 and 8 give 1, 16
// gives 2, 24 gives 3, 32 gives 4, and 0 gives 0.
uint8_t ValueBytesOf(uint8_t width) { return width == 0 ? 0 : static_cast<uint8_t>((width - 1) / 8 + 1); }

}  // namespace

SPIBridge::~SPIBridge() = default;

// ---------------------------------------------------------------------------------------------
// Mode and configuration.

int32_t SPIBridge::AbortDeviceActivity() { return EnterTemporaryOpMode(); }

int32_t SPIBridge::RestoreOpMode() { return CycleOpMode(); }

// Brings the bridge up in order: first the board mode, then bulk transfer at urgent priority, then
// the SPI clock and ADC setup. It stops at the first failing step and returns that step's code.
int32_t SPIBridge::activate_bridge_mode() {
    int32_t code = SetDeviceOpMode(operationMode_);
    if (code != API_OK) {
        return code;
    }
    code = PostSetBulk(kPriorityUrgent);
    if (code != API_OK) {
        return code;
    }
    return ConfigureSpi();
}

// Only records the slot in the model, when there is one, and always returns API_OK; nothing is
// sent to the board here.
int32_t SPIBridge::PostSelectSlot(uint8_t slot) {
    if (auto model = Model()) {
        model->SetActiveSlot(slot);
    }
    return API_OK;
}

// The clock and GPIO commands take the slot from the model, so reconfiguring after the change
// sends the clock to the new slot.
int32_t SPIBridge::SelectSlot(uint8_t slot) {
    (void)PostSelectSlot(slot);
    return ConfigureSpi();
}

// spiClock_ changes only when the board accepts a SetSpiBaudrate request in ProcessRequest.
int32_t SPIBridge::GetSpiBaudrate() { return static_cast<int32_t>(spiClock_.load()); }

// Checking mode and range before queueing makes a bad rate fail at once, not on the pump thread.
// The same range is checked again when the request runs.
int32_t SPIBridge::PostSetSpiBaudrate(int32_t baud) {
    int32_t code = CheckOpMode();
    if (code != API_OK) {
        return code;
    }
    if (baud < 1 || static_cast<uint32_t>(baud) > kMaxSpiClockHz) {
        return API_ERR_INVALID_INPUT;
    }
    return PostSimple(T(RequestType::SetSpiBaudrate), kPriorityNormal, baud);
}

// Waits for the most recent SetSpiBaudrate request and returns its result.
int32_t SPIBridge::SetSpiBaudrate(int32_t baud) {
    int32_t code = PostSetSpiBaudrate(baud);
    return code != API_OK ? code : WaitLatestRequest(T(RequestType::SetSpiBaudrate));
}

// Unlike the baud rate, the mode value is range-checked only when the request runs.
int32_t SPIBridge::PostSetSpiMode(int32_t mode) {
    int32_t code = CheckOpMode();
    return code != API_OK ? code : PostSimple(T(RequestType::SetSpiMode), kPriorityNormal, mode);
}

// The payload is copied for the queue with ReleasePayload as its release function. When
// PostRequest returns 0 the request was refused, so the copy is freed here and
// API_ERR_SIMILAR_REQUEST is returned.
int32_t SPIBridge::PostSpiGpioSetup(uint16_t gpio, int32_t setting, uint8_t flag) {
    int32_t code = CheckOpMode();
    if (code != API_OK) {
        return code;
    }
    const GpioPayload payload{gpio, 0, setting, flag, 0};
    void* copy = CopyPayload(&payload, sizeof(payload));
    if (PostRequest(T(RequestType::SpiGpioSetup), kPriorityNormal, 0, copy, &ReleasePayload, nullptr, nullptr) == 0) {
        ReleasePayload(this, copy);
        return API_ERR_SIMILAR_REQUEST;
    }
    return API_OK;
}

// Queues the same way as PostSpiGpioSetup, with the action in `value` and its argument in `extra`.
int32_t SPIBridge::PostSpiGpioManip(uint16_t gpio, int32_t action, uint16_t value) {
    int32_t code = CheckOpMode();
    if (code != API_OK) {
        return code;
    }
    const GpioPayload payload{gpio, 0, action, value, 0};
    void* copy = CopyPayload(&payload, sizeof(payload));
    if (PostRequest(T(RequestType::SpiGpioManip), kPriorityNormal, 0, copy, &ReleasePayload, nullptr, nullptr) == 0) {
        ReleasePayload(this, copy);
        return API_ERR_SIMILAR_REQUEST;
    }
    return API_OK;
}

// Resends the stored clock and then the ADC configuration. API_ERR_NOT_SUPPORTED from either step
// counts as success, so a bridge without an ADC configuration still configures; any other error
// stops here.
int32_t SPIBridge::ConfigureSpi() {
    int32_t code = SetSpiBaudrate(static_cast<int32_t>(spiClock_.load()));
    if (code != API_OK && code != API_ERR_NOT_SUPPORTED) {
        return code;
    }
    code = CheckOpMode();
    if (code != API_OK) {
        return code;
    }
    uint32_t id = 0;
    code = PostSpiAdcConfig(id, kPriorityNormal);
    if (code == API_OK) {
        code = WaitLatestRequest(T(RequestType::SpiAdcConfig));
    }
    return code == API_ERR_NOT_SUPPORTED ? API_OK : code;
}

// ---------------------------------------------------------------------------------------------
// Registers.

bool SPIBridge::IsAllowedRegisterWidth(uint8_t width) {
    // These widths give a transaction of at most 5 bytes: one command byte plus up to 4 value
    // bytes.
    return width == 4 || width == 8 || width == 16 || width == 24 || width == 32;
}

// Reads the value most-significant byte first, unlike the little-endian metadata: width 16 with
// bytes {0x12, 0x34} gives 0x1234. Width 4 keeps only the low nibble of the first byte, and any
// other width gives 0. A 32-bit value with its top bit set comes back negative.
int32_t SPIBridge::DecodeRegisterValue(const uint8_t* bytes, uint8_t width) {
    switch (width) {
        case 4: return bytes[0] & 0x0F;
        case 8:
        case 16:
        case 24:
        case 32: {
            uint32_t value = 0;
            for (uint8_t i = 0; i < width / 8; ++i) {
                value = value << 8 | bytes[i];
            }
            return static_cast<int32_t>(value);
        }
        default: return 0;
    }
}

// Packs the address into bits 8 to 15 and the width into bits 0 to 7 of the argument: address 0x21
// with width 16 gives 0x2110. The value read reaches the model in ProcessRegisterReply, not
// through the return code.
int32_t SPIBridge::ReadRegister(uint8_t address, uint8_t width) {
    int32_t code = CheckOpMode();
    if (code != API_OK) {
        return code;
    }
    if (!IsAllowedRegisterWidth(width)) {
        return API_ERR_INVALID_INPUT;
    }
    return PostAndWait(T(RequestType::SpiReadReg), kPriorityUrgent, static_cast<int32_t>(address) << 8 | width);
}

// Like ReadRegister, runs at urgent priority and waits for the result.
int32_t SPIBridge::WriteRegister(uint8_t address, uint8_t width, uint32_t value) {
    int32_t code = CheckOpMode();
    if (code != API_OK) {
        return code;
    }
    if (!IsAllowedRegisterWidth(width)) {
        return API_ERR_INVALID_INPUT;
    }
    // The value rides in the payload field itself; there is nothing to free.
    void* carried = reinterpret_cast<void*>(static_cast<uintptr_t>(value));
    return PostAndWait(T(RequestType::SpiWriteReg), kPriorityUrgent, static_cast<int32_t>(address) << 8 | width,
                       carried);
}

// Runs on the pump thread. It unpacks address and width and keeps them in fields for
// ProcessRegisterReply. It then sends one transaction of a command byte plus the value bytes:
// width 24 gives 3 value bytes and a 4-byte transaction.
int32_t SPIBridge::ExecuteRegisterAccess(TxRequest& request, bool write) {
    int32_t code = ModeTest();
    if (code != API_OK) {
        return code;
    }
    registerWidth_ = static_cast<uint8_t>(request.argument);
    registerAddress_ = static_cast<uint8_t>(request.argument >> 8);
    registerValueBytes_ = ValueBytesOf(registerWidth_);
    registerTransactionLength_ = static_cast<uint8_t>(registerValueBytes_ + 1);

    uint8_t command = 0;
    code = BuildCommandByte(write ? SPI_ACCESS_WRITE : SPI_ACCESS_READ, registerAddress_, command);
    if (code != API_OK) {
        return code;
    }
    std::array<uint8_t, 5> tx{};
    // Bytes after the command that carry no value stay at the filler, so a read clocks out
    // kReadFiller while the register answers.
    tx.fill(kReadFiller);
    tx[0] = command;
    // Write values go most-significant byte first, matching DecodeRegisterValue; width 4 sends
    // only the low nibble.
    if (write) {
        const auto value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(request.payload));
        if (registerWidth_ == 4) {
            tx[1] = static_cast<uint8_t>(value & 0x0F);
        } else {
            for (uint8_t i = 0; i < registerValueBytes_; ++i) {
                tx[1 + i] = static_cast<uint8_t>(value >> (8 * (registerValueBytes_ - 1 - i)));
            }
        }
    }
    // A write carries its value, not a reply buffer.
    void* destination = write ? nullptr : request.payload;
    // Sends a single transaction whose size equals the whole length, as a polled transfer (neither
    // acquisition nor write-only).
    code = SpiTransfer(destination, tx.data(), registerTransactionLength_, {registerTransactionLength_, 0, 0, 0}, false,
                       false);
    if (code == API_OK) {
        LogMessage(LOG_INFO, write ? "operation succeeded: spi_wr_reg" : "operation succeeded: spi_rd_reg");
    }
    return code;
}

// Ignores replies that failed, that answer something other than a 'p' poll, or that carry no
// message. The metadata byte at offset 16, the bytes the board used in transaction 0, must equal
// the expected length. The payload must also hold that many bytes before the value is stored in
// the model.
void SPIBridge::ProcessRegisterReply(const TransactionStatus& status, bool write) {
    if (status.result != API_OK || status.tx.letter != 'p' || status.rx.payloadLength == 0 ||
        status.rx.message == nullptr) {
        return;
    }
    auto model = Model();
    // Missing metadata counts as 0 bytes used, which never equals the expected length of 2 or
    // more.
    const uint8_t used = status.rx.metadata != nullptr ? status.rx.metadata[kMetaSampleLength0] : 0;
    if (used != registerTransactionLength_) {
        // A rejected read must not leave an older value looking like this read's result.
        if (!write && model) {
            model->EraseRegister(registerAddress_);
        }
        LogMessage(LOG_ERROR,
                   write ? "Incorrect SPI Transfer for wreg: spi transactions mismatch: %d total bytes expected on 1 "
                           "transaction but received %d bytes!"
                         : "Incorrect SPI Transfer for rreg: spi transactions mismatch: %d total bytes expected on 1 "
                           "transaction but received %d bytes!",
                   registerTransactionLength_, used);
        return;
    }
    if (status.rx.payloadLength < registerTransactionLength_) {
        if (!write && model) {
            model->EraseRegister(registerAddress_);
        }
        LogMessage(LOG_ERROR,
                   write ? "Incorrect SPI Transfer: Error on spi write register transaction: %d total bytes expected "
                           "but received only %d bytes!"
                         : "Incorrect SPI Transfer: Error on spi read register transaction: %d total bytes expected "
                           "but received only %d bytes!",
                   registerTransactionLength_, static_cast<int32_t>(status.rx.payloadLength));
        return;
    }
    // The payload starts after the reply header. Its byte 0 is the command byte's position in the
    // transaction, so the value is read from the next byte.
    const uint8_t* payload = status.rx.message + status.rx.headerLength;
    if (model) {
        model->SetRegister(registerAddress_, static_cast<uint32_t>(DecodeRegisterValue(payload + 1, registerWidth_)));
    }
}

// ---------------------------------------------------------------------------------------------
// Acquisition and injection lifecycle.

uint32_t SPIBridge::TransferSampleLimit() {
    // Caps one transfer at about a quarter second of samples plus 2, and at what fits in
    // kMaxTransferBytes less one sample. At 1000 samples per second the rate term is 250 + 2 =
    // 252. With no model the rate is 0, so the limit is at most 2.
    const uint32_t wire = std::max<uint32_t>(GetWireBytesPerSample(), 1);
    auto model = Model();
    const uint64_t rate = model ? model->GetTimedSampleRate() : 0;
    const uint64_t quarter = rate * 250 / 1000;
    return static_cast<uint32_t>(std::min<uint64_t>(kMaxTransferBytes / wire - 1, quarter + 2));
}

// Resets the base-class state and marks the next transfer as the first. It also makes the next
// transfer resend the data size and fixes the samples per transfer. A count of 0 keeps the
// rate-based limit; otherwise 100 samples cap it at 102.
int32_t SPIBridge::StartContinuousAcquisition(uint32_t samples) {
    AbstractBridge::StartContinuousAcquisition(samples);
    firstTransfer_.store(true);
    resendDataSize_.store(true);
    uint32_t perTransfer = TransferSampleLimit();
    if (samples != 0) {
        perTransfer = static_cast<uint32_t>(std::min<uint64_t>(perTransfer, static_cast<uint64_t>(samples) + 2));
    }
    samplesPerTransfer_.store(perTransfer);
    return API_OK;
}

// Ends an acquisition release by clearing the flag and calling NotifyReleaseDone with 2, after a
// stop began with 1. It runs when the clean-up executes, when it is dropped, or when it cannot be
// queued.
void SPIBridge::FinishAcquisitionRelease() {
    acquisitionReleasing_.store(false);
    comm_.NotifyReleaseDone(2);
}

// Order matters here. samplesPerTransfer_ goes to 0 and the releasing flag is set before queued
// acquisitions are purged. Only then is an urgent clean-up queued to abort the board's activity.
int32_t SPIBridge::StopContinuousAcquisition() {
    comm_.NotifyReleaseDone(1);
    samplesPerTransfer_.store(0);
    acquisitionReleasing_.store(true);
    comm_.PurgeRequests(T(RequestType::SpiAcquisition));
    int32_t code = CheckOpMode();
    if (code != API_OK) {
        // No clean-up will run: the release ends here, or callers would wait for ever.
        FinishAcquisitionRelease();
        return code;
    }
    return PostCleanup(T(RequestType::SpiCleanAcquisition));
}

// Follows StopContinuousAcquisition, but a mode failure just clears the flag, since no comm_
// release notice is involved.
int32_t SPIBridge::StopSignalInjection() {
    injectionReleasing_.store(true);
    comm_.PurgeRequests(T(RequestType::SpiSignalInjection));
    int32_t code = CheckOpMode();
    if (code != API_OK) {
        injectionReleasing_.store(false);
        return code;
    }
    return PostCleanup(T(RequestType::SpiCleaninjection));
}

int32_t SPIBridge::PostCleanup(int32_t type) {
    // The releasing flag is the payload marker, so that a flush or purge that drops the clean-up
    // still ends the release it stood for.
    void* marker = type == T(RequestType::SpiCleanAcquisition) ? static_cast<void*>(&acquisitionReleasing_)
                                                               : static_cast<void*>(&injectionReleasing_);
    // PostRequest returns 0 when it refuses the request; CleanupDropped is passed as the payload's
    // release function.
    if (PostRequest(type, kPriorityUrgent, 0, marker, &CleanupDropped, nullptr, nullptr) != 0) {
        return API_OK;
    }
    // Refused: one already waits and will end the release; else end it here.
    if (comm_.FindQueuedIdByType(type) == 0 && comm_.InProgressIdOfType(type) == 0) {
        CleanupDropped(this, marker);
    }
    return API_ERR_SIMILAR_REQUEST;
}

// Finds which release the payload stands for by comparing its address with the two flags. Any
// other payload is ignored, as is a null owner.
void SPIBridge::CleanupDropped(void* owner, void* payload) {
    auto* bridge = static_cast<SPIBridge*>(owner);
    if (bridge == nullptr) {
        return;
    }
    if (payload == &bridge->acquisitionReleasing_) {
        bridge->FinishAcquisitionRelease();
    } else if (payload == &bridge->injectionReleasing_) {
        bridge->injectionReleasing_.store(false);
    }
}

// The release is finished even when the mode check or the abort fails, so callers waiting on it
// are not left blocked.
int32_t SPIBridge::ExecuteCleanAcquisition() {
    int32_t code = ModeTest();
    if (code == API_OK) {
        code = AbortDeviceActivity();
    }
    FinishAcquisitionRelease();
    return code;
}

// Matches ExecuteCleanAcquisition for injection, but ending the release only clears the flag.
int32_t SPIBridge::ExecuteCleanInjection() {
    int32_t code = ModeTest();
    if (code == API_OK) {
        code = AbortDeviceActivity();
    }
    injectionReleasing_.store(false);
    return code;
}

// Unlike acquisition, injection starts with firstTransfer_ false; it likewise forces the data size
// to be resent on the next transfer.
int32_t SPIBridge::StartSignalInjection() {
    firstTransfer_.store(false);
    resendDataSize_.store(true);
    injectionReleasing_.store(false);
    return API_OK;
}

// Gives the packet bytes of one single-shot transfer: wire bytes per sample times (samples per
// transfer + 2), clamped to the packet limits. With 6 wire bytes and 100 samples under the rate
// limit, 6 × 104 = 624 before clamping.
uint32_t SPIBridge::GetSingleShotPacketLength(uint32_t samples) {
    const uint64_t wire = GetWireBytesPerSample();
    const uint64_t perTransfer = std::min<uint64_t>(TransferSampleLimit(), static_cast<uint64_t>(samples) + 2);
    return static_cast<uint32_t>(std::clamp<uint64_t>(wire * (perTransfer + 2), kMinPacketLength, kMaxPacketLength));
}

// Works as above, but uses the rate-based limit alone, since continuous acquisition has no sample
// count.
uint32_t SPIBridge::GetContinuousPacketLength() {
    const uint64_t wire = GetWireBytesPerSample();
    const uint64_t perTransfer = TransferSampleLimit();
    return static_cast<uint32_t>(std::clamp<uint64_t>(wire * (perTransfer + 2), kMinPacketLength, kMaxPacketLength));
}

// Queues an urgent acquisition into `buffer` and blocks until that request id completes.
// AcquireData below queues at normal priority and returns at once.
int32_t SPIBridge::AcquireDataAndWait(uint8_t* buffer) {
    int32_t code = CheckOpMode();
    if (code != API_OK) {
        return code;
    }
    uint32_t id = 0;
    code = PostSpiAcquisition(id, buffer, kPriorityUrgent, true);
    return code != API_OK ? code : comm_.WaitRequestCompletion(T(RequestType::SpiAcquisition), id);
}

int32_t SPIBridge::AcquireData(uint8_t* buffer) { return PostSpiAcquisitionChecked(buffer); }

// ---------------------------------------------------------------------------------------------
// What the family bridges fill in.

int32_t SPIBridge::PostSpiAdcConfig(uint32_t&, int32_t) { return API_ERR_NOT_SUPPORTED; }
// These defaults refuse ADC configuration, acquisition and injection with API_ERR_NOT_SUPPORTED
// and ignore their replies; ConfigureSpi treats that code as success.
int32_t SPIBridge::spi_config(TxRequest&) { return API_ERR_NOT_SUPPORTED; }
void SPIBridge::ProcessSpiAdcConfigReply(const TransactionStatus&) {}
int32_t SPIBridge::PostSpiAcquisition(uint32_t&, uint8_t*, int32_t, bool) { return API_ERR_NOT_SUPPORTED; }
int32_t SPIBridge::spi_acq(TxRequest&) { return API_ERR_NOT_SUPPORTED; }
void SPIBridge::ProcessSpiAcquisitionReply(const TransactionStatus&) {}
int32_t SPIBridge::PostSpiSignalInjection(uint32_t&, int32_t) { return API_ERR_NOT_SUPPORTED; }
int32_t SPIBridge::ExecuteSpiSignalInjection(TxRequest&) { return API_ERR_NOT_SUPPORTED; }
void SPIBridge::ProcessSpiSignalInjectionReply(const TransactionStatus&) {}
uint32_t SPIBridge::GetSampleBytes() { return BytesPerSample(); }
// Each sample travels with 2 extra bytes, so 4 sample bytes take 6 on the wire;
// TransferSampleLimit raises a result of 0 to 1 before dividing.
uint32_t SPIBridge::GetWireBytesPerSample() { return GetSampleBytes() + 2; }
int32_t SPIBridge::RebuildAcquisitionPattern() { return API_OK; }
uint32_t SPIBridge::GetWireBytesFor(uint32_t) { return 0; }
// Refusing here makes ExecuteRegisterAccess fail unless a family bridge builds the command byte.
int32_t SPIBridge::BuildCommandByte(int32_t, uint8_t, uint8_t&) { return API_ERR_INVALID_REQUEST; }
int32_t SPIBridge::BuildInjectionPattern() { return API_OK; }

// The checked posts test the mode first, then queue at normal priority and discard the request id.
int32_t SPIBridge::PostSpiAdcConfigChecked() {
    int32_t code = CheckOpMode();
    uint32_t id = 0;
    return code != API_OK ? code : PostSpiAdcConfig(id, kPriorityNormal);
}

int32_t SPIBridge::PostSpiAcquisitionChecked(uint8_t* buffer) {
    int32_t code = CheckOpMode();
    uint32_t id = 0;
    return code != API_OK ? code : PostSpiAcquisition(id, buffer, kPriorityNormal);
}

int32_t SPIBridge::PostSpiSignalInjectionChecked() {
    int32_t code = CheckOpMode();
    uint32_t id = 0;
    return code != API_OK ? code : PostSpiSignalInjection(id, kPriorityNormal);
}

// ---------------------------------------------------------------------------------------------
// Execution on the pump thread.

int32_t SPIBridge::GenSpiModeTest() {
    // Compares with the general SPI board mode, whatever modeByte_ this bridge uses; a missing
    // model fails.
    auto model = Model();
    if (!model || model->GetRawOpMode() != kBoardOpmodeGenSpi) {
        return API_ERR_INCOMPATIBLE_OPMODE;
    }
    return API_OK;
}

// Checks on the pump side that the model's raw board mode equals this bridge's modeByte_ when the
// request runs. A request queued before a mode change then fails with API_ERR_INCOMPATIBLE_OPMODE
// instead of sending.
int32_t SPIBridge::ModeTest() {
    auto model = Model();
    if (!model || static_cast<uint8_t>(model->GetRawOpMode()) != modeByte_) {
        return API_ERR_INCOMPATIBLE_OPMODE;
    }
    return API_OK;
}

// Gives the sample period in microseconds, or 0 without a model; every time limit below derives
// from it.
uint32_t SPIBridge::TimingUs() const {
    auto model = Model();
    return model ? model->GetTimedSamplePeriodUs() : 0;
}

// Gives 500 times the period in whole milliseconds, never below kPolledLimitFloorMs. A 2000 µs
// period gives 1000 ms, while any period under 1000 µs truncates to 0 and uses the floor.
int64_t SPIBridge::PolledLimitMs() const {
    return std::max(kPolledLimitFloorMs, static_cast<int64_t>(TimingUs() / 1000) * 500);
}

// Resets the data path's last code when a service client exists; AcquisitionTransfer calls it on
// both completion and abandonment.
void SPIBridge::SetLastCodeOk() {
    if (TcpBridge* client = comm_.ServiceClient()) {
        client->GetDataPath().ResetLastCode();
    }
}

// Runs on the pump thread. SPI types are handled here or passed to the family hooks, and every
// other type falls through to AbstractBridge.
int32_t SPIBridge::ProcessRequest(TxRequest& request) {
    switch (static_cast<RequestType>(request.type)) {
        case RequestType::SetSpiBaudrate: {
            int32_t code = ModeTest();
            if (code != API_OK) {
                return code;
            }
            // The range is checked again because the argument is sent as posted.
            if (request.argument < 1 || static_cast<uint32_t>(request.argument) > kMaxSpiClockHz) {
                return API_ERR_INVALID_INPUT;
            }
            auto model = Model();
            const auto clock = static_cast<uint32_t>(request.argument);
            // The parameters are the active slot, then the clock in four bytes, least significant
            // first: 1,000,000 Hz gives 0x40, 0x42, 0x0F, 0x00.
            const std::array<uint8_t, 6> parameters{model ? model->GetActiveSlot() : uint8_t{0},
                                                    static_cast<uint8_t>(clock),
                                                    static_cast<uint8_t>(clock >> 8),
                                                    static_cast<uint8_t>(clock >> 16),
                                                    static_cast<uint8_t>(clock >> 24),
                                                    0};
            code = SendSpiConfig(kSubSpiClock, parameters);
            if (code == API_OK) {
                // spiClock_ changes only after the board accepts, so ConfigureSpi resends the last
                // accepted clock.
                spiClock_.store(clock);
                LogMessage(LOG_INFO, "operation succeeded: set_baudrate to %d", request.argument);
            }
            return code;
        }
        case RequestType::SetSpiMode: {
            int32_t code = ModeTest();
            if (code != API_OK) {
                return code;
            }
            // Valid modes are 0 to kMaxSpiMode; only the slot and the mode byte are sent, and the
            // rest stay zero.
            if (request.argument < 0 || request.argument > kMaxSpiMode) {
                return API_ERR_INVALID_INPUT;
            }
            auto model = Model();
            const std::array<uint8_t, 6> parameters{
                model ? model->GetActiveSlot() : uint8_t{0}, static_cast<uint8_t>(request.argument), 0, 0, 0, 0};
            code = SendSpiConfig(kSubSpiMode, parameters);
            if (code == API_OK) {
                spiMode_.store(static_cast<uint8_t>(request.argument));
                LogMessage(LOG_INFO, "operation succeeded: set_spimode to %d", request.argument);
            }
            return code;
        }
        case RequestType::SpiGpioSetup:
        case RequestType::SpiGpioManip: {
            // Both GPIO requests send sub-command kSubGpio with 1 (setup) or 2 (manip) first, then
            // the GPIO number, low byte first.
            const bool setup = request.type == T(RequestType::SpiGpioSetup);
            int32_t code = ModeTest();
            if (code == API_OK && request.payload == nullptr) {
                code = API_ERR_INVALID_INPUT;
            }
            if (code == API_OK) {
                GpioPayload p{};
                std::memcpy(&p, request.payload, sizeof(p));
                std::array<uint8_t, 6> parameters{setup ? uint8_t{1} : uint8_t{2},
                                                  static_cast<uint8_t>(p.gpio),
                                                  static_cast<uint8_t>(p.gpio >> 8),
                                                  0,
                                                  0,
                                                  0};
                if (setup) {
                    parameters[3] = static_cast<uint8_t>(p.value);
                    // Setup sends the setting's low byte and the flag reduced to 0 or 1.
                    parameters[4] = (p.extra & 0xFF) != 0 ? 1 : 0;
                } else {
                    // Each action maps to bytes 3 to 5. Action 1 gives {1, 1}, 2 gives {1, 0}, 3
                    // gives {2, 0}, and 4 gives 3 followed by the value, low byte first. Any other
                    // action leaves them 0.
                    switch (p.value) {
                        case 1:
                            parameters[3] = 1;
                            parameters[4] = 1;
                            break;
                        case 2: parameters[3] = 1; break;
                        case 3: parameters[3] = 2; break;
                        case 4:
                            parameters[3] = 3;
                            parameters[4] = static_cast<uint8_t>(p.extra);
                            parameters[5] = static_cast<uint8_t>(p.extra >> 8);
                            break;
                        default: break;
                    }
                }
                code = SendSpiConfig(kSubGpio, parameters);
                if (code == API_OK) {
                    LogMessage(LOG_INFO, setup ? "operation succeeded: gpio_setup" : "operation succeeded: gpio_manip");
                }
            }
            // The payload is released on success and failure alike, and the pointer is cleared
            // afterwards.
            ReleasePayload(this, request.payload);
            request.payload = nullptr;
            return code;
        }
        case RequestType::SpiAdcConfig: return spi_config(request);
        case RequestType::SpiAcquisition: return spi_acq(request);
        case RequestType::SpiCleanAcquisition: return ExecuteCleanAcquisition();
        case RequestType::SpiSignalInjection: return ExecuteSpiSignalInjection(request);
        case RequestType::SpiCleaninjection: return ExecuteCleanInjection();
        case RequestType::SpiReadReg: return ExecuteRegisterAccess(request, false);
        case RequestType::SpiWriteReg: return ExecuteRegisterAccess(request, true);
        default: return AbstractBridge::ProcessRequest(request);
    }
}

// Any 'p' reply stores its payload length in lastPollBytes_, or 0 on failure, before dispatch; the
// transfer loops read that count to track progress.
void SPIBridge::ProcessReply(const TxRequest& request, const TransactionStatus& status) {
    if (status.tx.letter == 'p') {
        lastPollBytes_ = status.result == API_OK ? status.rx.payloadLength : 0;
    }
    switch (static_cast<RequestType>(request.type)) {
        case RequestType::DataPolling: AbstractBridge::ProcessReply(request, status); break;
        case RequestType::SpiAdcConfig: ProcessSpiAdcConfigReply(status); break;
        case RequestType::SpiAcquisition: ProcessSpiAcquisitionReply(status); break;
        case RequestType::SpiSignalInjection: ProcessSpiSignalInjectionReply(status); break;
        case RequestType::SpiReadReg: ProcessRegisterReply(status, false); break;
        case RequestType::SpiWriteReg: ProcessRegisterReply(status, true); break;
        default: break;
    }
}

// A reply with a destination belongs to a single-shot acquisition and its samples go there.
// Otherwise they go to the continuous store with any data loss taken from comm_. Zero samples
// store nothing and leave the data loss untaken.
void SPIBridge::StoreDecodedSamples(const TransactionStatus& status, const uint8_t* bytes, uint32_t samples,
                                    uint32_t bytesPerSample) {
    if (samples == 0) {
        return;
    }
    if (status.rx.destination != nullptr) {
        comm_.StoreSingleShotSamples(status.rx.destination, bytes, samples, bytesPerSample);
    } else {
        comm_.StoreContinuousSamples(bytes, samples, bytesPerSample, comm_.TakeDataLoss());
    }
}

// ---------------------------------------------------------------------------------------------
// Board commands and transfers.

int32_t SPIBridge::SendSpiConfig(uint8_t subCommand, const std::array<uint8_t, 6>& parameters) {
    // Puts the control byte pair, timing and six parameter bytes into the header. It then repeats
    // a 'w' with no data while the board answers API_ERR_REQUEST_DENIED, and returns
    // API_ERR_SPI_ABORTED once PolledLimitMs has passed.
    const uint32_t timing = TimingUs();
    CommandHeader& header = comm_.Header();
    header.SetControl(modeByte_, subCommand);
    header.SetTiming(timing);
    for (size_t i = 0; i < parameters.size(); ++i) {
        header.SetParameter(i, parameters[i]);
    }
    const int64_t limitMs = PolledLimitMs();
    const auto start = Clock::now();
    for (;;) {
        // Each attempt silences the denied and all-retries-failed codes and allows one try on a
        // denial, so this loop does the retrying.
        comm_.SilenceNextCode(API_ERR_REQUEST_DENIED);
        comm_.SilenceNextCode(API_ERR_RETRIES_FAILED);
        comm_.SetNextRetryOverride(API_ERR_REQUEST_DENIED, 1);
        const int32_t code = comm_.SendBinary('w', nullptr, 0);
        if (code != API_ERR_REQUEST_DENIED) {
            return code;
        }
        if (MsSince(start) > limitMs) {
            return API_ERR_SPI_ABORTED;
        }
    }
}

int32_t SPIBridge::SpiTransfer(void* destination, const uint8_t* tx, uint32_t length, const SpiTransactionSizes& sizes,
                               bool acquisition, bool writeOnly) {
    // Fills the header with target, class, total length, timing and each transaction size. Every
    // non-zero transaction gets a chip-select byte with chipSelect_ in the low nibble and the slot
    // in the high nibble: chip select 2 on slot 1 gives 0x12.
    auto model = Model();
    const uint8_t slot = model ? model->GetActiveSlot() : 0;
    CommandHeader& header = comm_.Header();
    header.Clear();
    header.SetTarget(modeByte_);
    header.SetClass(CommandHeader::kClassSpiTransfer);
    header.SetTransferLength(length);
    header.SetTiming(TimingUs());
    uint32_t pattern = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        header.SetTransactionSize(i, sizes[i]);
        pattern += sizes[i];
        if (sizes[i] != 0) {
            header.SetChipSelect(i, static_cast<uint8_t>((chipSelect_ & 0x0F) | (slot << 4)));
            header.SetTransactionFlag(i, transactionFlag_);
            header.SetTransactionExtra(i, transactionExtra_);
        }
    }
    // The length must be a whole number of patterns, the pattern being the sum of the sizes: sizes
    // {3, 0, 0, 0} accept 3, 6 or 9 bytes but not 4. The header is already filled when this check
    // fails.
    if (tx == nullptr || length == 0 || pattern == 0 || length % pattern != 0) {
        LogMessage(LOG_ERROR, "SPI Transfer Invalid transaction request data");
        return API_ERR_SPI_INVALID;
    }
    // Acquisition takes precedence over writeOnly; with neither flag set the transfer is polled.
    if (acquisition) {
        return AcquisitionTransfer(destination, tx, length);
    }
    if (writeOnly) {
        return WriteOnlyTransfer(tx, length, pattern);
    }
    return PolledTransfer(destination, tx, length);
}

// Sends one 'w' with the transmit data, limited to a single attempt on refusal so that each
// caller's loop decides how long to keep trying.
int32_t SPIBridge::SendTransferWrite(const uint8_t* tx, uint32_t length) {
    comm_.SilenceNextCode(API_ERR_REQUEST_DENIED);
    comm_.SilenceNextCode(API_ERR_RETRIES_FAILED);
    comm_.SetNextRetryOverride(API_ERR_REQUEST_DENIED, 1);
    return comm_.SendBinary('w', tx, static_cast<int32_t>(length));
}

// Repeats write-then-poll rounds. Each phase retries refusals for stepMs, a fifth of one
// transfer's duration. The whole transfer is abandoned after 1.5 times that duration or after
// kEmptyPollLimit empty rounds in a row. With 252 samples per transfer at 1000 µs: 252 ms per
// transfer, stepMs 50, overall 378 ms.
int32_t SPIBridge::AcquisitionTransfer(void* destination, const uint8_t* tx, uint32_t length) {
    // exchange clears the flag as it reads it, so only the first transfer after a start resends
    // the size; its result is ignored here.
    if (resendDataSize_.exchange(false)) {
        (void)comm_.set_data_size(length);
    }
    const uint64_t perTransfer = samplesPerTransfer_.load();
    const uint64_t timing = TimingUs();
    // The product over 1000 is truncated before scaling. With 0 samples per transfer both limits
    // are 0, and each retry loop makes a single attempt.
    const auto overallMs = static_cast<int64_t>(1.5 * static_cast<double>(perTransfer * timing / 1000));
    const auto stepMs = static_cast<int64_t>(perTransfer * timing / 5000);

    const auto begin = Clock::now();
    uint32_t received = 0;
    int emptyPolls = 0;
    for (;;) {
        const auto sendStart = Clock::now();
        int32_t code = 0;
        do {
            code = SendTransferWrite(tx, length);
        } while (code == API_ERR_REQUEST_DENIED && MsSince(sendStart) <= stepMs);

        const auto pollStart = Clock::now();
        do {
            lastPollBytes_ = 0;
            comm_.SilenceNextCode(API_ERR_DATA_NOT_AVAILABLE);
            comm_.SilenceNextCode(API_ERR_RETRIES_FAILED);
            comm_.SetNextRetryOverride(API_ERR_DATA_NOT_AVAILABLE, 1);
            code = comm_.SendAscii('p', destination);
            // With one attempt a refused poll ends as "all retries failed".
        } while ((code == API_ERR_DATA_NOT_AVAILABLE || code == API_ERR_RETRIES_FAILED) &&
                 MsSince(pollStart) <= stepMs);

        // Only a successful poll adds bytes; a poll still refused after stepMs counts as an empty
        // round.
        const uint32_t grown = code == API_OK ? lastPollBytes_ : 0;
        received += grown;
        if (received >= length) {
            SetLastCodeOk();
            return API_OK;
        }
        // Any bytes reset the empty count, so only consecutive empty rounds abort.
        if (grown != 0) {
            emptyPolls = 0;
        } else if (++emptyPolls >= kEmptyPollLimit) {
            LogMessage(LOG_ERROR,
                       "Abort SPI Transfer: No data received on SPI Transfer for samples acquisition for "
                       "too many polling requests");
            break;
        }
        if (MsSince(begin) > overallMs) {
            LogMessage(LOG_ERROR,
                       "Abort SPI Transfer: SPI Transfer for samples acquisition took too long for the "
                       "required number of samples");
            break;
        }
    }
    // Both the completed and the abandoned path reset the data path's last code.
    SetLastCodeOk();
    return API_ERR_SPI_ABORTED;
}

// Unlike the acquisition path, a failing data-size resend stops the transfer here, and no poll
// follows the write.
int32_t SPIBridge::WriteOnlyTransfer(const uint8_t* tx, uint32_t length, uint32_t patternBytes) {
    if (resendDataSize_.exchange(false)) {
        int32_t code = comm_.set_data_size(length);
        if (code != API_OK) {
            return code;
        }
    }
    // The board refuses the write while the previous block still clocks: that is the pacing.
    // A board that never takes it again must not hold the pump for ever.
    const uint64_t blockMs = static_cast<uint64_t>(length / patternBytes) * TimingUs() / 1000;
    // blockMs counts one sample period per pattern. 400 bytes of 4-byte patterns at 1000 µs is 100
    // transactions, or 100 ms, so the limit is 200 ms unless kWriteOnlyRefusalFloorMs is higher.
    const auto limitMs = static_cast<int64_t>(std::max<uint64_t>(kWriteOnlyRefusalFloorMs, 2 * blockMs));
    const auto start = Clock::now();
    int32_t code = 0;
    do {
        code = SendTransferWrite(tx, length);
    } while (code == API_ERR_REQUEST_DENIED && MsSince(start) <= limitMs);
    if (code == API_ERR_REQUEST_DENIED) {
        LogMessage(LOG_ERROR, "Abort SPI Transfer: write-only SPI Transfer refused for too long");
        return API_ERR_SPI_ABORTED;
    }
    return API_OK;
}

// Sends the data size every time, retries the write while it is refused, and once it is accepted
// accumulates 'p' poll bytes until the length is reached. Each phase has its own PolledLimitMs
// budget, and kEmptyPollLimit empty polls in a row also abort.
int32_t SPIBridge::PolledTransfer(void* destination, const uint8_t* tx, uint32_t length) {
    int32_t code = comm_.set_data_size(length);
    if (code != API_OK) {
        return code;
    }
    const int64_t limitMs = PolledLimitMs();
    const auto sendStart = Clock::now();
    for (;;) {
        code = SendTransferWrite(tx, length);
        if (code != API_ERR_REQUEST_DENIED) {
            break;
        }
        if (MsSince(sendStart) >= limitMs) {
            return API_ERR_SPI_ABORTED;
        }
    }
    if (code != API_OK) {
        // Whatever the board holds now belongs to an older transfer.
        return code;
    }

    const auto pollStart = Clock::now();
    uint32_t received = 0;
    int emptyPolls = 0;
    for (;;) {
        lastPollBytes_ = 0;
        (void)comm_.SendAscii('p', destination);
        if (lastPollBytes_ != 0) {
            received += lastPollBytes_;
            emptyPolls = 0;
            if (received >= length) {
                return API_OK;
            }
        } else if (++emptyPolls >= kEmptyPollLimit) {
            LogMessage(LOG_ERROR, "Abort SPI Transfer: No data received on SPI Transfer for too many polling requests");
            return API_ERR_SPI_ABORTED;
        }
        if (MsSince(pollStart) >= limitMs) {
            LogMessage(LOG_ERROR, "Abort SPI Transfer: SPI Transfer took too long");
            return API_ERR_SPI_ABORTED;
        }
    }
}

}  // namespace qvtr
