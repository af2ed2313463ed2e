#include "cli/host_address.h"

#include <cctype>

namespace qvtr {
namespace {

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Labels of letters, digits and hyphens separated by single dots; a label never starts with a
// hyphen, so the text can not read as an option of the program it is passed to.
bool IsHostName(std::string_view text) {
    size_t label = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '.') {
            if (label == 0) return false;
            label = 0;
            continue;
        }
        char c = text[i];
        if (!IsAlnum(c) && !(c == '-' && label > 0)) return false;
        ++label;
    }
    return true;
}

bool IsDottedIpv4(std::string_view text) {
    int parts = 0;
    size_t i = 0;
    while (true) {
        size_t start = i;
        int value = 0;
        while (i < text.size() && IsDigit(text[i]) && i - start < 3) value = value * 10 + (text[i++] - '0');
        if (i == start || value > 255) return false;
        ++parts;
        if (i == text.size()) return parts == 4;
        if (text[i] != '.' || parts == 4) return false;
        ++i;
    }
}

// Groups of one to four hex digits separated by colons, at most one "::", optionally ending in a
// dotted IPv4 address that stands for the last two groups.
bool IsIpv6(std::string_view text) {
    size_t compressed = text.find("::");
    if (compressed != std::string_view::npos && text.find("::", compressed + 1) != std::string_view::npos)
        return false;
    int groups = 0;
    size_t i = 0;
    if (compressed == 0) i = 2;
    while (i < text.size()) {
        size_t start = i;
        while (i < text.size() && IsHex(text[i]) && i - start < 5) ++i;
        if (i < text.size() && text[i] == '.') {
            if (!IsDottedIpv4(text.substr(start))) return false;
            groups += 2;
            i = text.size();
            break;
        }
        size_t length = i - start;
        if (length == 0 || length > 4) return false;
        ++groups;
        if (i == text.size()) break;
        if (text[i] != ':') return false;
        if (i == compressed) {
            i += 2;
        } else {
            ++i;
            if (i == text.size()) return false;
        }
    }
    if (compressed != std::string_view::npos) return groups < 8;
    return groups == 8;
}

}  // namespace

bool IsValidHostAddress(std::string_view text) {
    if (text.empty() || text.size() > kHostAddressMax) return false;
    if (text.find(':') != std::string_view::npos) return IsIpv6(text);
    return IsHostName(text) || IsDottedIpv4(text);
}

}  // namespace qvtr
