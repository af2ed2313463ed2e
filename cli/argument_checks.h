// Checks of command arguments that a pattern alone can not make: the value must also fit what the
// handler does with it, so that no handler ever acts on a cut or wrapped number.
#pragma once

#include <string_view>

namespace qvtr {

// Above this a rate in ksps no longer fits 32 bits in samples per second.
inline constexpr double kMaxKspsArgument = 4294967.0;

// Digits, optionally followed by "k", "K", "m" or "M" and then "s" or "S", whose count
// (ParseSampleCount) fits 32 bits.
bool IsValidSampleCountText(std::string_view token);
// Digits whose value (base detection: a leading "0" is octal) fits a signed 32-bit integer.
bool IsValidInt32Number(std::string_view token);
// A decimal number of ksps (ParseDecimal) from 0 to kMaxKspsArgument.
bool IsValidKspsText(std::string_view token);

}  // namespace qvtr
