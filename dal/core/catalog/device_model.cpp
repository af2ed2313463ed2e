/*
 * Holds the run-time state that every family shares: operation mode, slot and waveform, the last
 * metadata block, and a shadow of register values. Each group sits behind its own mutex, and no
 * call holds two of these locks at once. Reset clears all three groups, Snapshot copies the
 * operation state into saved_, and MigrateFrom combines the two when a change of family replaces
 * the model. The sample-rate virtuals are defaults for families that override nothing: zero,
 * API_ERR_NOT_SUPPORTED, or acceptance of any rate.
 */
#include "dal/core/catalog/device_model.h"

#include "dal/core/status/api_error_code.h"

namespace qvtr {
namespace {

// The temporary mode byte never overwrites a known mode.
constexpr uint32_t kTemporaryOpMode = 0x61;
constexpr uint32_t kGenericSpiOpMode = 3;
// Offsets into the metadata block: the active module byte, and the first of four little-endian
// bytes of the sample rate.
constexpr size_t kActiveModuleByte = 10;
constexpr size_t kSampleRateByte = 12;

}  // namespace

DeviceModel::DeviceModel(std::unique_ptr<DeviceAttr> attr) : attr_(std::move(attr)) {}

DeviceModel::~DeviceModel() = default;

void DeviceModel::Reset() {
    {
        std::lock_guard<std::mutex> guard(stateLock_);
        // Only the live state is cleared; saved_ keeps the last snapshot until Snapshot is called
        // again.
        state_ = OpState{};
    }
    // Metadata and registers are cleared after the state lock is released, each under its own
    // lock.
    ClearMetadata();
    ClearRegisters();
}

void DeviceModel::Snapshot() {
    std::lock_guard<std::mutex> guard(stateLock_);
    saved_ = state_;
}

int32_t DeviceModel::GetSampleRate() const { return 0; }
int32_t DeviceModel::GetKspsSampleRateExact(double& ksps) const {
    (void)ksps;
    return API_ERR_NOT_SUPPORTED;
}
int32_t DeviceModel::GetKspsSampleRate(int32_t& ksps) const {
    (void)ksps;
    return API_ERR_NOT_SUPPORTED;
}
int32_t DeviceModel::SetQvtrSampleRate(uint32_t code) {
    (void)code;
    return API_ERR_NOT_SUPPORTED;
}
uint32_t DeviceModel::GetQvtrSampleRate() const { return 0; }
uint32_t DeviceModel::GetTimedSampleRate() const { return 0; }
uint32_t DeviceModel::GetTimedSamplePeriodUs() const { return 0; }

bool DeviceModel::IsSampleRateSupported(int32_t opMode, uint32_t samplesPerSecond) const {
    (void)opMode;
    (void)samplesPerSecond;
    return true;
}

void DeviceModel::SetRawOpMode(uint32_t raw) {
    if (raw == kTemporaryOpMode) return;
    std::lock_guard<std::mutex> guard(stateLock_);
    state_.rawOpMode = raw;
}

void DeviceModel::SetReportedOpMode(uint32_t raw) {
    std::lock_guard<std::mutex> guard(stateLock_);
    if (raw != kTemporaryOpMode) {
        state_.rawOpMode = raw;
    } else if (state_.rawOpMode == 0) {
        state_.rawOpMode = kGenericSpiOpMode;
    }
}

uint32_t DeviceModel::GetRawOpMode() const {
    std::lock_guard<std::mutex> guard(stateLock_);
    return state_.rawOpMode;
}

int32_t DeviceModel::GetOpMode() const {
    switch (GetRawOpMode()) {
        case 1: return 1;
        case 5: return 2;
        case 3: return 3;
        default: return 0;
    }
}

void DeviceModel::SetActiveSlot(uint8_t slot) {
    std::lock_guard<std::mutex> guard(stateLock_);
    state_.slot = slot;
}

uint8_t DeviceModel::GetActiveSlot() const {
    std::lock_guard<std::mutex> guard(stateLock_);
    return state_.slot;
}

void DeviceModel::SetMcuSimWaveform(int32_t waveform) {
    std::lock_guard<std::mutex> guard(stateLock_);
    state_.waveform = waveform;
}

int32_t DeviceModel::GetMcuSimWaveform() const {
    std::lock_guard<std::mutex> guard(stateLock_);
    return state_.waveform;
}

void DeviceModel::ClearMetadata() {
    std::lock_guard<std::mutex> guard(metadataLock_);
    metadata_.fill(0);
    metadataValid_ = false;
}

void DeviceModel::StoreMetadata(const MetadataBlock& block) {
    std::lock_guard<std::mutex> guard(metadataLock_);
    metadata_ = block;
    metadataValid_ = true;
}

bool DeviceModel::IsMetadataValid() const {
    std::lock_guard<std::mutex> guard(metadataLock_);
    return metadataValid_;
}

bool DeviceModel::GetMetadata(MetadataBlock& block) const {
    std::lock_guard<std::mutex> guard(metadataLock_);
    if (!metadataValid_) {
        block.fill(0);
        return false;
    }
    block = metadata_;
    return true;
}

uint8_t DeviceModel::GetMetadataActiveModule() const {
    std::lock_guard<std::mutex> guard(metadataLock_);
    return metadataValid_ ? metadata_[kActiveModuleByte] : 0;
}

int32_t DeviceModel::GetMetadataKsps(uint32_t& ksps) const {
    // ksps is zeroed before the lock, so every failing path leaves it at 0.
    ksps = 0;
    std::lock_guard<std::mutex> guard(metadataLock_);
    if (!metadataValid_) return API_ERR_DATA_NOT_AVAILABLE;
    switch (metadata_[kActiveModuleByte]) {
        case 1:
        case 5: {
            uint32_t sps = 0;
            // Example: bytes 12 to 15 holding 0x40 0x0D 0x03 0x00 give 200000 sps, reported as 200
            // ksps. The division truncates, so 999 sps reads as 0.
            for (size_t i = 0; i < 4; ++i) sps |= static_cast<uint32_t>(metadata_[kSampleRateByte + i]) << (8 * i);
            ksps = sps / 1000;
            return API_OK;
        }
        case 3: return API_ERR_INVALID_REQUEST;  // the field holds a period in that mode
        default: return API_ERR_DATA_NOT_AVAILABLE;
    }
}

void DeviceModel::MigrateFrom(const DeviceModel* old) {
    Reset();
    // Migrating from itself would only copy the state that Reset just cleared, so that step is
    // skipped.
    if (old != nullptr && old != this) {
        OpState taken;
        {
            std::lock_guard<std::mutex> guard(old->stateLock_);
            taken = old->state_;
        }
        std::lock_guard<std::mutex> guard(stateLock_);
        state_ = taken;
    }
    // The state taken over becomes the saved copy.
    Snapshot();
}

void DeviceModel::SetRegister(uint32_t address, uint32_t value) {
    std::lock_guard<std::mutex> guard(registerLock_);
    // Any earlier value at that address is overwritten.
    registers_[address] = value;
}

bool DeviceModel::GetRegister(uint32_t address, uint32_t& value) const {
    std::lock_guard<std::mutex> guard(registerLock_);
    auto it = registers_.find(address);
    if (it == registers_.end()) return false;
    value = it->second;
    return true;
}

void DeviceModel::EraseRegister(uint32_t address) {
    std::lock_guard<std::mutex> guard(registerLock_);
    registers_.erase(address);
}

void DeviceModel::ClearRegisters() {
    std::lock_guard<std::mutex> guard(registerLock_);
    registers_.clear();
}

}  // namespace qvtr
