#pragma once
// Bounds a proposed window pair of one axis to that axis's full range.

namespace vrlgui {

struct AxisSpan {
    double min = 0.0;
    double max = 0.0;
};

// a and b are bounded to [fullMin, fullMax] (the full minimum is the lower bound for both, so a
// window near the bottom of a negative axis stays inside the data), then ordered.
AxisSpan clampZoomPair(double a, double b, double fullMin, double fullMax);

}  // namespace vrlgui
