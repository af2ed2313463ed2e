// The JSON texts by which the service describes its boards and bootloaders.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qvtr::sim {

struct BoardListing {
    int32_t id = 0;
    uint16_t port = 0;
    uint8_t boardType = 0;
    uint32_t capabilities = 0;
    std::string description;
    std::string path;
    std::string fwVersion;
    std::string serial;
};

struct BootloaderListing {
    uint8_t boardType = 0;
    std::string description;
    std::string path;
    std::string version;
    std::string serial;
};

// A JSON string literal (quotes included) of the text.
std::string JsonString(std::string_view text);

std::string BoardObjectJson(const BoardListing& board);
std::string BootloaderObjectJson(const BootloaderListing& bootloader);
// {"boards":[...],"bootloaders":[...]}
std::string DeviceListJson(const std::vector<BoardListing>& boards, const std::vector<BootloaderListing>& bootloaders);

}  // namespace qvtr::sim
