// Whole-token number reading for command arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qvtr {

// Reads the whole text as an integer with base detection: "0x"/"0X" hexadecimal, a leading "0"
// octal, else decimal; an optional leading '-'. Anything left over, no digits, or a value outside
// int64_t gives nullopt, so callers never act on a cut or wrapped value.
std::optional<int64_t> ParseInteger(std::string_view text);

// Reads the digits at the start of the text with the same base detection, up to the first
// character that is no digit of that base ("0500" is 320, "500.5" is 500, "08" is 0); nullopt
// when no digit comes first or the value does not fit uint32_t.
std::optional<uint32_t> ParseLeadingInteger(std::string_view text);

// Reads the whole text as an unsigned decimal number: digits with at most one '.' and at least one
// digit ("2.5", "500", ".5", "1000."). Anything else gives nullopt ("1.2.3", ".", "").
std::optional<double> ParseDecimal(std::string_view text);

}  // namespace qvtr
