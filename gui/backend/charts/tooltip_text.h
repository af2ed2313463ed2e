#pragma once
// The text shown beside a touched point.

#include <string>

#include "gui/backend/charts/chart_view_data.h"

namespace vrlgui {

std::string tooltipText(const ChartViewData& data, double x, double y);

}  // namespace vrlgui
