// The SPI bridge of the delta-sigma ADC family: the chip's command byte, one fixed configuration
// transfer, and acquisitions as a repeated five-byte read pattern whose 24-bit results are
// decoded from the bytes clocked in.
#pragma once

#include <array>
#include <cstdint>

#include "dal/link/spi_bridge.h"

namespace qvtr {

class SPIBridge_adc : public SPIBridge_dev {
public:
    using SPIBridge_dev::SPIBridge_dev;
};

class SPIBridge_ds : public SPIBridge_adc {
public:
    using SPIBridge_adc::SPIBridge_adc;
};

class SPIBridge_82xx : public SPIBridge_ds {
public:
    static constexpr uint32_t kWireBytesPerSample = 5;
    static constexpr uint32_t kPatternSamples = 1250;
    static constexpr uint8_t kDataRegister = 0;
    static constexpr uint8_t kConversionStart = 10;  // fast command address
    static constexpr size_t kConfigBytes = 14;
    // Samples of each start that the chip delivers before its filter has settled.
    static constexpr uint32_t kSettlingSamples = 2;

    SPIBridge_82xx(DeviceComm& comm, DeviceManager& catalogue);
    ~SPIBridge_82xx() override;

    int32_t PostSpiAdcConfig(uint32_t& id, int32_t priority) override;
    int32_t spi_config(TxRequest& request) override;
    int32_t PostSpiAcquisition(uint32_t& id, uint8_t* buffer, int32_t priority, bool awaited = false) override;
    int32_t spi_acq(TxRequest& request) override;
    void ProcessSpiAcquisitionReply(const TransactionStatus& status) override;
    uint32_t GetSampleBytes() override { return 3; }
    uint32_t GetWireBytesPerSample() override { return kWireBytesPerSample; }
    int32_t RebuildAcquisitionPattern() override;
    uint32_t GetWireBytesFor(uint32_t samples) override { return kWireBytesPerSample * samples; }
    // Fast command, static read, incremental read and incremental write; API_ERR_NOT_SUPPORTED for a plain
    // write.
    int32_t BuildCommandByte(int32_t access, uint8_t address, uint8_t& commandByte) override;

    const std::array<uint8_t, kPatternSamples * kWireBytesPerSample>& AcquisitionPattern() const { return pattern_; }
    // The fixed configuration transfer.
    static std::array<uint8_t, kConfigBytes> ConfigurationTransfer();

private:
    std::array<uint8_t, kPatternSamples * kWireBytesPerSample> pattern_{};
    SpiTransactionSizes acquisitionSizes_{4, 1, 0, 0};
    // Pump thread only: the result bytes of a sample split across two replies.
    std::array<uint8_t, 3> partial_{};
    uint8_t partialCount_ = 0;
    uint32_t transferSamples_ = 0;  // samples of the transfer in progress
};

}  // namespace qvtr
