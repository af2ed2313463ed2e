#pragma once
// The chart box's fixed margins and the mapping between its pixels and the values of a window.

namespace vrlgui {

struct PlotGeometry {
    static constexpr double leftMargin = 85.0;
    static constexpr double secondAxisMargin = 85.0;
    static constexpr double bottomMargin = 63.0;
    // The plot area a box keeps before its bottom margin gives up room.
    static constexpr double roomyPlotHeight = 120.0;

    double boxWidth = 0.0;
    double boxHeight = 0.0;
    bool twoAxes = false;
    // What the x labels need below the plot; a short box shrinks its bottom margin towards it,
    // so that its plot is not squeezed under labels that never fill the 63 pixels.
    double compactBottomMargin = bottomMargin;

    double rightMargin() const { return twoAxes ? secondAxisMargin : 0.0; }
    // 63 while the plot keeps roomyPlotHeight, less in a shorter box, never below the compact one.
    double bottom() const;
    double plotWidth() const { return boxWidth - leftMargin - rightMargin(); }
    double plotHeight() const { return boxHeight - bottom(); }
    // A box without a plot area of its own cannot map pixels to values.
    bool hasPlotArea() const;

    double xValueAt(double px, double minX, double maxX) const;
    double yValueAt(double py, double minY, double maxY) const;
};

}  // namespace vrlgui
