#pragma once
// The results each plot is built from, as plain values, so that any source can feed the plots.

#include <array>
#include <cstdint>
#include <vector>

#include "gui/backend/charts/chart_view.h"

namespace vrlgui {

struct CodesPlotInput {
    std::vector<std::int32_t> displayedCodes;
    int sampleCount = 0;
    double rateKsps = 0.0;  // sample rate for the maths; 0 or below plots by sample index
    bool genericSpi = false;
    double lsb = 0.0;
    std::int64_t minCode = 0;
    std::int64_t maxCode = 0;
    int resolution = 0;
    bool autoscale = false;
};

struct FftPlotInput {
    std::vector<double> spectrumFreq;
    std::vector<double> inputPSD;
    std::vector<double> signalPSD;
    double noiseFloor = 0.0;
    double fundFreq = 0.0;
    double fundPower = 0.0;
    std::vector<double> harmonicsFreq;
    std::vector<double> harmonicsTones;
    double rateKsps = 0.0;
    bool autoscale = false;
    // The values come from a spectrum measured on this part. Without one they are zeros, and a
    // fundamental or harmonic marked at 0 kHz would read as a result.
    bool measured = false;
};

struct LinearityPlotInput {
    std::vector<double> inl;
    std::vector<double> dnl;
    int resolution = 0;
    std::int64_t minCode = 0;
    std::int64_t maxCode = 0;
    Argb seriesColor = 0xFFFFEB3B;
    bool autoscale = false;
};

struct HistogramPlotInput {
    std::vector<double> codes;
    std::vector<double> counts;
};

struct BytePlotInput {
    std::vector<std::uint8_t> sampleBytes;  // most significant byte first
    int resolution = 0;
    int byteCount = 0;           // bytes of a sample: resolution / 8, halves away from zero
    int defaultResolution = 16;  // of the family: 24 for delta-sigma ADCs, 16 otherwise
};

}  // namespace vrlgui
