/*
 * Converts between the 64-byte metadata block and ServiceMetadata. Decode reads each field from
 * its fixed offset, and EncodeServiceMetadata writes the same offsets back after zeroing the
 * block. A decoded and re-encoded block therefore keeps the named fields and holds zeros in the
 * unnamed gaps.
 */
#include "dal/link/service_metadata.h"

#include <cstring>

namespace qvtr {
namespace {

// Reads `bytes` little-endian bytes by walking from the last byte down to the first: {0x34, 0x12,
// 0x00} with 3 gives 0x1234.
uint32_t Le(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

void PutLe(uint8_t* p, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

ServiceMetadata ServiceMetadata::Decode(const uint8_t* b) {
    ServiceMetadata m;
    m.boardType = b[0];
    m.boardCapabilities = Le(b + 2, 4);
    m.packetLength = Le(b + 6, 3);
    m.packetType = b[9];
    m.activeModule = b[10];
    m.sampleRate = static_cast<int32_t>(Le(b + 12, 4));
    std::memcpy(m.sampleLength, b + 16, 4);
    m.maxMcuTxLevel = b[32];
    m.maxMcuRxLevel = b[33];
    m.mcuDropped = b[34];
    m.serviceBufferLevel = b[35];
    m.serviceDropped = Le(b + 36, 4);
    std::memcpy(m.serviceVersion, b + 40, 3);
    m.activeSlot = b[48];
    return m;
}

void EncodeServiceMetadata(const ServiceMetadata& m, uint8_t* b) {
    // Zeroing first leaves bytes 1, 11, 20 to 31, 43 to 47 and 49 to 63 at 0.
    std::memset(b, 0, kServiceMetadataSize);
    b[0] = m.boardType;
    PutLe(b + 2, m.boardCapabilities, 4);
    PutLe(b + 6, m.packetLength, 3);
    b[9] = m.packetType;
    b[10] = m.activeModule;
    PutLe(b + 12, static_cast<uint32_t>(m.sampleRate), 4);
    std::memcpy(b + 16, m.sampleLength, 4);
    b[32] = m.maxMcuTxLevel;
    b[33] = m.maxMcuRxLevel;
    b[34] = m.mcuDropped;
    b[35] = m.serviceBufferLevel;
    PutLe(b + 36, m.serviceDropped, 4);
    std::memcpy(b + 40, m.serviceVersion, 3);
    b[48] = m.activeSlot;
}

}  // namespace qvtr
