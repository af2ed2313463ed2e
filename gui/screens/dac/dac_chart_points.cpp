/*
 * Converts DAC output codes into chart points, with x in milliseconds, or in sample index when
 * there is no rate. It also provides the label text for the chart's code and time tickers.
 */
#include "gui/screens/dac/dac_chart_points.h"

#include <cmath>

#include "gui/backend/results/number_text.h"

namespace vrlgui {

namespace {

constexpr double kWholeTolerance = 0.0001;

std::string wholeText(double value) { return integerText(static_cast<std::int64_t>(std::llround(value))); }

}  // namespace

DacChartPoints dacChartPoints(const std::vector<int>& outputs, int sampleRate) {
    DacChartPoints points;
    points.byIndex = sampleRate <= 0;
    // Example: at 4000 sps the step is 0.25 ms, and at 1000 sps it is 1 ms.
    const double step = points.byIndex ? 1.0 : 1000.0 / sampleRate;
    // A single output becomes a flat segment one step wide, so it still draws as a line.
    if (outputs.size() == 1) {
        points.x = {0.0, step};
        points.y = {static_cast<double>(outputs[0]), static_cast<double>(outputs[0])};
    } else {
        points.x.reserve(outputs.size());
        points.y.reserve(outputs.size());
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            points.x.push_back(static_cast<double>(i) * step);
            points.y.push_back(static_cast<double>(outputs[i]));
        }
    }
    // No outputs leave x empty and minX and maxX at their defaults.
    if (!points.x.empty()) {
        points.minX = points.x.front();
        points.maxX = points.x.back();
    }
    return points;
}

std::string dacCodeAxisLabel(double value, double top) {
    // Ticks that are not whole numbers get no label.
    if (std::abs(value - std::round(value)) > kWholeTolerance) {
        return {};
    }
    const bool isTop = std::abs(value - top) <= kWholeTolerance;
    // Labels within 10% below the top are hidden so they do not crowd it; with a top of 4095, 4000
    // is hidden, 3000 is shown and a tick at 4095 itself is labelled.
    if (!isTop && value > top - 0.1 * std::abs(top)) {
        return {};
    }
    return wholeText(value);
}

std::string dacTimeAxisLabel(double value) {
    if (std::abs(value - std::round(value)) > kWholeTolerance) {
        return {};
    }
    return wholeText(value);
}

}  // namespace vrlgui
