/*
 * Builds the spoken name and description of a plot from its ChartView and the window currently
 * shown.
 */
#include "gui/backend/charts/chart_accessible_text.h"

#include <algorithm>

#include "gui/backend/charts/chart_number_text.h"

namespace vrlgui {

std::string chartAccessibleName(PlotKind kind) {
    switch (kind) {
        case PlotKind::codes: return "Sample voltage over time";
        case PlotKind::fft: return "Power spectrum";
        case PlotKind::inl: return "Integral non-linearity per code";
        case PlotKind::dnl: return "Differential non-linearity per code";
        case PlotKind::histogram: return "Code histogram";
        case PlotKind::byte: return "Bits of the last sample";
    }
    // Reached only by a value outside the named kinds.
    return "Plot";
}

std::string chartAccessibleDescription(const ChartView& data, const ChartWindow& shown) {
    // Counts only the points each series can draw, the shorter of its x and y lists.
    std::size_t points = 0;
    for (std::size_t i = 0; i < data.seriesCount(); ++i) {
        points += std::min(data.xValues[i].size(), data.yValues[i].size());
    }
    // Exact comparison: any difference from the full range counts as zoomed.
    const bool zoomed =
        shown.minX != data.minX || shown.maxX != data.maxX || shown.minY != data.minY || shown.maxY != data.maxY;
    std::string text = data.yTitle + " over " + data.xTitle + ".";
    if (zoomed) text += " Zoomed in:";
    text += " x from " + defaultAxisText(shown.minX) + " to " + defaultAxisText(shown.maxX) + ", y from " +
            defaultAxisText(shown.minY) + " to " + defaultAxisText(shown.maxY) + ". ";
    text += integerText(static_cast<std::int64_t>(points)) + (points == 1 ? " point" : " points");
    // A single series goes unmentioned, and so does a plot with none.
    if (data.seriesCount() > 1) text += " in " + integerText(static_cast<std::int64_t>(data.seriesCount())) + " series";
    return text + ".";
}

}  // namespace vrlgui
