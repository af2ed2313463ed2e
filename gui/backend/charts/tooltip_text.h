#pragma once
// The text shown beside a touched point.

#include <string>

#include "gui/backend/charts/chart_view.h"

namespace vrlgui {

std::string tooltipText(const ChartView& data, double x, double y);

}  // namespace vrlgui
