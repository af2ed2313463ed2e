#include "platform/memory.h"

#include <unistd.h>

#include <cstdio>

namespace vrl::platform {
namespace {

std::optional<uint64_t> MemAvailableFromProc() {
    std::FILE* file = std::fopen("/proc/meminfo", "r");
    if (file == nullptr) return std::nullopt;
    std::optional<uint64_t> bytes;
    char line[256];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        unsigned long long kib = 0;
        if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1) {
            bytes = static_cast<uint64_t>(kib) * 1024;
            break;
        }
    }
    std::fclose(file);
    return bytes;
}

}  // namespace

std::optional<uint64_t> AvailableMemoryBytes() {
    if (std::optional<uint64_t> bytes = MemAvailableFromProc()) return bytes;
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return std::nullopt;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

}  // namespace vrl::platform
