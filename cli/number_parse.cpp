/*
 * Reads command arguments as numbers with std::from_chars, which takes no base prefix, so the sign
 * and the prefix are stripped by hand first. Each function then decides how much of the text must
 * be used.
 */
#include "cli/number_parse.h"

#include <charconv>
#include <limits>

namespace qvtr {

std::optional<int64_t> ParseInteger(std::string_view text) {
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.size() > 1 && text[0] == '0') {
        base = 8;
        text.remove_prefix(1);
    }
    // Refuses a second sign after the '-' or after the prefix, such as "--5" or "0x+5".
    if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
    uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // The magnitude is read unsigned so that 9223372036854775808 can be accepted after a '-'. It
    // is returned as the minimum directly, since negating it as int64_t would overflow.
    constexpr uint64_t kMaxPositive = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (!negative) {
        if (magnitude > kMaxPositive) return std::nullopt;
        return static_cast<int64_t>(magnitude);
    }
    if (magnitude > kMaxPositive + 1) return std::nullopt;
    return magnitude == kMaxPositive + 1 ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(magnitude);
}

std::optional<uint32_t> ParseLeadingInteger(std::string_view text) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else if (!text.empty() && text[0] == '0') {
        base = 8;  // the "0" itself is the first octal digit
    }
    if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
    uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // An end equal to the start means no digit was read. A value too large for uint32_t sets an
    // error, so it gives nullopt rather than a wrapped value.
    if (error != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

std::optional<double> ParseDecimal(std::string_view text) {
    size_t dot = text.find('.');
    std::string_view whole = text.substr(0, dot);
    std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    auto digitsOnly = [](std::string_view part) {
        for (char c : part)
            if (c < '0' || c > '9') return false;
        return true;
    };
    if (!digitsOnly(whole) || !digitsOnly(fraction)) return std::nullopt;
    if (whole.empty() && fraction.empty()) return std::nullopt;
    // A point with nothing after it ends the number as written ("1000." is 1000).
    const std::string_view number = fraction.empty() ? whole : text;
    double value = 0.0;
    // Both parts were checked to hold only digits, so from_chars in fixed format sees no sign or
    // exponent here.
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::fixed);
    if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return value;
}

}  // namespace qvtr
