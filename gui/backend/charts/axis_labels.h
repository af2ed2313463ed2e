#pragma once
// Which grid positions of an axis carry a label, and what it reads.

#include <string>

#include "gui/backend/charts/chart_view.h"

namespace vrlgui {

struct AxisLabelContext {
    bool valueAxis = false;      // the y axis (left, or the right-hand codes axis)
    bool rightCodeAxis = false;  // the codes axis of the time plot
    double lo = 0.0;             // the axis's current window
    double hi = 0.0;
    double fullLo = 0.0;  // the axis's full range
    double fullHi = 0.0;
    double interval = 1.0;  // distance between grid positions
    int labelStride = 1;    // bit plot: only bit numbers divisible by it are labelled
};

// Empty text: no label at v.
std::string axisFormatting(double v, const ChartView& data, const AxisLabelContext& axis);

}  // namespace vrlgui
