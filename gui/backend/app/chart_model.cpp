/*
 * Resets the selection band's corners; selecting and the zoom flags stay as they are.
 */
#include "gui/backend/app/chart_model.h"

namespace vrlgui {

void ChartModel::resetSpanZoomValues() {
    selectionX1 = 0;
    selectionX2 = 0;
    selectionY1 = 0;
    selectionY2 = 0;
}

}  // namespace vrlgui
