// Large buffers backed by huge pages where the kernel offers them: fewer page faults when a
// buffer of hundreds of megabytes is first touched.
#pragma once

#include <cstddef>

namespace vrl::platform {

inline constexpr size_t kHugePageBytes = size_t{2} << 20;

// Memory of at least bytes, aligned to kHugePageBytes and advised for huge pages before anything
// touches it; nullptr when none is left. Free it with FreeHugePageMemory.
void* AllocateHugePageMemory(size_t bytes);
void FreeHugePageMemory(void* memory, size_t bytes);

}  // namespace vrl::platform
