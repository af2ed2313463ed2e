#include "gui/backend/app/chart_controller.h"

namespace vrlgui {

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
    if (kind == chartKindLinearity) resetTabZoom(chartKindHistogram);
    savedMaxY[kind] = {};
    savedMinY[kind] = {};
    savedMaxX[kind] = {};
    savedMinX[kind] = {};
    maxY = {};
    minY = {};
    maxX = {};
    minX = {};
    return true;
}

}  // namespace vrlgui
