// The DAC on the SPI bus, at register level: 32 registers of 16 bits, the channel registers
// from the part's first-channel address on. A transaction is a command byte (address in bits
// 7-3, then 000 for a write or 110 for a read) and the value, most significant byte first. A
// write clocks out what the register held; a channel register's write updates that output,
// and the DAC keeps a record of every update with its time on the board's time line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/register_map_file.h"
#include "sim/spi_device.h"

namespace qvtr::sim {

struct DacUpdate {
    uint32_t channel = 0;
    uint16_t code = 0;
    uint64_t timeUs = 0;
};

class SpiDac : public SpiDevice {
public:
    static constexpr size_t kRegisterCount = 32;
    static constexpr uint8_t kWrite = 0;
    static constexpr uint8_t kRead = 6;
    static constexpr size_t kMaxRecorded = size_t{1} << 20;

    // The channel registers start at the reset values the part's register map gives them.
    SpiDac(uint32_t channels, uint32_t firstChannelAddress, const std::vector<MappedRegister>& registerMap = {});

    void Transfer(const CommandHeader& header, std::span<const uint8_t> tx, std::span<uint8_t> rx, uint8_t slot,
                  const SpiClocking& clocking) override;

    uint32_t Channels() const { return channels_; }
    uint16_t Register(uint8_t address) const { return registers_[address % kRegisterCount]; }
    // Every channel update in order; the oldest stay when the record is full.
    const std::vector<DacUpdate>& Played() const { return played_; }
    void ClearPlayed() { played_.clear(); }

private:
    bool IsChannelRegister(uint8_t address) const;

    uint32_t channels_;
    uint32_t first_;
    std::array<uint16_t, kRegisterCount> registers_{};
    std::vector<DacUpdate> played_;
};

}  // namespace qvtr::sim
