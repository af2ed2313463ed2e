#pragma once
// What assistive tools say of a plot: a name for what it plots, and a description of its axes,
// the window shown and the number of points it holds.

#include <string>

#include "gui/backend/charts/chart_view.h"
#include "gui/backend/charts/zoomable_chart_state.h"

namespace vrlgui {

std::string chartAccessibleName(PlotKind kind);

// "Volts over Time (msec). x from 0 to 16.38, y from -2.048 to 2.048. 16384 points." The ranges are
// those of the window shown; "zoomed in" is said when it is not the full view.
std::string chartAccessibleDescription(const ChartView& data, const ChartWindow& shown);

}  // namespace vrlgui
