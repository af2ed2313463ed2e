#pragma once
// The zoom mode and the selection band being dragged, shared by every chart of the panel.

namespace vrlgui {

struct ChartSelection {
    bool horizontalZoom = true;
    bool autoscale = false;
    double selectionX1 = 0.0;
    double selectionX2 = 0.0;
    double selectionY1 = 0.0;
    double selectionY2 = 0.0;
    bool selecting = false;

    void resetSpanZoomValues() { selectionX1 = selectionX2 = selectionY1 = selectionY2 = 0.0; }
};

}  // namespace vrlgui
