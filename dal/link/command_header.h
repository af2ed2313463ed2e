// The 64-byte header that follows an accepted 'w' or 'W': what a binary command is for and how the
// board clocks its payload. Multi-byte fields are little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace qvtr {

class CommandHeader {
public:
    static constexpr size_t kSize = 64;
    static constexpr uint8_t kClassSpiTransfer = 1;
    static constexpr uint8_t kClassControl = 2;
    static constexpr uint8_t kTargetTemporaryMode = 0x61;
    static constexpr uint8_t kTargetResetDfu = 'b';
    static constexpr uint8_t kTargetReset = 'r';
    static constexpr size_t kParameterCount = 6;
    static constexpr size_t kTransactionCount = 4;

    void Clear() { bytes_.fill(0); }

    void SetTarget(uint8_t target) { bytes_[0] = target; }
    // 24 bits; higher bits are cut.
    void SetTransferLength(uint32_t length) { PutLe(2, length, 3); }
    void SetClass(uint8_t commandClass) { bytes_[5] = commandClass; }
    void SetTiming(uint32_t periodUs) { PutLe(6, periodUs, 4); }
    void SetTransactionSize(size_t index, uint8_t size) { bytes_[10 + index % kTransactionCount] = size; }
    void SetSubCommand(uint8_t subCommand) { bytes_[16] = subCommand; }
    void SetParameter(size_t index, uint8_t value) { bytes_[18 + index % kParameterCount] = value; }
    void SetChipSelect(size_t index, uint8_t value) { bytes_[32 + index % kTransactionCount] = value; }
    void SetTransactionFlag(size_t index, uint8_t value) { bytes_[36 + index % kTransactionCount] = value; }
    void SetTransactionExtra(size_t index, uint8_t value) { bytes_[40 + index % kTransactionCount] = value; }

    // A control command (class 2) with one parameter, as most board commands are.
    void SetControl(uint8_t target, uint8_t subCommand) {
        Clear();
        SetTarget(target);
        SetClass(kClassControl);
        SetSubCommand(subCommand);
    }

    uint8_t Target() const { return bytes_[0]; }
    uint8_t Class() const { return bytes_[5]; }
    uint8_t SubCommand() const { return bytes_[16]; }
    uint8_t Parameter(size_t index) const { return bytes_[18 + index % kParameterCount]; }

    const uint8_t* data() const { return bytes_.data(); }
    uint8_t* data() { return bytes_.data(); }
    static constexpr size_t size() { return kSize; }

private:
    void PutLe(size_t offset, uint32_t value, size_t width) {
        for (size_t i = 0; i < width; ++i) {
            bytes_[offset + i] = static_cast<uint8_t>(value >> (8 * i));
        }
    }

    // No initialiser here: the class stays trivially constructible, so it emits no constructor
    // that could meet another header type's of the same name in one program. Value-initialise it
    // (`CommandHeader h{};`) or Clear() it.
    std::array<uint8_t, kSize> bytes_;
};

static_assert(sizeof(CommandHeader) == CommandHeader::kSize);
static_assert(std::is_trivially_default_constructible_v<CommandHeader>);

}  // namespace qvtr
