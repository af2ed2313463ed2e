/*
 * Formats and parses numbers with std::to_chars and std::from_chars, which ignore the locale.
 * doubleText starts from the shortest round-trip scientific digits and lays them out again by
 * magnitude. fixedText and exponentText share its texts for NaN and the infinities. Both parsers
 * accept only the whole text.
 */
#include "gui/backend/results/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace vrlgui {

namespace {

std::string specialText(double value) {
    if (std::isnan(value)) return "NaN";
    // A non-finite value that is not NaN is an infinity, so its sign alone picks the text.
    return value < 0 ? "-Infinity" : "Infinity";
}

}  // namespace

std::string doubleText(double value) {
    if (!std::isfinite(value)) return specialText(value);
    if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";

    // The shortest round-trip digits and their decimal exponent, then laid out by magnitude.
    char buf[64];
    // Scientific form without a precision gives the shortest digits that read back as the same
    // double.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    std::string sign;
    if (sci[0] == '-') {
        sign = "-";
        sci.erase(0, 1);
    }
    const auto ePos = sci.find('e');
    std::string digits = sci.substr(0, ePos);
    if (digits.size() > 1) digits.erase(1, 1);  // drop the point
    const int exp10 = std::atoi(sci.c_str() + ePos + 1);
    const int k = static_cast<int>(digits.size());
    // 1234.5 gives "1.2345e+03": digits "12345", k 5, exp10 3, n 4, so the second branch yields
    // "1234.5".
    const int n = exp10 + 1;  // value = 0.digits x 10^n

    std::string out;
    // 1e20 has n 21 and k 1, so it is written as 1 followed by 20 zeros and ".0"; 1e21 has n 22
    // and takes the exponent form "1e+21".
    if (n >= k && n <= 21) {
        out = digits + std::string(static_cast<size_t>(n - k), '0') + ".0";
    } else if (n > 0 && n <= 21) {
        out = digits.substr(0, static_cast<size_t>(n)) + "." + digits.substr(static_cast<size_t>(n));
    } else if (n > -6 && n <= 0) {
        out = "0." + std::string(static_cast<size_t>(-n), '0') + digits;
    } else {
        out = digits.substr(0, 1);
        if (k > 1) out += "." + digits.substr(1);
        out += (exp10 < 0 ? "e-" : "e+") + std::to_string(std::abs(exp10));
    }
    return sign + out;
}

std::string integerText(std::int64_t value) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

std::string fixedText(double value, int decimals) {
    if (!std::isfinite(value)) return specialText(value);
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    // The call fails when the digits do not fit the 400-byte buffer; the shortest text is returned
    // then.
    if (res.ec != std::errc{}) return doubleText(value);
    return std::string(buf, res.ptr);
}

std::string exponentText(double value, int significant) {
    if (!std::isfinite(value)) return specialText(value);
    // to_chars counts digits after the point, one less than significant. 2000000 with 2 gives
    // "2.0e+06" and then "2.0e+6"; with 1 it gives "2e+06", and ".0" is added.
    if (significant < 1) significant = 1;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, significant - 1);
    std::string sci(buf, res.ptr);
    const auto ePos = sci.find('e');
    std::string mantissa = sci.substr(0, ePos);
    if (mantissa.find('.') == std::string::npos) mantissa += ".0";
    const int exp10 = std::atoi(sci.c_str() + ePos + 1);
    return mantissa + (exp10 < 0 ? "e-" : "e+") + std::to_string(std::abs(exp10));
}

std::optional<std::int64_t> parseInteger(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    auto res = std::from_chars(text.data(), end, value);
    // Trailing characters, a leading '+' or space, or a value outside int64 all give none.
    if (res.ec != std::errc{} || res.ptr != end) return std::nullopt;
    return value;
}

std::optional<double> parseDouble(std::string_view text) {
    if (text == "NaN") return std::nan("");
    if (text == "Infinity") return HUGE_VAL;
    if (text == "-Infinity") return -HUGE_VAL;
    if (text.empty()) return std::nullopt;
    // from_chars would also take "nan" and "inf"; those are not texts this program writes.
    for (char c : text) {
        // Any n or i letter refuses the text, so "nan", "inf" and "infinity" in any case are
        // rejected; only the three texts above map to special values.
        if (c == 'n' || c == 'N' || c == 'i' || c == 'I') return std::nullopt;
    }
    double value = 0;
    const char* end = text.data() + text.size();
    auto res = std::from_chars(text.data(), end, value);
    // A value out of the double range, such as "1e400", gives none.
    if (res.ec != std::errc{} || res.ptr != end) return std::nullopt;
    return value;
}

}  // namespace vrlgui
