// How much memory the machine can still give a process, and how much this process holds.
#pragma once

#include <cstdint>
#include <optional>

namespace vrl::platform {

// Bytes that can be allocated without pushing other memory out: the kernel's estimate of
// available memory (free memory plus what caches can give back), else the free physical pages.
// nullopt when the system tells neither.
std::optional<uint64_t> AvailableMemoryBytes();

// Bytes of this process that sit in physical memory now (its resident set); nullopt when the
// system does not tell.
std::optional<uint64_t> ResidentMemoryBytes();

}  // namespace vrl::platform
