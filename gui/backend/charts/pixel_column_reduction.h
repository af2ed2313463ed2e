#pragma once
// At draw time, a series longer than its plot is wide keeps only its smallest and largest point
// in each pixel column (in their own order), and the nearest point beyond each edge of the window
// so that lines leaving the plot still leave it. Points that are not finite are never drawn.

#include <span>
#include <vector>

namespace vrlgui {

struct ReducedSeries {
    std::vector<double> x;
    std::vector<double> y;
};

// `columns`: the plot area's width in pixels. The x values must be in increasing order.
void reduceToPixelColumns(std::span<const double> x, std::span<const double> y, double minX, double maxX, int columns,
                          ReducedSeries& out);

}  // namespace vrlgui
