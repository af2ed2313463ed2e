// The bridge of generic SPI mode: the board only clocks the SPI transfers the host describes, so
// this bridge keeps the SPI settings, sends the SPI configuration commands, runs transfers with
// their retry and time-out rules, reads and writes chip registers, and schedules acquisitions
// and injections whose wire details the family bridges fill in.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "dal/link/abstract_bridge.h"

namespace qvtr {

// Register access kinds handed to BuildCommandByte; each family says which it accepts.
enum SpiRegisterAccess : int32_t {
    SPI_ACCESS_FAST_COMMAND = 0,
    SPI_ACCESS_READ = 1,
    SPI_ACCESS_PLAIN_WRITE = 2,
    SPI_ACCESS_INCREMENTAL_READ = 3,
    SPI_ACCESS_WRITE = 4,
};

using SpiTransactionSizes = std::array<uint8_t, 4>;

class SPIBridge : public AbstractBridge {
public:
    static constexpr uint32_t kDefaultSpiClockHz = 20000000;
    static constexpr uint32_t kMaxSpiClockHz = 100000000;
    static constexpr uint8_t kMaxSpiMode = 3;
    // The board takes at most this many bytes per transfer.
    static constexpr uint32_t kMaxTransferBytes = 4935;
    static constexpr size_t kSampleWorkAreaBytes = 5000;
    static constexpr int kEmptyPollLimit = 10;
    static constexpr int kWriteOnlyRefusalFloorMs = 500;
    // Configuration commands and polled transfers wait at least this long for a board that
    // refuses them while it still clocks a block: half a second per millisecond of sample period
    // alone gives nothing at rates above 1 kHz, and one refusal would end them.
    static constexpr int64_t kPolledLimitFloorMs = 500;

    // SPI configuration sub-commands.
    static constexpr uint8_t kSubSpiClock = 1;
    static constexpr uint8_t kSubSpiMode = 2;
    static constexpr uint8_t kSubGpio = 10;

    using AbstractBridge::AbstractBridge;
    ~SPIBridge() override;

    int32_t AbortDeviceActivity() override;
    int32_t RestoreOpMode() override;
    int32_t activate_bridge_mode() override;
    int32_t ProcessRequest(TxRequest& request) override;
    void ProcessReply(const TxRequest& request, const TransactionStatus& status) override;
    int32_t PostSelectSlot(uint8_t slot) override;
    int32_t SelectSlot(uint8_t slot) override;
    int32_t StartContinuousAcquisition(uint32_t samples) override;
    // Reports stage 1, purges the queued transfers and queues the clean-up, which reports stage 2.
    // Stage 2 is reported (and releasing cleared) also when the mode test fails or the clean-up
    // never runs because it was dropped from the queue.
    int32_t StopContinuousAcquisition() override;
    uint32_t GetSingleShotPacketLength(uint32_t samples) override;
    uint32_t GetContinuousPacketLength() override;
    int32_t AcquireDataAndWait(uint8_t* buffer) override;
    int32_t AcquireData(uint8_t* buffer) override;
    int32_t GetSpiBaudrate() override;
    int32_t PostSetSpiBaudrate(int32_t baud) override;
    int32_t SetSpiBaudrate(int32_t baud) override;
    int32_t PostSetSpiMode(int32_t mode) override;
    int32_t PostSpiGpioSetup(uint16_t gpio, int32_t setting, uint8_t flag) override;
    int32_t PostSpiGpioManip(uint16_t gpio, int32_t action, uint16_t value) override;
    int32_t ConfigureSpi() override;
    // Wait for the transfer; the value is then in the model's register shadow (absent when the
    // board's reply was rejected).
    int32_t ReadRegister(uint8_t address, uint8_t width) override;
    int32_t WriteRegister(uint8_t address, uint8_t width, uint32_t value) override;
    int32_t StartSignalInjection() override;
    int32_t StopSignalInjection() override;

    // What the family bridges fill in; a plain SPI bridge offers none of it (API_ERR_NOT_SUPPORTED).
    virtual int32_t PostSpiAdcConfig(uint32_t& id, int32_t priority);
    virtual int32_t spi_config(TxRequest& request);
    virtual void ProcessSpiAdcConfigReply(const TransactionStatus& status);
    virtual int32_t PostSpiAcquisition(uint32_t& id, uint8_t* buffer, int32_t priority, bool awaited = false);
    virtual int32_t spi_acq(TxRequest& request);
    virtual void ProcessSpiAcquisitionReply(const TransactionStatus& status);
    virtual int32_t PostSpiSignalInjection(uint32_t& id, int32_t priority);
    virtual int32_t ExecuteSpiSignalInjection(TxRequest& request);
    virtual void ProcessSpiSignalInjectionReply(const TransactionStatus& status);
    virtual uint32_t GetSampleBytes();
    virtual uint32_t GetWireBytesPerSample();
    virtual int32_t RebuildAcquisitionPattern();
    virtual uint32_t GetWireBytesFor(uint32_t samples);
    virtual int32_t BuildCommandByte(int32_t access, uint8_t address, uint8_t& commandByte);
    virtual int32_t BuildInjectionPattern();
    virtual int32_t PostSpiAdcConfigChecked();
    virtual int32_t PostSpiAcquisitionChecked(uint8_t* buffer);
    virtual int32_t PostSpiSignalInjectionChecked();

