// Base of the board bridges: turns device operations into queued requests and, on the pump thread,
// into the letters and binary commands of the board protocol. Operations a bridge does not offer
// answer API_ERR_INCOMPATIBLE_OPMODE.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "dal/core/queue/tx_request.h"
#include "dal/link/board_config.h"

namespace qvtr {

class DeviceComm;
class DeviceManager;
class DeviceModel;
struct TransactionStatus;

class AbstractBridge {
public:
    static constexpr int32_t kPriorityNormal = 3;
    static constexpr int32_t kPriorityUrgent = 4;
    static constexpr uint32_t kMinPacketLength = 1000;
    static constexpr uint32_t kMaxPacketLength = 2097152;
    static constexpr uint32_t kDefaultChunkSamples = 262144;
    static constexpr int kOpModeConfirmMs = 3000;

    AbstractBridge(DeviceComm& comm, DeviceManager& catalogue);
    AbstractBridge(const AbstractBridge&) = delete;
    AbstractBridge& operator=(const AbstractBridge&) = delete;
    virtual ~AbstractBridge();

    virtual int32_t CheckOpMode();
    virtual int32_t AbortDeviceActivity();
    virtual int32_t RestoreOpMode();
    virtual int32_t activate_bridge_mode();
    virtual int32_t ProcessRequest(TxRequest& request);
    virtual void ProcessReply(const TxRequest& request, const TransactionStatus& status);
    virtual int32_t KeepAlive();
    virtual int32_t PostKeepAlive();
    virtual int32_t PostGetMetadata(RequestDone done, void* user);
    virtual int32_t PostGetMetadataUrgent();
    virtual int32_t GetMetadata();
    virtual int32_t PostResetBridge(bool dfu, int32_t priority);
    virtual int32_t ResetBridge(bool dfu);
    virtual int32_t PostSetRealtime(int32_t priority);
    virtual int32_t SetRealtime();
    virtual int32_t PostSetBulk(int32_t priority);
    virtual int32_t SetBulk();
    virtual int32_t PostSetDataSize(uint32_t bytes);
    virtual int32_t SetDataSize(uint32_t bytes);
    virtual int32_t SetDeviceOpMode(int32_t mode);
    virtual int32_t PostSelectSlot(uint8_t slot);
    virtual int32_t SelectSlot(uint8_t slot);
    virtual int32_t PostDataPolling(uint8_t* buffer);
    virtual int32_t DataPolling(uint8_t* buffer);
    virtual int32_t PostAbortMcu();
    virtual int32_t AbortMcu();
    virtual int32_t StartContinuousAcquisition(uint32_t samples);
    virtual int32_t StopContinuousAcquisition();
    virtual bool IsAcquisitionReleasing();
    virtual uint32_t GetSingleShotPacketLength(uint32_t samples);
    virtual uint32_t GetContinuousPacketLength();
    virtual int32_t AcquireDataAndWait(uint8_t* buffer);
    virtual int32_t AcquireData(uint8_t* buffer);
    virtual int32_t InjectSignal();
    virtual int32_t GetSpiBaudrate();
    virtual int32_t PostSetBoardConfig(const BoardConfig& config);
    virtual int32_t SetBoardConfig(const BoardConfig& config);
    virtual int32_t PostSetSampleRate(uint32_t rateCode);
    virtual int32_t SetSampleRate(uint32_t rateCode);
    virtual int32_t PostSetMcuSimWaveform(int32_t waveform);
    virtual int32_t SetMcuSimWaveform(int32_t waveform);
    virtual int32_t PostSetSpiBaudrate(int32_t baud);
    virtual int32_t SetSpiBaudrate(int32_t baud);
    virtual int32_t PostSetSpiMode(int32_t mode);
    virtual int32_t PostSpiGpioSetup(uint16_t gpio, int32_t setting, uint8_t flag);
    virtual int32_t PostSpiGpioManip(uint16_t gpio, int32_t action, uint16_t value);
    virtual int32_t ConfigureSpi();
    virtual int32_t ReadRegister(uint8_t address, uint8_t width);
    virtual int32_t WriteRegister(uint8_t address, uint8_t width, uint32_t value);
    virtual int32_t PostBootloaderScan();
    virtual int32_t PostBootloaderStatus();
    virtual int32_t BootloaderScan();
    virtual int32_t PostBootloaderMode(const std::string& serial);
    virtual int32_t BootloaderMode(const std::string& serial);
    virtual int32_t EnterBootloader(const std::string& serial);
    virtual int32_t WaitForApplication(const std::string& serial);
    virtual int32_t FirmwareUpload(const std::string& serial, const std::string& file);
    virtual int32_t StartSignalInjection();
    virtual int32_t StopSignalInjection();
    virtual bool IsInjectionReleasing();

    // Queues a request executed by this bridge; the id, or 0 when the queue refused it. With
    // awaited the caller waits for it next (DeviceComm::Post).
    uint32_t PostRequest(int32_t type, int32_t priority, int32_t argument, void* payload, PayloadRelease release,
                         RequestDone done, void* user, int32_t maxSame = 1, bool awaited = false);
    // Waits for the first queued request of the type, else the one in progress, else reports the
    // type's latest finished result.
    int32_t WaitLatestRequest(int32_t type);
    // The board's operation mode as the metadata report it; 0 when none within the confirm time.
    int32_t ReadOpModeType();

    // Pump-thread commands.
    int32_t set_device_opmode_with_confirmation(uint8_t modeByte, bool checkFirst);
    int32_t SendOpMode(uint8_t modeByte);
    int32_t EnterTemporaryOpMode();
    int32_t CycleOpMode();
    void StoreReceivedSamples(const TransactionStatus& status);

    // Payload release of requests that carry a heap copy made by CopyPayload.
    static void ReleasePayload(void* owner, void* payload);
    static void* CopyPayload(const void* source, size_t size);

    int32_t OperationModeOf() const { return operationMode_; }
    uint8_t ModeByte() const { return modeByte_; }
    void SetOperationMode(int32_t mode, uint8_t modeByte);
    bool RequestsDisabled() const { return requestsDisabled_; }

protected:
    // Post forms share one shape: API_ERR_INCOMPATIBLE_OPMODE when requests are disabled, 0 or
    // API_ERR_SIMILAR_REQUEST after the push.
    int32_t PostSimple(int32_t type, int32_t priority, int32_t argument, void* payload = nullptr, int32_t maxSame = 1);
    // Posts and waits for the request's own id; API_ERR_SIMILAR_REQUEST when refused.
    int32_t PostAndWait(int32_t type, int32_t priority, int32_t argument, void* payload = nullptr,
                        PayloadRelease release = nullptr, int32_t maxSame = 1);
    std::shared_ptr<DeviceModel> Model() const;
    uint8_t BytesPerSample() const;
    uint32_t PacketLengthFor(uint32_t samples) const;
    // The model's metadata active-module byte, sampled every pause until it is non-zero or
    // the confirm time passed, asking for fresh metadata with 'm' between samples.
    uint8_t PollMetadataModeByte(int timeoutMs, int pauseMs);

    DeviceComm& comm_;
    DeviceManager& catalogue_;
    int32_t operationMode_ = 0;
    uint8_t modeByte_ = 0;
    bool requestsDisabled_ = false;
    std::atomic<bool> acquisitionReleasing_{false};
    std::atomic<bool> injectionReleasing_{false};

private:
    // Bytes of an incomplete sample at the end of a data reply, completed by the next reply.
    uint8_t carry_[4] = {};
    uint32_t carryLength_ = 0;
    std::atomic<bool> carryReset_{true};
};

}  // namespace qvtr
