/*
 * Turns plot numbers into label text: general notation with six significant digits, truncation
 * clamped to 64 bits, and short texts with K, M, B and T suffixes.
 */
#include "gui/backend/charts/chart_number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace vrlgui {

std::string defaultAxisText(double value) {
    if (value == 0.0) {
        return "0";  // never "-0"
    }
    std::array<char, 64> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, 6);
    // A failed conversion gives an empty label.
    if (result.ec != std::errc{}) {
        return {};
    }
    return std::string(buffer.data(), result.ptr);
}

std::int64_t truncToInt(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    // Set just below the largest 64-bit value, so the cast below never overflows.
    constexpr double limit = 9.2e18;
    if (value >= limit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (value <= -limit) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(std::trunc(value));
}

std::string compactText(double value) {
    if (!std::isfinite(value)) {
        return defaultAxisText(value);
    }
    static constexpr std::array<const char*, 5> units{"", "K", "M", "B", "T"};
    const bool negative = value < 0.0;
    double magnitude = std::abs(value);
    std::size_t unit = 0;
    while (magnitude >= 1000.0 && unit + 1 < units.size()) {
        magnitude /= 1000.0;
        ++unit;
    }
    // Two significant digits below ten of a unit, whole units above.
    double shown = magnitude < 10.0 && unit > 0 ? std::round(magnitude * 10.0) / 10.0 : std::round(magnitude);
    // Rounding can reach a full thousand: 999999 becomes 1000K here, which is rewritten as 1M.
    if (shown >= 1000.0 && unit + 1 < units.size()) {
        shown /= 1000.0;
        ++unit;
    }
    std::string text = shown == std::trunc(shown) ? integerText(static_cast<std::int64_t>(shown)) : fixedText(shown, 1);
    // The sign is added only to a non-zero text, so -0.3 reads 0, not -0.
    if (negative && shown != 0.0) {
        text.insert(text.begin(), '-');
    }
    return text + units[unit];
}

}  // namespace vrlgui