    // Pump thread. A class-2 command in generic SPI mode: 0, API_ERR_SPI_ABORTED when the board kept refusing
    // it past its limit, or the link's code.
    int32_t SendSpiConfig(uint8_t subCommand, const std::array<uint8_t, 6>& parameters);
    // Pump thread. One transfer of `length` Tx bytes split into chip-select transactions of `sizes`
    // (repeated): 0, API_ERR_SPI_INVALID when the length does not fit the sizes, API_ERR_SPI_ABORTED when it
    // ran out of time or data, or the link's code.
    int32_t SpiTransfer(void* destination, const uint8_t* tx, uint32_t length, const SpiTransactionSizes& sizes,
                        bool acquisition, bool writeOnly);

    // Big-endian value of 8, 16, 24 or 32 bits; width 4: the low four bits of the first byte;
    // any other width 0.
    static int32_t DecodeRegisterValue(const uint8_t* bytes, uint8_t width);
    static bool IsAllowedRegisterWidth(uint8_t width);

    uint32_t SamplesPerTransfer() const { return samplesPerTransfer_.load(); }
    uint8_t SpiMode() const { return spiMode_.load(); }

protected:
    // The model's raw mode byte against this bridge's mode byte.
    int32_t ModeTest();
    // The model's raw mode byte against generic SPI mode, for the family requests.
    int32_t GenSpiModeTest();
    uint32_t TimingUs() const;
    // How long a configuration command or polled transfer may be refused or polled.
    int64_t PolledLimitMs() const;
    // Samples of 250 ms at the model's timed rate, capped by what one transfer can carry.
    uint32_t TransferSampleLimit();
    // Payload bytes of the last 'p' reply of the transfer in progress (0 when it failed).
    uint32_t LastPollBytes() const { return lastPollBytes_; }
    void SetLastCodeOk();
    // Stores decoded little-endian samples as the base stores polled data.
    void StoreDecodedSamples(const TransactionStatus& status, const uint8_t* bytes, uint32_t samples,
                             uint32_t bytesPerSample);

    uint8_t chipSelect_ = 1;
    std::atomic<uint32_t> spiClock_{kDefaultSpiClockHz};
    std::atomic<uint8_t> spiMode_{0};
    uint8_t transactionFlag_ = 1;
    uint8_t transactionExtra_ = 0;
    std::atomic<uint32_t> samplesPerTransfer_{0};
    std::atomic<bool> firstTransfer_{false};
    std::atomic<bool> resendDataSize_{false};

    // Pump thread only: the decoder of the transfer in progress.
    std::array<uint8_t, kSampleWorkAreaBytes> sampleWorkArea_{};
    uint8_t bytePhase_ = 0;
    uint32_t decodedSamples_ = 0;

    // Pump thread only: the register access in progress.
    uint8_t registerAddress_ = 0;
    uint8_t registerWidth_ = 0;
    uint8_t registerValueBytes_ = 0;
    uint8_t registerTransactionLength_ = 0;

private:
    int32_t ExecuteRegisterAccess(TxRequest& request, bool write);
    void ProcessRegisterReply(const TransactionStatus& status, bool write);
    int32_t ExecuteCleanAcquisition();
    int32_t ExecuteCleanInjection();
    int32_t PostCleanup(int32_t type);
    void FinishAcquisitionRelease();
    // Payload release of the clean-up requests: a dropped clean-up still ends the release.
    static void CleanupDropped(void* owner, void* payload);
    int32_t AcquisitionTransfer(void* destination, const uint8_t* tx, uint32_t length);
    int32_t WriteOnlyTransfer(const uint8_t* tx, uint32_t length, uint32_t patternBytes);
    int32_t PolledTransfer(void* destination, const uint8_t* tx, uint32_t length);
    int32_t SendTransferWrite(const uint8_t* tx, uint32_t length);

    uint32_t lastPollBytes_ = 0;
};

// A plain SPI bridge in the family tree of the device bridges; it adds nothing.
class SPIBridge_dev : public SPIBridge {
public:
    using SPIBridge::SPIBridge;
};

}  // namespace qvtr
