/*
 * Decodes the 64-byte binary command header into CommandHeader fields, reading multi-byte values
 * little-endian; bytes that Decode does not name are ignored.
 */
#include "sim/command_header.h"

namespace qvtr::sim {
namespace {

uint32_t GetLe(const uint8_t* b, size_t width) {
    uint32_t v = 0;
    for (size_t i = 0; i < width; ++i) v |= static_cast<uint32_t>(b[i]) << (8 * i);
    return v;
}

}  // namespace

CommandHeader CommandHeader::Decode(const uint8_t* b) {
    CommandHeader h;
    h.target = b[0];
    // Byte 1 is skipped; bytes 2 to 4 form the 24-bit length, e.g. 00 10 00 gives 4096.
    h.transferLength = GetLe(b + 2, 3);
    h.commandClass = b[5];
    h.timing = GetLe(b + 6, 4);
    for (size_t i = 0; i < 4; ++i) {
        h.transactionSizes[i] = b[10 + i];
        h.chipSelects[i] = b[32 + i];
        h.transactionFlags[i] = b[36 + i];
        h.transactionExtras[i] = b[40 + i];
    }
    h.subCommand = b[16];
    for (size_t i = 0; i < 6; ++i) h.parameters[i] = b[18 + i];
    return h;
}

}  // namespace qvtr::sim
