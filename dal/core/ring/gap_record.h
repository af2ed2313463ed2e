// One data loss in an acquired stream; handed to callers of the C interface in arrays.
#pragma once

#include <cstdint>

namespace qvtr {

struct GapRecord {
    // In the ring: index of the first byte written after the loss. In a returned list: byte
    // offset of that point from the start of the data handed out.
    uint32_t position = 0;
    uint32_t serviceDroppedBytes = 0;  // reported dropped by the service before this block
    uint32_t mcuDroppedFlag = 0;       // non-zero when the board reported dropped data
    uint32_t backendDroppedBytes = 0;  // unread bytes this write overwrote (when reported)
};

static_assert(sizeof(GapRecord) == 16);

}  // namespace qvtr
