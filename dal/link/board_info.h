// Records of the boards and bootloaders that the service lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvtr {

// Bootloaders are numbered from here in list order at every parse of a whole list.
inline constexpr int32_t FirstBootloaderId = 10001;

struct BoardInfo {
    int32_t id = 0;                  // "id"
    int32_t port = 0;                // "port", the board's data port
    uint32_t boardCapabilities = 0;  // "boardCapabilities"
    uint8_t boardType = 0;           // "boardType"
    std::string desc;                // "desc"
    std::string path;                // "path"
    std::string fwVersion;           // "fwVersion"
    std::string serial;              // "serial"
};

struct BootloaderInfo {
    int32_t id = 0;         // given by the library
    uint8_t boardType = 0;  // "boardType"
    std::string desc;       // "desc"
    std::string path;       // "path"
    std::string version;    // "version"
    std::string serial;     // "serial"
};

// One set of lists: ids of all boards, then of all bootloaders.
struct DeviceListSet {
    std::vector<int32_t> ids;
    std::vector<BoardInfo> boards;
    std::vector<BootloaderInfo> bootloaders;
};

}  // namespace qvtr
