// Vectors for the large per-code arrays of the 24-bit parts: from a size on, their storage comes
// in whole huge pages.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/huge_pages.h"

namespace qvtr {

template <class T>
struct HugePageAllocator {
    using value_type = T;
    // Below this the ordinary heap serves: a huge page would be mostly empty.
    static constexpr size_t kFromBytes = 4 * vrl::platform::kHugePageBytes;

    HugePageAllocator() = default;
    template <class U>
    HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        const size_t bytes = n * sizeof(T);
        if (bytes < kFromBytes) return std::allocator<T>{}.allocate(n);
        void* memory = vrl::platform::AllocateHugePageMemory(bytes);
        if (memory == nullptr) throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* p, size_t n) noexcept {
        const size_t bytes = n * sizeof(T);
        if (bytes < kFromBytes) {
            std::allocator<T>{}.deallocate(p, n);
            return;
        }
        vrl::platform::FreeHugePageMemory(p, bytes);
    }
    // Growth leaves new elements default-initialised (arrays of numbers: unwritten), so that an
    // array that is filled whole right after is not written twice; fresh pages read as zero.
    template <class U>
    void construct(U* p) noexcept(noexcept(::new (static_cast<void*>(p)) U)) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const HugePageAllocator<U>&) const noexcept {
        return true;
    }
};

template <class T>
using HugePageVector = std::vector<T, HugePageAllocator<T>>;

}  // namespace qvtr
