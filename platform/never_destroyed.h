// Storage for process-wide state that must outlive every thread: constructed on first use and
// never destroyed, so threads that still run while the process exits find it intact. It lives in
// the module's own image rather than on the heap, so unloading a library leaves nothing behind.
#pragma once

#include <new>
#include <utility>

namespace vrl::platform {

template <typename T>
class NeverDestroyed {
public:
    template <typename... Args>
    explicit NeverDestroyed(Args&&... args) {
        new (storage_) T(std::forward<Args>(args)...);
    }
    NeverDestroyed(const NeverDestroyed&) = delete;
    NeverDestroyed& operator=(const NeverDestroyed&) = delete;

    T& Get() { return *std::launder(reinterpret_cast<T*>(storage_)); }

private:
    alignas(T) unsigned char storage_[sizeof(T)];
};

}  // namespace vrl::platform
