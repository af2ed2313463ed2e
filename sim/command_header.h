// The 64-byte header of a binary command, as the board reads it after an accepted 'w' or 'W'.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qvtr::sim {

inline constexpr size_t kCommandHeaderSize = 64;
inline constexpr size_t kMaxCommandPayload = 4936;  // a request is at most 5000 bytes

inline constexpr uint8_t kClassSpiTransfer = 1;
inline constexpr uint8_t kClassControl = 2;

// Targets (BoardOpmode bytes and the special ones).
inline constexpr uint8_t kModeNone = 0;
inline constexpr uint8_t kModeMcuSim = 1;
inline constexpr uint8_t kModeGenericSpi = 3;
inline constexpr uint8_t kModeFwAcqSpi = 5;
inline constexpr uint8_t kModeTemporary = 0x61;
inline constexpr uint8_t kTargetResetDfu = 'b';
inline constexpr uint8_t kTargetReset = 'r';

struct CommandHeader {
    uint8_t target = 0;
    uint32_t transferLength = 0;  // class 1: payload bytes to clock (24 bits)
    uint8_t commandClass = 0;
    uint32_t timing = 0;  // sample period in microseconds
    std::array<uint8_t, 4> transactionSizes{};
    uint8_t subCommand = 0;
    std::array<uint8_t, 6> parameters{};
    std::array<uint8_t, 4> chipSelects{};
    std::array<uint8_t, 4> transactionFlags{};
    std::array<uint8_t, 4> transactionExtras{};

    static CommandHeader Decode(const uint8_t* bytes);  // kCommandHeaderSize bytes
    // The payload bytes that follow this header on the wire.
    size_t PayloadLength() const { return commandClass == kClassSpiTransfer ? transferLength : 0; }
};

}  // namespace qvtr::sim
