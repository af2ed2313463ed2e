// Syntax check of a host address typed by the user (ping): a host name, a dotted IPv4 address or
// an IPv6 address, at most 34 characters. Nothing else passes, so no shell or option character can
// reach a command line built from it.
#pragma once

#include <string_view>

namespace qvtr {

inline constexpr size_t kHostAddressMax = 34;

bool IsValidHostAddress(std::string_view text);

}  // namespace qvtr
