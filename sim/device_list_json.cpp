/*
 * Builds the device-list JSON by string concatenation. JsonString quotes and escapes each text
 * field, the two object builders lay out the fields in a fixed order, and DeviceListJson joins the
 * objects into the two arrays.
 */
#include "sim/device_list_json.h"

#include <cstdio>

namespace qvtr::sim {

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char esc[8];
                    std::snprintf(esc, sizeof esc, "\\u%04x", c);
                    out += esc;
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
    return out;
}

std::string BoardObjectJson(const BoardListing& b) {
    // to_string on uint8_t promotes to int, so boardType prints as a number, not a character.
    return "{\"id\":" + std::to_string(b.id) + ",\"port\":" + std::to_string(b.port) +
           ",\"boardType\":" + std::to_string(b.boardType) +
           ",\"boardCapabilities\":" + std::to_string(b.capabilities) + ",\"desc\":" + JsonString(b.description) +
           ",\"path\":" + JsonString(b.path) + ",\"fwVersion\":" + JsonString(b.fwVersion) +
           ",\"serial\":" + JsonString(b.serial) + "}";
}

std::string BootloaderObjectJson(const BootloaderListing& b) {
    return "{\"boardType\":" + std::to_string(b.boardType) + ",\"desc\":" + JsonString(b.description) +
           ",\"path\":" + JsonString(b.path) + ",\"version\":" + JsonString(b.version) +
           ",\"serial\":" + JsonString(b.serial) + "}";
}

std::string DeviceListJson(const std::vector<BoardListing>& boards, const std::vector<BootloaderListing>& bootloaders) {
    std::string out = "{\"boards\":[";
    for (size_t i = 0; i < boards.size(); ++i) {
        // A comma goes before every element but the first; empty vectors give [].
        if (i > 0) out += ',';
        out += BoardObjectJson(boards[i]);
    }
    out += "],\"bootloaders\":[";
    for (size_t i = 0; i < bootloaders.size(); ++i) {
        if (i > 0) out += ',';
        out += BootloaderObjectJson(bootloaders[i]);
    }
    out += "]}";
    return out;
}

}  // namespace qvtr::sim
