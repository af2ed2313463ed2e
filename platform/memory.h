// How much memory the machine can still give a process.
#pragma once

#include <cstdint>
#include <optional>

namespace vrl::platform {

// Bytes that can be allocated without pushing other memory out: the kernel's estimate of
// available memory (free memory plus what caches can give back), else the free physical pages.
// nullopt when the system tells neither.
std::optional<uint64_t> AvailableMemoryBytes();

}  // namespace vrl::platform
