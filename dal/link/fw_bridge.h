// The bridge of the two firmware-driven modes (MCU simulation and firmware acquisition via SPI):
// the board produces the samples itself; the host configures it and polls the data.
#pragma once

#include <cstdint>

#include "dal/link/abstract_bridge.h"

namespace qvtr {

// The waveform the MCU simulates in mode 1: 1 to 4; on the wire anything else goes as 0.
using McuSimWaveform = int32_t;
inline constexpr McuSimWaveform kMcuSimWaveformFirst = 1;
inline constexpr McuSimWaveform kMcuSimWaveformLast = 4;

class FwBridge : public AbstractBridge {
public:
    using AbstractBridge::AbstractBridge;

    int32_t activate_bridge_mode() override;
    int32_t ProcessRequest(TxRequest& request) override;
    int32_t PostSelectSlot(uint8_t slot) override;
    int32_t SelectSlot(uint8_t slot) override;
    int32_t PostSetBoardConfig(const BoardConfig& config) override;
    int32_t SetBoardConfig(const BoardConfig& config) override;
    int32_t PostSetSampleRate(uint32_t rateCode) override;
    int32_t SetSampleRate(uint32_t rateCode) override;
    int32_t PostSetMcuSimWaveform(int32_t waveform) override;
    int32_t SetMcuSimWaveform(int32_t waveform) override;

    // Pump thread: sends the waveform command in this bridge's mode.
    virtual int32_t SendMcuSimWaveform(int32_t waveform);

    // The parameter byte of the sample-rate command for a rate code; 0 outside the table.
    static uint8_t RateCodeWireByte(int32_t rateCode);
    static uint8_t WaveformWireByte(int32_t waveform);

private:
    int32_t CheckSlot(uint8_t slot) const;
    int32_t CheckBoardConfig(const BoardConfig& config);
    int32_t CheckWaveform(int32_t waveform);
    int32_t set_sample_rate(const TxRequest& request);
    int32_t set_board_config(const TxRequest& request);
};

}  // namespace qvtr
