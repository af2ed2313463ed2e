// The SPI bridge of the DAC families: writes the channel registers, verifies them by reading
// them back, and plays the prepared signals as blocks of channel writes that the board clocks
// out without reading anything back.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "dal/link/spi_bridge.h"

namespace qvtr {

class DevModel_dac;
class DevAttr_dac;

class SPIBridge_dac : public SPIBridge_dev {
public:
    static constexpr size_t kInjectionBufferBytes = 3000;
    static constexpr uint32_t kWireBytesPerWrite = 3;
    static constexpr uint8_t kRegisterWidth = 16;
    // Each injection request carries a quarter of a second of the signal.
    static constexpr uint32_t kBlocksPerSecond = 4;
    static constexpr int32_t kMaxQueuedBlocks = 5;

    using SPIBridge_dev::SPIBridge_dev;
    ~SPIBridge_dac() override;

    int32_t InjectSignal() override;
    // Writes and verifies the first code of every active channel: 0, API_ERR_NOT_DAC_MODEL,
    // API_ERR_NOT_DAC_ATTRIBUTES, API_ERR_ALGORITHM (no code, or a block larger than the injection buffer),
    // API_ERR_UNKNOWN_VALUE (no read-back value), API_ERR_DAC_READBACK_MISMATCH (read-back differs),
    // API_ERR_INJECTION_NOT_RUNNING (no sine channel) or a transfer's code.
    int32_t StartSignalInjection() override;
    int32_t PostSpiSignalInjection(uint32_t& id, int32_t priority) override;
    int32_t ExecuteSpiSignalInjection(TxRequest& request) override;
    uint32_t GetSampleBytes() override { return 2; }
    uint32_t GetWireBytesPerSample() override { return kWireBytesPerWrite; }
    int32_t RebuildAcquisitionPattern() override { return 0; }
    uint32_t GetWireBytesFor(uint32_t) override { return 0; }
    // Read (+6) and write (+0) of a register; API_ERR_NOT_SUPPORTED for any other access.
    int32_t BuildCommandByte(int32_t access, uint8_t address, uint8_t& commandByte) override;
    int32_t BuildInjectionPattern() override;

    // Bytes of one injection block for this many writes per sine channel and sine channels.
    static uint64_t BlockBytes(uint64_t channelRate, uint64_t sineChannels);
    // The register of a channel: the part's first-channel register plus the channel, in 8 bits.
    static uint8_t ChannelRegister(const DevAttr_dac& attr, uint32_t channel);

    const std::array<uint8_t, kInjectionBufferBytes>& InjectionBuffer() const { return injection_; }

private:
    // The active sine channels in list order, and the channel rate.
    struct SineSetup {
        std::vector<uint32_t> channels;
        uint32_t rate = 0;
        uint32_t Writes() const { return rate / kBlocksPerSecond * static_cast<uint32_t>(channels.size()); }
    };
    static SineSetup SinesOf(DevModel_dac& model);

    std::array<uint8_t, kInjectionBufferBytes> injection_{};
    SpiTransactionSizes injectionSizes_{};
};

}  // namespace qvtr
