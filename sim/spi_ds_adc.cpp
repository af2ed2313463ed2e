/*
 * Models the delta-sigma ADC's register file and its SPI command protocol. The constructor merges
 * the built-in register widths with the part's register map and keeps the reset values, which
 * ResetRegisters copies into the live registers. Transfer cuts a clocked buffer into chip-select
 * transactions and gives each one to Transaction, which decodes the command byte and walks the
 * registers byte by byte. Reads of the data register draw conversions from a ConverterModel built
 * lazily for the current clock period. The conversion counter keeps running when a period change
 * rebuilds that model.
 */
#include "sim/spi_ds_adc.h"

#include <algorithm>

namespace qvtr::sim {
namespace {

constexpr std::array<uint8_t, SpiDeltaSigmaAdc::kRegisterCount> kRegisterBytes{3, 1, 1, 1, 3, 3, 3, 1,
                                                                               1, 1, 1, 1, 1, 1, 2, 2};

// Picks byte `index` of a `width`-byte value from the most significant end: for 0x123456 with
// width 3, index 0 gives 0x12 and index 2 gives 0x56.
uint8_t ByteOf(uint32_t value, size_t index, size_t width) {
    return static_cast<uint8_t>(value >> (8 * (width - 1 - index)));
}

}  // namespace

SpiDeltaSigmaAdc::SpiDeltaSigmaAdc(const ConverterFormat& format, const SignalSpec& signal,
                                   const std::vector<MappedRegister>& registerMap)
    : format_(format), signal_(signal), bytes_(kRegisterBytes) {
    // Register 0xF starts read-only together with the data and chip-ID registers; the map may
    // change that for 0xF and the chip ID, but never for the data register, which the loop below
    // skips.
    for (size_t a = 0; a < kRegisterCount; ++a) readOnly_[a] = a == kDataRegister || a == kChipIdRegister || a == 0xF;
    resetValues_[kChipIdRegister] = kChipId;
    for (const MappedRegister& r : registerMap) {
        if (r.address >= kRegisterCount || r.address == kDataRegister) continue;
        // A map width of 12 bits rounds up to 2 bytes, and the reset value is masked to the width,
        // so 0x1FFF at 12 bits becomes 0xFFF.
        bytes_[r.address] = static_cast<uint8_t>((r.sizeBits + 7) / 8);
        readOnly_[r.address] = !r.writable;
        const uint64_t mask = r.sizeBits >= 32 ? 0xFFFFFFFFull : (uint64_t{1} << r.sizeBits) - 1;
        resetValues_[r.address] = static_cast<uint32_t>(r.resetValue & mask);
    }
    ResetRegisters();
}

size_t SpiDeltaSigmaAdc::RegisterBytes(uint8_t address) const { return bytes_[address % kRegisterCount]; }

bool SpiDeltaSigmaAdc::IsReadOnly(uint8_t address) const { return readOnly_[address % kRegisterCount]; }

void SpiDeltaSigmaAdc::ResetRegisters() { registers_ = resetValues_; }

ConverterModel SpiDeltaSigmaAdc::ConverterFor(const ConverterFormat& format, const SignalSpec& signal,
                                              uint32_t periodUs) {
    // The rate is whole samples per second from the period: 25 us gives 40000, 30 us gives 33333,
    // and a zero period gives rate 0.
    return ConverterModel(format, periodUs != 0 ? 1000000u / periodUs : 0, signal);
}

uint32_t SpiDeltaSigmaAdc::ReadValue(uint8_t address) {
    if (address != kDataRegister) return registers_[address];
    // Built on the first data read after construction or after a period change, so the converter
    // always matches the rate the reads are paced at.
    if (!converter_) converter_ = std::make_unique<ConverterModel>(ConverterFor(format_, signal_, periodUs_));
    const uint32_t word = converter_->Word(nextConversion_++);
    registers_[kDataRegister] = word;
    return word;
}

void SpiDeltaSigmaAdc::Transfer(const CommandHeader& header, std::span<const uint8_t> tx, std::span<uint8_t> rx,
                                uint8_t slot, const SpiClocking& clocking) {
    (void)slot;
    // nextConversion_ is left alone, so sample indices carry on across the rebuild of the
    // converter.
    if (clocking.periodUs != periodUs_) {
        // The stream goes on at the new rate; only a tone given in Hz notices.
        periodUs_ = clocking.periodUs;
        converter_.reset();
    }
    ForEachSpiTransaction(header, tx, rx,
                          [this](std::span<const uint8_t> t, std::span<uint8_t> r, size_t) { Transaction(t, r); });
}

void SpiDeltaSigmaAdc::Transaction(std::span<const uint8_t> tx, std::span<uint8_t> rx) {
    std::fill(rx.begin(), rx.end(), uint8_t{0xFF});
    if (tx.empty()) return;
    const uint8_t command = tx[0];
    // An unaddressed transaction leaves every rx byte at 0xFF, the status byte included.
    if ((command >> 6) != kDeviceAddress) return;  // not addressed: the data line stays high
    rx[0] = kStatusByte;
    uint8_t address = (command >> 2) & 0x0F;
    const auto kind = static_cast<Kind>(command & 0x03);

    if (kind == kFastCommand) {
        if (address == kFullReset) ResetRegisters();
        return;  // conversions run continuously; the start command changes nothing
    }
    size_t index = 0;       // byte within the current register
    uint32_t value = 0;     // the register's value being read, or its new value being written
    uint32_t previous = 0;  // a write clocks out what the register held
    bool started = false;
    for (size_t i = 1; i < tx.size(); ++i) {
        const size_t width = RegisterBytes(address);
        if (!started) {
            // A write starts from zero so the shifted-in bytes build the new value; a read fetches
            // the value once per register pass, which for register 0 consumes one conversion.
            value = kind == kIncrementalWrite ? 0 : ReadValue(address);
            previous = registers_[address];
            started = true;
        }
        if (kind == kIncrementalWrite) {
            rx[i] = ByteOf(previous, index, width);
            value = value << 8 | tx[i];
        } else {
            rx[i] = ByteOf(value, index, width);
        }
        if (++index == width) {
            // A write to a read-only register still clocks out the old contents but keeps them; a
            // transaction that ends partway through a register stores nothing for it.
            if (kind == kIncrementalWrite && !IsReadOnly(address)) registers_[address] = value;
            index = 0;
            started = false;
            // A static read goes on with the same register, the incremental forms with the next.
            if (kind != kStaticRead) address = static_cast<uint8_t>((address + 1) % kRegisterCount);
        }
    }
}

}  // namespace qvtr::sim
