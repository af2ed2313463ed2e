/*
 * Derives the plot area from the box size and maps pixels to window values. Pixel rows count down
 * from the box top while values rise, so yValueAt measures up from the plot's bottom edge.
 */
#include "gui/backend/charts/plot_geometry.h"

#include <algorithm>
#include <cmath>

namespace vrlgui {

double PlotGeometry::bottom() const {
    const double least = std::min(compactBottomMargin, bottomMargin);
    if (!std::isfinite(boxHeight) || !(least >= 0.0)) return bottomMargin;
    // Example with compact 40: a box 150 high gives 150 - 120 = 30, which is clamped up to 40; a
    // box 300 high gives 180, which is clamped down to 63.
    return std::clamp(boxHeight - roomyPlotHeight, least, bottomMargin);
}

bool PlotGeometry::hasPlotArea() const {
    const double w = plotWidth();
    const double h = plotHeight();
    return std::isfinite(w) && std::isfinite(h) && w > 0.0 && h > 0.0;
}

double PlotGeometry::xValueAt(double px, double minX, double maxX) const {
    return (px - leftMargin) / plotWidth() * (maxX - minX) + minX;
}

double PlotGeometry::yValueAt(double py, double minY, double maxY) const {
    return (boxHeight - bottom() - py) / plotHeight() * (maxY - minY) + minY;
}

}  // namespace vrlgui
