// Run-time state of the active part on the connected board, common to every family.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "dal/core/catalog/device_attr.h"

namespace qvtr {

inline constexpr size_t kServiceMetadataSize = 64;
using MetadataBlock = std::array<uint8_t, kServiceMetadataSize>;

// Threads: the request pump writes operation mode, slot, metadata and register shadow while
// callers and workers read them; each field group has its own lock, none held across calls.
class DeviceModel {
public:
    explicit DeviceModel(std::unique_ptr<DeviceAttr> attr);
    DeviceModel(const DeviceModel&) = delete;
    DeviceModel& operator=(const DeviceModel&) = delete;
    virtual ~DeviceModel();

    // Operation state to 0, metadata cleared, register shadow emptied; subclasses add defaults.
    virtual void Reset();
    // Saves the current state into the saved copies.
    virtual void Snapshot();
    // Samples per second, or a negative status.
    virtual int32_t GetSampleRate() const;
    virtual int32_t GetKspsSampleRateExact(double& ksps) const;
    virtual int32_t GetKspsSampleRate(int32_t& ksps) const;
    virtual int32_t SetQvtrSampleRate(uint32_t code);
    virtual uint32_t GetQvtrSampleRate() const;
    virtual uint32_t GetTimedSampleRate() const;  // samples per second the board times, or 0
    virtual uint32_t GetTimedSamplePeriodUs() const;
    virtual bool IsSampleRateSupported(int32_t opMode, uint32_t samplesPerSecond) const;

    // The board's mode byte; the temporary mode 0x61 is ignored.
    void SetRawOpMode(uint32_t raw);
    // The mode byte a board reports in its metadata. As SetRawOpMode, except that a board in the
    // temporary mode while no mode is known reads as generic SPI (3): only the generic SPI bridges
    // leave a board there, and it goes on executing generic SPI commands.
    void SetReportedOpMode(uint32_t raw);
    uint32_t GetRawOpMode() const;
    // OperationMode: raw 1 -> 1, 5 -> 2, 3 -> 3, anything else 0.
    int32_t GetOpMode() const;
    void SetActiveSlot(uint8_t slot);
    uint8_t GetActiveSlot() const;
    void SetMcuSimWaveform(int32_t waveform);
    int32_t GetMcuSimWaveform() const;

    void ClearMetadata();
    void StoreMetadata(const MetadataBlock& block);
    bool IsMetadataValid() const;
    // Copies the block; false (block zeroed) while none is valid.
    bool GetMetadata(MetadataBlock& block) const;
    // Byte 10 of a valid block, else 0.
    uint8_t GetMetadataActiveModule() const;
    // ksps from the last block: 0, API_ERR_DATA_NOT_AVAILABLE without a valid rate, API_ERR_INVALID_REQUEST
    // in generic SPI mode.
    int32_t GetMetadataKsps(uint32_t& ksps) const;

    // Reset, then take over operation mode, waveform and slot of the old model, then Snapshot.
    void MigrateFrom(const DeviceModel* old);

    void SetRegister(uint32_t address, uint32_t value);
    bool GetRegister(uint32_t address, uint32_t& value) const;  // false when never stored
    void EraseRegister(uint32_t address);
    void ClearRegisters();

    DeviceAttr& Attr() { return *attr_; }
    const DeviceAttr& Attr() const { return *attr_; }

private:
    struct OpState {
        uint32_t rawOpMode = 0;
        int32_t waveform = 0;
        uint8_t slot = 0;
    };

    std::unique_ptr<DeviceAttr> attr_;

    mutable std::mutex stateLock_;
    OpState state_;
    OpState saved_;

    mutable std::mutex metadataLock_;
    MetadataBlock metadata_{};
    bool metadataValid_ = false;

    mutable std::mutex registerLock_;
    std::map<uint32_t, uint32_t> registers_;
};

}  // namespace qvtr
