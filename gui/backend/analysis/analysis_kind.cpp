/*
 * Maps each analysis to its status-bar name and to the period of its continuous poll. A value
 * outside the enumeration gets an empty name and 500 ms.
 */
#include "gui/backend/analysis/analysis_kind.h"

namespace vrlgui {

std::string analysisStatusName(Analysis analysis) {
    switch (analysis) {
        case Analysis::codes: return "Codes";
        case Analysis::fft: return "FFT";
        case Analysis::inl: return "INL";
        case Analysis::byte: return "Bit Analysis";
        case Analysis::histogram: return "Histogram";
    }
    return "";
}

int analysisPollPeriodMs(Analysis analysis) {
    switch (analysis) {
        case Analysis::codes: return 65;
        case Analysis::fft: return 500;
        case Analysis::inl: return 4000;
        case Analysis::byte: return 65;
        case Analysis::histogram: return 1000;
    }
    return 500;
}

}  // namespace vrlgui
