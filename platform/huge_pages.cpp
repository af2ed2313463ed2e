#include "platform/huge_pages.h"

#include <sys/mman.h>

#include <cstdlib>

namespace vrl::platform {

namespace {

size_t RoundedUp(size_t bytes) { return (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes; }

}  // namespace

void* AllocateHugePageMemory(size_t bytes) {
    if (bytes == 0) return nullptr;
    const size_t rounded = RoundedUp(bytes);
    void* memory = std::aligned_alloc(kHugePageBytes, rounded);
    if (memory != nullptr) {
        // A hint: where the kernel has no huge pages to give, the memory works as it is.
        (void)madvise(memory, rounded, MADV_HUGEPAGE);
    }
    return memory;
}

void FreeHugePageMemory(void* memory, size_t) { std::free(memory); }

}  // namespace vrl::platform
