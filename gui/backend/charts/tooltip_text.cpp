/*
 * Formats the tooltip in one of three ways: whole numbers for histogram bars, seven decimals for
 * value plots, and otherwise a bit position.
 */
#include "gui/backend/charts/tooltip_text.h"

#include "gui/backend/charts/chart_number_text.h"

namespace vrlgui {

std::string tooltipText(const ChartView& data, double x, double y) {
    if (data.histogramBars) {
        return data.xUnit + ":" + integerText(truncToInt(x)) + ", " + data.yUnit + ":" + integerText(truncToInt(y));
    }
    if (data.valuePlot) {
        return fixedText(x, 7) + " " + data.xUnit + ", " + fixedText(y, 7) + " " + data.yUnit;
    }
    const std::int64_t bit = truncToInt(x);
    // Bits count from the most significant, so with resolution 16 an x of 0 reads as bit 15; an x
    // at or past the resolution leaves the number blank.
    const std::string number = bit < data.resolution ? integerText(data.resolution - bit - 1) : "";
    return "bit: " + number + " " + data.xUnit + ", value: " + integerText(truncToInt(y));
}

}  // namespace vrlgui
