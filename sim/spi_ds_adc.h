// The delta-sigma ADC on the SPI bus, at register level. Every transaction begins with a command
// byte: bits 7-6 the device address (1), bits 5-2 the register or fast-command address, bits
// 1-0 the kind (0 fast command, 1 static read, 2 incremental write, 3 incremental read). The
// chip clocks out its status byte during the command byte. Register 0 holds the conversion
// result; each read of it takes the next conversion of the simulated signal, 24 bits, most
// significant byte first. The board paces reads at the sample period, so conversion n is the
// input at sample n of the stream.
#pragma once

#include <array>
#include <vector>
#include <cstdint>
#include <memory>

#include "sim/analog_signal.h"
#include "sim/converter_model.h"
#include "sim/register_map_file.h"
#include "sim/spi_device.h"

namespace qvtr::sim {

class SpiDeltaSigmaAdc : public SpiDevice {
public:
    static constexpr uint8_t kDeviceAddress = 1;
    static constexpr uint8_t kStatusByte = 0x13;
    static constexpr size_t kRegisterCount = 16;
    static constexpr uint8_t kDataRegister = 0x0;
    static constexpr uint8_t kChipIdRegister = 0xE;
    static constexpr uint16_t kChipId = 0x000B;
    // Fast commands.
    static constexpr uint8_t kConversionStart = 0xA;
    static constexpr uint8_t kFullReset = 0xE;

    enum Kind : uint8_t { kFastCommand = 0, kStaticRead = 1, kIncrementalWrite = 2, kIncrementalRead = 3 };

    // The registers' widths, write protection and reset values come from the part's register
    // map where it names them, else from the chip's built-in table (which the shipped map
    // repeats). The conversion register stays read-only whatever the map says.
    SpiDeltaSigmaAdc(const ConverterFormat& format, const SignalSpec& signal,
                     const std::vector<MappedRegister>& registerMap = {});

    void Transfer(const CommandHeader& header, std::span<const uint8_t> tx, std::span<uint8_t> rx, uint8_t slot,
                  const SpiClocking& clocking) override;
    uint64_t NextSampleIndex() const override { return nextConversion_; }

    static uint8_t CommandByte(uint8_t address, Kind kind) {
        return static_cast<uint8_t>(kDeviceAddress << 6 | (address & 0x0F) << 2 | kind);
    }
    // Bytes of a register (1 to 4).
    size_t RegisterBytes(uint8_t address) const;
    bool IsReadOnly(uint8_t address) const;
    uint32_t Register(uint8_t address) const { return registers_[address % kRegisterCount]; }

    // The converter that produces conversion n at this period; the tests compute with the same.
    static ConverterModel ConverterFor(const ConverterFormat& format, const SignalSpec& signal, uint32_t periodUs);
    uint32_t PeriodUs() const { return periodUs_; }

private:
    void Transaction(std::span<const uint8_t> tx, std::span<uint8_t> rx);
    uint32_t ReadValue(uint8_t address);  // a read of register 0 takes a conversion
    void ResetRegisters();

    ConverterFormat format_;
    SignalSpec signal_;
    uint32_t periodUs_ = 0;
    std::unique_ptr<ConverterModel> converter_;
    uint64_t nextConversion_ = 0;
    std::array<uint32_t, kRegisterCount> registers_{};
    std::array<uint8_t, kRegisterCount> bytes_{};
    std::array<bool, kRegisterCount> readOnly_{};
    std::array<uint32_t, kRegisterCount> resetValues_{};
};

}  // namespace qvtr::sim
