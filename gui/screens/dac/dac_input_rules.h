// What the DAC screens accept from their text fields. Each rule reads the text anew, so a commit
// that repeats gives the same answer; none means the commit changes nothing.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace vrlgui {

inline constexpr int kMaxDacSampleRate = 4000;
inline constexpr int kDefaultDacSampleRate = 1000;

// The text as a whole number (blanks around it allowed); a number with more digits than fit
// reads as the largest value of its sign.
std::optional<std::int64_t> readWholeNumber(const QString& text);

// Requested rate: not a whole number counts as 1000; below 1 or above 4000 is refused.
std::optional<int> acceptedSampleRate(const QString& text);
// A code of 0 to maxCode - 1.
std::optional<int> acceptedCode(const QString& text, double maxCode);
// A frequency the library can play: at least 1 Hz, below the actual (total) rate and at most
// the channel's own rate when one is known (channelRate above 0).
std::optional<int> acceptedFrequency(const QString& text, int actualSampleRate, int channelRate);

}  // namespace vrlgui
