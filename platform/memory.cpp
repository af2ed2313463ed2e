/*
 * Reads memory figures from Linux's /proc text files: KibLineFromProc scans one file for the first
 * line matching a scanf pattern and turns its kB value into bytes, and each query names its own
 * file and line.
 */
#include "platform/memory.h"

#include <unistd.h>

#include <cstdio>

namespace vrl::platform {
namespace {

// The value in kB of one "Name: <n> kB" line of a file of /proc, in bytes.
std::optional<uint64_t> KibLineFromProc(const char* path, const char* format) {
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) return std::nullopt;
    std::optional<uint64_t> bytes;
    char line[256];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        unsigned long long kib = 0;
        if (std::sscanf(line, format, &kib) == 1) {
            // The first matching line wins and ends the scan: "MemAvailable: 2048 kB" gives 2048 *
            // 1024 = 2097152 bytes.
            bytes = static_cast<uint64_t>(kib) * 1024;
            break;
        }
    }
    std::fclose(file);
    return bytes;
}

}  // namespace

std::optional<uint64_t> AvailableMemoryBytes() {
    if (std::optional<uint64_t> bytes = KibLineFromProc("/proc/meminfo", "MemAvailable: %llu kB")) return bytes;
    // Without a MemAvailable line, the figure falls back to free physical pages times the page
    // size.
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return std::nullopt;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

std::optional<uint64_t> ResidentMemoryBytes() { return KibLineFromProc("/proc/self/status", "VmRSS: %llu kB"); }

}  // namespace vrl::platform
