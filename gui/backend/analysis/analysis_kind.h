#pragma once

#include <string>

namespace vrlgui {

// The analysis the analysis panel runs, in the order the library and the screens number them.
enum class Analysis { codes = 0, fft = 1, inl = 2, byte = 3, histogram = 4 };

// "Codes", "FFT", "INL", "Bit Analysis", "Histogram".
std::string analysisStatusName(Analysis analysis);

// Period of the library timer that polls a continuous analysis, in milliseconds.
int analysisPollPeriodMs(Analysis analysis);

}  // namespace vrlgui
