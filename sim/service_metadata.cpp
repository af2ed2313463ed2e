/*
 * Serialises ServiceMetadata into its fixed 64-byte wire block. Multibyte fields are little-endian
 * at fixed offsets, and every byte not written stays zero.
 */
#include "sim/service_metadata.h"

namespace qvtr::sim {
namespace {

// Writes the low width bytes of value, least significant first. For example, 0x123456 with width 3
// gives 56 34 12.
void PutLe(std::array<uint8_t, kServiceMetadataSize>& b, size_t at, uint32_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) b[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

std::array<uint8_t, kServiceMetadataSize> ServiceMetadata::Encode() const {
    std::array<uint8_t, kServiceMetadataSize> b{};
    b[0] = boardType;
    PutLe(b, 2, boardCapabilities, 4);
    // Only 24 bits fit on the wire, so higher bits of packetLength are dropped.
    PutLe(b, 6, packetLength & 0xFFFFFFu, 3);
    b[9] = packetType;
    b[10] = activeModule;
    PutLe(b, 12, static_cast<uint32_t>(sampleRate), 4);
    for (size_t i = 0; i < 4; ++i) b[16 + i] = sampleLengths[i];
    b[32] = maxMcuTxLevel;
    b[33] = maxMcuRxLevel;
    b[34] = mcuDropped;
    b[35] = serviceBufferLevel;
    PutLe(b, 36, serviceDroppedBytes, 4);
    b[40] = serviceVersion[0];
    b[41] = serviceVersion[1];
    b[42] = serviceVersion[2];
    b[48] = activeSlot;
    return b;
}

}  // namespace qvtr::sim
