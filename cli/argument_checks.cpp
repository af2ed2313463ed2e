/*
 * Range checks for command argument tokens: each first checks the token's form, then uses the
 * shared parsers to check that its value fits.
 */
#include "cli/argument_checks.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "cli/number_parse.h"
#include "cli/sample_count.h"

namespace qvtr {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!IsDigit(c)) return false;
    return true;
}

}  // namespace

bool IsValidSampleCountText(std::string_view token) {
    // ^[0-9]+[kKmM]?[sS]?$
    size_t end = token.size();
    // The "s" is stripped before the unit, so "10ks" passes but "10sk" leaves "10s", which fails
    // the digit check.
    if (end > 0 && (token[end - 1] == 's' || token[end - 1] == 'S')) --end;
    if (end > 0) {
        char c = token[end - 1];
        if (c == 'k' || c == 'K' || c == 'm' || c == 'M') --end;
    }
    // The digit check rejects signs and empty numbers; ParseSampleCount then decides whether the
    // count fits.
    return AllDigits(token.substr(0, end)) && ParseSampleCount(token).has_value();
}

bool IsValidInt32Number(std::string_view token) {
    // An empty token or one with a sign fails here, before ParseInteger.
    if (!AllDigits(token)) return false;
    std::optional<int64_t> value = ParseInteger(token);
    // Accepts values up to 2147483647.
    return value && *value <= std::numeric_limits<int32_t>::max();
}

bool IsValidKspsText(std::string_view token) {
    std::optional<double> value = ParseDecimal(token);
    // Only the upper bound is checked here; which forms and signs pass is up to ParseDecimal.
    return value && *value <= kMaxKspsArgument;
}

}  // namespace qvtr
