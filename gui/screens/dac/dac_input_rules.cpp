/*
 * Turns field text into DAC sample rates, codes and frequencies; each rule reads the text through
 * readWholeNumber and returns none when the value falls outside its range.
 */
#include "gui/screens/dac/dac_input_rules.h"

#include <limits>

#include "gui/backend/results/number_text.h"

namespace vrlgui {

std::optional<std::int64_t> readWholeNumber(const QString& text) {
    const std::string digits = text.trimmed().toStdString();
    if (const std::optional<std::int64_t> value = parseInteger(digits)) {
        return value;
    }
    // parseInteger refuses what does not fit; a digit string still is a whole number.
    const bool negative = !digits.empty() && digits.front() == '-';
    const std::size_t first = negative ? 1 : 0;
    // A lone "-", an empty text or any non-digit after the sign is not a number.
    if (digits.size() <= first || digits.find_first_not_of("0123456789", first) != std::string::npos) {
        return std::nullopt;
    }
    return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

std::optional<int> acceptedSampleRate(const QString& text) {
    // "abc" reads as 1000 and is accepted; "99999999999999999999" reads as the int64 maximum and
    // is refused as above 4000.
    const std::int64_t value = readWholeNumber(text).value_or(kDefaultDacSampleRate);
    if (value < 1 || value > kMaxDacSampleRate) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

std::optional<int> acceptedCode(const QString& text, double maxCode) {
    const std::optional<std::int64_t> value = readWholeNumber(text);
    // The int limit is checked before the cast; with maxCode 4096, "4095" is accepted and "4096"
    // refused.
    if (!value || *value < 0 || *value > std::numeric_limits<int>::max() || static_cast<double>(*value) > maxCode - 1) {
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

std::optional<int> acceptedFrequency(const QString& text, int actualSampleRate, int channelRate) {
    const std::optional<std::int64_t> value = readWholeNumber(text);
    // With a total rate of 1000 and a channel rate of 250, "250" is accepted and "251" refused; a
    // channel rate of 0 drops that bound, leaving 1 to 999.
    if (!value || *value < 1 || *value >= actualSampleRate || (channelRate > 0 && *value > channelRate)) {
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

}  // namespace vrlgui
