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

// Reads the whole text as an unsigned decimal number: digits with at most one '.', and at least
// one digit after a '.' ("2.5", "500", ".5"). Anything else gives nullopt ("1.2.3", "5.", ".").
std::optional<double> ParseDecimal(std::string_view text);

}  // namespace qvtr
