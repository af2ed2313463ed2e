// The bit view of the last sample: its bits as a step line from the most significant down, and
// the spare bits that pad the last byte as a second line.
#include <cstdint>
#include <vector>

#include "gui/backend/charts/chart_palette.h"
#include "gui/backend/charts/chart_view_builders.h"

namespace vrlgui {

namespace {

class SampleBits {
public:
    explicit SampleBits(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    // Bit k (0 = least significant) of byte b; 0 for a byte the sample does not hold.
    double bit(int b, int k) const {
        if (b < 0 || static_cast<std::size_t>(b) >= bytes_.size() || k < 0 || k > 7) {
            return 0.0;
        }
        return static_cast<double>((bytes_[static_cast<std::size_t>(b)] >> k) & 1U);
    }
    // The i-th bit in plotting order: bits 7 down to 0 of byte 0, then of byte 1, and so on.
    double inOrder(int i) const { return bit(i / 8, 7 - i % 8); }
    bool empty() const { return bytes_.empty(); }
    std::size_t size() const { return bytes_.size(); }

private:
    const std::vector<std::uint8_t>& bytes_;
};

}  // namespace

ChartView makeByteChartView(const BytePlotInput& input) {
    ChartView data;
    data.analysis = PlotKind::byte;
    data.zoomKind = bitsZoomKind;
    data.yTitle = "Digital Output";
    data.xTitle = "Bit #";
    data.stepLine = true;
    data.valuePlot = false;
    data.resolution = input.resolution;
    data.byteCount = input.byteCount;

    const int r = input.resolution > 0 ? input.resolution : 0;
    const int b = input.byteCount > 0 ? input.byteCount : 0;
    const int d = input.defaultResolution;
    const int spare = ((d - r) % 8 + 8) % 8;
    const SampleBits bits(input.sampleBytes);
    const bool whole = b > 0 && bits.size() == static_cast<std::size_t>(b);
    const double boundary = r == d ? b * 8 - 0.5 : (b - 1) * 8 + (8 - spare) - 0.5;

    std::vector<double> x0{-0.5};
    std::vector<double> y0{bits.bit(0, 7)};
    for (int i = 0; i < r; ++i) {
        x0.push_back(i);
        y0.push_back(whole ? bits.inOrder(i) : 0.0);
    }
    x0.push_back(boundary);
    if (r == d) {
        y0.push_back(bits.bit(b - 1, 0));
    } else {
        y0.push_back(whole ? bits.bit(b - 1, spare) : 0.0);
    }
    data.xValues.push_back(std::move(x0));
    data.yValues.push_back(std::move(y0));
    data.seriesColors.push_back(chart_colors::blue);

    std::vector<double> x1;
    std::vector<double> y1;
    if (r != d) {
        x1.push_back(boundary);
        y1.push_back(whole ? bits.bit(b - 1, spare - 1) : 0.0);
        int k = spare - 1;
        for (int i = r; i < b * 8; ++i, --k) {
            x1.push_back(i);
            y1.push_back(bits.bit(b - 1, k));
        }
        x1.push_back(b * 8 - 0.5);
        y1.push_back(whole ? bits.bit(b - 1, 0) : 0.0);
    }
    data.xValues.push_back(std::move(x1));
    data.yValues.push_back(std::move(y1));
    data.seriesColors.push_back(chart_colors::blueGrey);

    data.minX = -0.5;
    data.maxX = b * 8 - 0.5;
    data.minY = -0.5;
    data.maxY = 1.5;
    return data;
}

}  // namespace vrlgui
