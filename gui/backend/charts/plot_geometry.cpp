#include "gui/backend/charts/plot_geometry.h"

#include <cmath>

namespace vrlgui {

bool PlotGeometry::hasPlotArea() const {
    const double w = plotWidth();
    const double h = plotHeight();
    return std::isfinite(w) && std::isfinite(h) && w > 0.0 && h > 0.0;
}

double PlotGeometry::xValueAt(double px, double minX, double maxX) const {
    return (px - leftMargin) / plotWidth() * (maxX - minX) + minX;
}

double PlotGeometry::yValueAt(double py, double minY, double maxY) const {
    return (boxHeight - bottomMargin - py) / plotHeight() * (maxY - minY) + minY;
}

}  // namespace vrlgui
