/*
 * Chooses, for each grid position, whether it gets a label and what it reads: axisFormatting drops
 * positions by plot kind, then the window's edges and every other x position, and labelText writes
 * what is left as codes, whole numbers or the chart's default text.
 */
#include "gui/backend/charts/axis_labels.h"

#include <algorithm>
#include <cmath>

#include "gui/backend/charts/chart_number_text.h"

namespace vrlgui {

namespace {

std::string labelText(double v, const ChartView& data, const AxisLabelContext& axis, bool zoomed) {
    if (axis.rightCodeAxis) {
        // Without a code width there are no codes to name.
        if (!(data.lsb > 0.0)) {
            return {};
        }
        // Truncates toward zero: with lsb 0.001, v 0.0025 gives code 2 and v -0.0025 gives code
        // -2.
        const double code = std::trunc(v / data.lsb);
        return zoomed ? integerText(truncToInt(code)) : compactText(code);
    }
    if (!axis.valueAxis && zoomed && (data.analysis == PlotKind::inl || data.analysis == PlotKind::dnl)) {
        return integerText(truncToInt(v));
    }
    return defaultAxisText(v);
}

}  // namespace

std::string axisFormatting(double v, const ChartView& data, const AxisLabelContext& axis) {
    if (!std::isfinite(v)) {
        return {};
    }
    if (data.analysis == PlotKind::histogram && axis.valueAxis && v != std::trunc(v)) {
        return {};
    }
    if (data.isBitPlot() && axis.valueAxis && !(v == 0.0 || std::abs(v - 1.0) <= 1e-4)) {
        return {};
    }
    if (data.isBitPlot() && !axis.valueAxis) {
        const double end = data.byteCount * 8 - 0.5;
        if (v == -0.5 || v == end) {
            return {};
        }
        // Whole and half positions name a bit. c rounds a half position up, so 2.5 names column 3,
        // and column 0 holds the most significant bit: with resolution 16, c 0 gives bit 15.
        if (2.0 * v == std::trunc(2.0 * v)) {
            const std::int64_t c = truncToInt(v + 0.5);
            if (c >= data.resolution) {
                return {};
            }
            const std::int64_t bit = data.resolution - c - 1;
            // Thinned from the least significant bit up, so bit 0 always keeps its number.
            const std::int64_t stride = std::max(1, axis.labelStride);
            return bit % stride == 0 ? integerText(bit) : std::string{};
        }
    }

    const double lo = axis.lo;
    const double hi = axis.hi;
    const bool zoomed = lo != axis.fullLo || hi != axis.fullHi;
    if (v != 0.0) {
        if (v == hi || v == lo) {
            return {};
        }
        if (!axis.valueAxis && axis.interval > 0.0) {
            const std::int64_t k = truncToInt((v - lo) / axis.interval);
            std::int64_t n = truncToInt((hi - lo) / axis.interval);
            if (n == 0) {
                n = 2;
            }
            // Numbers grid positions from lo and labels only the even ones; the double modulo
            // keeps the remainder non-negative for positions left of lo. With lo 0, hi 10 and
            // interval 1, n is 10, so 3 goes unlabelled and 4 keeps its label.
            const std::int64_t remainder = ((k % n) + n) % n;
            if (remainder % 2 != 0) {
                return {};
            }
        }
    }
    return labelText(v, data, axis, zoomed);
}

}  // namespace vrlgui
