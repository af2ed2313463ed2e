/*
 * Models the DAC's register file behind the SPI bus. ForEachSpiTransaction splits each transfer
 * into transactions, and each one decodes a command byte into an address and an op. A write
 * answers with the register's old value and, for a channel register, stores and records the new
 * code. Reset values from the register map apply only to channel registers.
 */
#include "sim/spi_dac.h"

#include <algorithm>

namespace qvtr::sim {

SpiDac::SpiDac(uint32_t channels, uint32_t firstChannelAddress, const std::vector<MappedRegister>& registerMap)
    : channels_(std::min<uint32_t>(channels, kRegisterCount)), first_(firstChannelAddress % kRegisterCount) {
    for (const MappedRegister& r : registerMap) {
        if (r.address < kRegisterCount && IsChannelRegister(static_cast<uint8_t>(r.address))) {
            registers_[r.address] = static_cast<uint16_t>(r.resetValue);
        }
    }
}

bool SpiDac::IsChannelRegister(uint8_t address) const { return address >= first_ && address < first_ + channels_; }

void SpiDac::Transfer(const CommandHeader& header, std::span<const uint8_t> tx, std::span<uint8_t> rx, uint8_t slot,
                      const SpiClocking& clocking) {
    (void)slot;
    ForEachSpiTransaction(header, tx, rx, [&](std::span<const uint8_t> t, std::span<uint8_t> r, size_t pattern) {
        std::fill(r.begin(), r.end(), uint8_t{0});
        // A transaction shorter than three bytes gets an all-zero reply and changes nothing.
        if (t.size() < 3) return;  // a command needs its two value bytes
        // E.g. command byte 0x2E gives address 5 and op 6, a read. Any op other than write or read
        // leaves the reply zero.
        const auto address = static_cast<uint8_t>(t[0] >> 3);
        const uint8_t op = t[0] & 0x07;
        // Registers other than the channels' read 0 and ignore writes.
        const uint16_t held = IsChannelRegister(address) ? registers_[address] : 0;
        if (op == kWrite) {
            r[1] = static_cast<uint8_t>(held >> 8);
            r[2] = static_cast<uint8_t>(held);
            if (!IsChannelRegister(address)) return;
            const auto value = static_cast<uint16_t>(t[1] << 8 | t[2]);
            registers_[address] = value;
            if (played_.size() < kMaxRecorded) {
                // The channel is relative to first_: with first_ 8, address 10 records channel 2.
                // The time is firstPatternUs plus pattern index times periodUs, e.g. 100 + 3×10 =
                // 130 µs. Recording stops at kMaxRecorded.
                played_.push_back({address - first_, value, clocking.firstPatternUs + pattern * clocking.periodUs});
            }
        } else if (op == kRead) {
            r[1] = static_cast<uint8_t>(held >> 8);
            r[2] = static_cast<uint8_t>(held);
        }
    });
}

}  // namespace qvtr::sim
