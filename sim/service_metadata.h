// The 64-byte block that follows the acknowledge 'd' of a metadata or data reply.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qvtr::sim {

inline constexpr size_t kServiceMetadataSize = 64;

struct ServiceMetadata {
    uint8_t boardType = 0;
    uint32_t boardCapabilities = 0;
    uint32_t packetLength = 0;                // data bytes that follow the block; 24 bits on the wire
    uint8_t packetType = 0;                   // 0 metadata only, 1 data follows
    uint8_t activeModule = 0;                 // the board's BoardOpmode byte
    int32_t sampleRate = 0;                   // samples per second (firmware modes) or period in us
    std::array<uint8_t, 4> sampleLengths{};   // byte counts of the SPI transactions of the last transfer
    uint8_t maxMcuTxLevel = 0;                // percent
    uint8_t maxMcuRxLevel = 0;                // percent
    uint8_t mcuDropped = 0;                   // non-zero: the MCU lost data
    uint8_t serviceBufferLevel = 0;           // percent
    uint32_t serviceDroppedBytes = 0;         // running count
    std::array<uint8_t, 3> serviceVersion{};  // major, minor, patch
    uint8_t activeSlot = 0;

    std::array<uint8_t, kServiceMetadataSize> Encode() const;
};

}  // namespace qvtr::sim
