#include "cli/host_address.h"

#include <string>

#include "platform/tcp_socket.h"

namespace qvtr {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetterOrDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Labels of letters, digits and inner hyphens separated by single dots; a label never starts with
// a hyphen, so the text can not read as an option of the program it is passed to.
bool IsHostName(std::string_view text) {
    size_t start = 0;
    for (;;) {
        size_t end = text.find('.', start);
        std::string_view label = text.substr(start, end == std::string_view::npos ? end : end - start);
        if (label.empty() || label.front() == '-' || label.back() == '-') return false;
        for (char c : label)
            if (!IsLetterOrDigit(c) && c != '-') return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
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

// The system's own reading of IPv6 literals; scope suffixes ("%eth0") are not taken.
bool IsIpv6(std::string_view text) {
    vrl::platform::SocketAddress address;
    return vrl::platform::ParseIpLiteral(std::string(text), 0, address) &&
           address.family == vrl::platform::AddressFamily::kIpv6;
}

}  // namespace

bool IsValidHostAddress(std::string_view text) {
    if (text.empty() || text.size() > kHostAddressMax) return false;
    if (text.find(':') != std::string_view::npos) return IsIpv6(text);
    return IsHostName(text) || IsDottedIpv4(text);
}

}  // namespace qvtr
