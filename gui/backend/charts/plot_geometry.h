#pragma once
// The chart box's fixed margins and the mapping between its pixels and the values of a window.

namespace vrlgui {

struct PlotGeometry {
    static constexpr double leftMargin = 85.0;
    static constexpr double secondAxisMargin = 85.0;
    static constexpr double bottomMargin = 63.0;

    double boxWidth = 0.0;
    double boxHeight = 0.0;
    bool twoAxes = false;

    double rightMargin() const { return twoAxes ? secondAxisMargin : 0.0; }
    double plotWidth() const { return boxWidth - leftMargin - rightMargin(); }
    double plotHeight() const { return boxHeight - bottomMargin; }
    // A box without a plot area of its own cannot map pixels to values.
    bool hasPlotArea() const;

    double xValueAt(double px, double minX, double maxX) const;
    double yValueAt(double py, double minY, double maxY) const;
};

}  // namespace vrlgui
