#pragma once
// Number texts of the plots, in the C locale whatever the user's settings.

#include <cstdint>
#include <string>

#include "gui/backend/results/number_text.h"

namespace vrlgui {

// integerText and fixedText come from the shared number texts.
// Up to six significant digits, no trailing zeros: the chart's own label of a grid position.
std::string defaultAxisText(double value);
// Thousands, millions, ... shortened: 32768 reads 33K, 1250 reads 1.3K, 999 reads 999.
std::string compactText(double value);
// trunc(value) clamped into 64 bits; 0 for a value that is not a number.
std::int64_t truncToInt(double value);

}  // namespace vrlgui
