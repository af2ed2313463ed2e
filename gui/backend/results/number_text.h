#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vrlgui {

// Number texts of the program's files and displays, independent of the process locale.

// Shortest text that reads back as the same double, always with a fraction ("1.0"), in exponent
// form below 1e-6 and from 1e21 in magnitude ("1e-7", "1.5e+21"); "NaN", "Infinity",
// "-Infinity".
std::string doubleText(double value);

// Decimal integer text.
std::string integerText(std::int64_t value);

// value with exactly `decimals` digits after the point, rounded to nearest ("NaN", "Infinity",
// "-Infinity" for the special values).
std::string fixedText(double value, int decimals);

// value with `significant` significant digits in exponent form, the mantissa always with a
// fraction and the exponent signed without padding: 2000000 with 2 digits is "2.0e+6".
std::string exponentText(double value, int significant);

// The whole text as a decimal integer (optional leading '-', digits only), else none.
std::optional<std::int64_t> parseInteger(std::string_view text);

// The whole text as a double (decimal or exponent form, "NaN", "Infinity", "-Infinity"), else
// none.
std::optional<double> parseDouble(std::string_view text);

}  // namespace vrlgui
