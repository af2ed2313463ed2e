// Sample counts as users type them: "16384", "500ks", "2Ms", "1M".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qvtr {

// The suffix is the last two characters when the text has at least three and its second-to-last
// character is a letter, else the last character when it is a letter. "s" counts samples, "ks"
// thousands, "M" and "Ms" millions; any other suffix ("k", "K", "KS", "m", "S") leaves the number
// unscaled. Case counts. The number before the suffix is read with base detection (leading "0"
// octal). nullopt when the number does not read or the count does not fit 32 bits after scaling.
std::optional<uint32_t> ParseSampleCount(std::string_view text);

}  // namespace qvtr
