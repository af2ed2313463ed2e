// The 64-byte block that follows the acknowledge 'd' of a metadata or data reply. Multi-byte
// fields are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qvtr {

inline constexpr size_t kServiceMetadataSize = 64;

struct ServiceMetadata {
    uint8_t boardType = 0;           // offset 0
    uint32_t boardCapabilities = 0;  // 2..5
    uint32_t packetLength = 0;       // 6..8, 24 bits: data bytes after the block
    uint8_t packetType = 0;          // 9
    uint8_t activeModule = 0;        // 10, the board's BoardOpmode byte
    int32_t sampleRate = 0;          // 12..15, samples per second in the firmware modes
    uint8_t sampleLength[4] = {};    // 16..19, byte counts of SPI transactions 0 to 3
    uint8_t maxMcuTxLevel = 0;       // 32, percent
    uint8_t maxMcuRxLevel = 0;       // 33, percent
    uint8_t mcuDropped = 0;          // 34, non-zero: the MCU lost data
    uint8_t serviceBufferLevel = 0;  // 35, percent
    uint32_t serviceDropped = 0;     // 36..39, running count of bytes the service dropped
    uint8_t serviceVersion[3] = {};  // 40..42: major, minor, patch
    uint8_t activeSlot = 0;          // 48

    static ServiceMetadata Decode(const uint8_t* block);
};

// Writes `m` into a 64-byte block (the bytes not named above are 0).
void EncodeServiceMetadata(const ServiceMetadata& m, uint8_t* block);

}  // namespace qvtr
