#pragma once
// Everything one analysis plot draws, filled once per build from the results of the moment.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace vrlgui {

enum class PlotKind { codes, fft, inl, dnl, histogram, byte };

// Zoom kinds: the first index of the saved zoom windows.
inline constexpr int codesZoomKind = 0;
inline constexpr int fftZoomKind = 1;
inline constexpr int linearityZoomKind = 2;
inline constexpr int bitsZoomKind = 3;
inline constexpr int histogramZoomKind = 4;  // its own windows beside the INL plot's on the same tab

using Argb = std::uint32_t;

struct ChartView {
    PlotKind analysis = PlotKind::codes;
    int zoomKind = codesZoomKind;
    std::string yTitle;
    std::string xTitle;
    std::vector<std::vector<double>> xValues;
    std::vector<std::vector<double>> yValues;
    std::vector<Argb> seriesColors;
    std::vector<bool> seriesDots;
    double maxX = 0.0;
    double minX = 0.0;
    double maxY = 0.0;
    double minY = 0.0;
    std::string xUnit;
    std::string yUnit;
    int zoomSlot = 0;
    bool stepLine = false;
    bool valuePlot = true;
    bool histogramBars = false;

    // What the labels and tooltips need besides the series.
    double lsb = 0.0;    // volts per code, for the codes axis of the time plot
    int resolution = 0;  // bits of the part
    int byteCount = 0;   // bytes of a sample, for the bit plot

    bool twoAxes() const { return analysis == PlotKind::codes; }
    bool linkedX() const { return analysis == PlotKind::inl || analysis == PlotKind::dnl; }
    bool isBitPlot() const { return !valuePlot; }
    std::size_t seriesCount() const { return std::min(xValues.size(), yValues.size()); }
};

}  // namespace vrlgui
