// The zoomable chart's interaction state: zoom direction, autoscale and the selection band that
// is being dragged.
#pragma once

namespace vrlgui {

struct ChartModel {
    bool horizontalZoom = true;
    bool autoscale = false;
    double selectionX1 = 0;
    double selectionX2 = 0;
    double selectionY1 = 0;
    double selectionY2 = 0;
    bool selecting = false;

    // The selection band's corners become 0.
    void resetSpanZoomValues();
};

}  // namespace vrlgui
