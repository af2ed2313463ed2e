#pragma once
// What every plot shares: the keeper of zoom windows, the zoom mode and selection band, the
// pointer-move mark, the clock, the repaint request, the key listener and the theme.

#include <functional>

#include "gui/backend/charts/chart_clock.h"
#include "gui/backend/app/chart_model.h"
#include "gui/backend/charts/chart_window_store.h"
#include "gui/backend/charts/pointer_move_throttle.h"
#include "gui/screens/charts/chart_theme.h"

namespace vrlgui {

class ChartShortcutDispatcher;

struct ChartContext {
    ChartWindowStore& store;
    ChartModel& selection;
    PointerMoveThrottle& throttle;
    MillisecondClock clock;
    std::function<void()> refreshPlot;
    ChartShortcutDispatcher* shortcuts = nullptr;
    ChartTheme theme = ChartTheme::dark();
};

}  // namespace vrlgui
