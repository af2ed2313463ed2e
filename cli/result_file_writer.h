// The console's analysis result files: CSV text with CR LF line ends, commas, no quoting. The
// arrays are the library's fixed-point values; each file divides them by the analysis' multiplier.
#pragma once

#include <cstdint>
#include <span>

#include "dal/core/qvtr_dal.h"

namespace qvtr {

class OutputFile;

struct FftResultData {
    double multiplier = QVTR_REAL_OUTPUT_VALUES_MULTIPLIER;
    std::span<const int32_t> frequency;  // one entry per spectrum bin
    std::span<const int32_t> inputPsd;
    std::span<const int32_t> signalPsd;
    std::span<const int32_t> harmonicFrequency;
    std::span<const int32_t> harmonicTones;
    std::span<const int32_t> harmonicDbc;
    FftMetrics metrics{};
};

struct InlDnlResultData {
    double multiplier = QVTR_REAL_OUTPUT_VALUES_MULTIPLIER;
    std::span<const int32_t> inl;
    std::span<const int32_t> dnl;
    IdnlMetrics metrics{};
    int32_t firstCode = 0;  // the code of the first entry: 0, or -2^(R-1) for two's complement
};

// An offset as the analyses hand it out: integer part plus fraction / multiplier.
double OffsetValue(int32_t integerPart, int32_t fraction, double multiplier);

// A header and one line per spectrum bin (bins the three curves all have): the bin's frequency
// and PSDs; the harmonics on the first lines (as many as all three harmonic arrays have); the
// metrics on the first line only. Every value "%.2f".
bool WriteFftResultFile(const FftResultData& data, OutputFile& file);

// "Code,Histogram" and "%d,%d" per entry.
bool WriteHistogramFile(std::span<const int32_t> codes, std::span<const int32_t> counts, OutputFile& file);

// A header and one line per code both curves have: code, INL, DNL; the metrics on the first line.
bool WriteInlDnlFile(const InlDnlResultData& data, OutputFile& file);

}  // namespace qvtr
