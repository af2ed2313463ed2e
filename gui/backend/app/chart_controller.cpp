/*
 * Maps analyses to chart kinds and keeps the zoom windows. set writes both the visible slot and
 * the kind's saved copy. restoreTabZoom copies a kind's saved slots into the visible ones, and
 * resetTabZoom clears them.
 */
#include "gui/backend/app/chart_controller.h"

namespace vrlgui {

int chartKindOf(Analysis analysis) {
    switch (analysis) {
        case Analysis::codes: return chartKindCodes;
        case Analysis::fft: return chartKindFft;
        case Analysis::inl: return chartKindLinearity;
        case Analysis::byte: return chartKindBits;
        case Analysis::histogram: return chartKindHistogram;  // its own windows, not the INL plot's
    }
    // Reached only for a value outside the enumerators, which falls back to the codes chart.
    return chartKindCodes;
}

// Example: set(chartKindLinearity, 1, ...) stores the DNL window in savedMaxY[2][1] and in the
// current slot 1, and makes kind 2 current.
bool ChartController::set(int kind, int slot, Bound maxYValue, Bound minYValue, Bound maxXValue, Bound minXValue) {
    if (!validKind(kind) || slot < 0 || slot >= kSlots) return false;
    maxY[slot] = savedMaxY[kind][slot] = maxYValue;
    minY[slot] = savedMinY[kind][slot] = minYValue;
    maxX[slot] = savedMaxX[kind][slot] = maxXValue;
    minX[slot] = savedMinX[kind][slot] = minXValue;
    currentKind = kind;
    return true;
}

bool ChartController::restoreTabZoom(int kind) {
    if (!validKind(kind)) return false;
    maxY = savedMaxY[kind];
    minY = savedMinY[kind];
    maxX = savedMaxX[kind];
    minX = savedMinX[kind];
    currentKind = kind;
    return true;
}

bool ChartController::resetTabZoom(int kind) {
    if (!validKind(kind)) return false;
    const auto forget = [this](int k) {
        savedMaxY[k] = {};
        savedMinY[k] = {};
        savedMaxX[k] = {};
        savedMinX[k] = {};
    };
    forget(kind);
    // The linearity tab shows its INL or its histogram plot: its reset is the reset of both.
    if (kind == chartKindLinearity) forget(chartKindHistogram);
    if (kind == chartKindHistogram) forget(chartKindLinearity);
    // The current window is cleared whichever kind is shown, and currentKind is left unchanged.
    maxY = {};
    minY = {};
    maxX = {};
    minX = {};
    return true;
}

}  // namespace vrlgui
