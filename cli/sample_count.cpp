/*
 * Parses a sample count in three steps. It splits off a letter suffix, refuses a signed or
 * unreadable number, then scales by the suffix and refuses a result beyond 32 bits.
 */
#include "cli/sample_count.h"

#include <limits>
#include <string>

#include "cli/number_parse.h"

namespace qvtr {
namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::optional<uint32_t> ParseSampleCount(std::string_view text) {
    size_t suffixLength = 0;
    // "500ks" takes "ks"; "1M" is too short for two, so its last letter "M" is taken; "12s" takes
    // "s".
    if (text.size() >= 3 && IsLetter(text[text.size() - 2]))
        suffixLength = 2;
    else if (!text.empty() && IsLetter(text.back()))
        suffixLength = 1;
    std::string_view suffix = text.substr(text.size() - suffixLength);
    std::string_view number = text.substr(0, text.size() - suffixLength);

    // Signs are not part of a count.
    if (number.empty() || number.front() == '-') return std::nullopt;
    std::optional<int64_t> value = ParseInteger(number);
    if (!value) return std::nullopt;

    uint64_t scale = 1;
    if (suffix == "ks")
        scale = 1000;
    else if (suffix == "M" || suffix == "Ms")
        scale = 1000000;
    constexpr uint64_t kMax = std::numeric_limits<uint32_t>::max();
    const auto unscaled = static_cast<uint64_t>(*value);
    // Checked by division so that the product cannot wrap: with scale 1000 the limit is 4294967,
    // so "4294968ks" is refused.
    if (unscaled > kMax / scale) return std::nullopt;
    return static_cast<uint32_t>(unscaled * scale);
}

}  // namespace qvtr
