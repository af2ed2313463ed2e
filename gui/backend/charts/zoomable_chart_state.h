#pragma once
// The gestures of a zoomable chart turned into a visible window: drag zoom in either direction,
// keyboard zoom around the last pointer position, right click back through the histories, double
// click to the full view. Pixels come from an injected box size, time from an injected clock.

#include <cstdint>
#include <deque>
#include <functional>

#include "gui/backend/charts/chart_clock.h"
#include "gui/backend/app/chart_model.h"
#include "gui/backend/charts/chart_window_store.h"
#include "gui/backend/charts/plot_geometry.h"
#include "gui/backend/charts/pointer_move_throttle.h"

namespace vrlgui {

struct ZoomableChartConfig {
    int zoomKind = 0;
    double fullMaxX = 1.0;
    double fullMaxY = 1.0;
    double fullMinX = 0.0;
    double fullMinY = 0.0;
    bool twoAxes = false;
    int zoomSlot = 0;
    bool linkedX = false;
};

struct ChartWindow {
    double minX = 0.0;
    double maxX = 0.0;
    double minY = 0.0;
    double maxY = 0.0;
};

enum class PointerButton { primary, secondary };

enum class ChartKey { control, equals, keypadPlus, minus, keypadMinus, other };

struct ChartKeyEvent {
    ChartKey key = ChartKey::other;
    bool down = true;
    bool autoRepeat = false;
    bool ctrl = false;  // Control held, as this event's modifiers report it
};

class ZoomableChartState {
public:
    // A press and release this close (in x and in y) are a click; anything else is a drag.
    static constexpr double clickTolerancePx = 3.0;
    static constexpr std::int64_t doubleClickMs = 500;

    ZoomableChartState(const ZoomableChartConfig& config, ChartWindowStore& store, ChartModel& selection,
                       PointerMoveThrottle& throttle, MillisecondClock clock, std::function<void()> refreshPlot);

    // New full ranges at a rebuild; gesture state and histories stay.
    void setConfig(const ZoomableChartConfig& config);
    const ZoomableChartConfig& config() const { return config_; }
    void setBox(double width, double height);
    // The bottom margin a short box may shrink to (PlotGeometry::compactBottomMargin).
    void setCompactBottomMargin(double pixels) { geometry_.compactBottomMargin = pixels; }
    const PlotGeometry& geometry() const { return geometry_; }

    // Reads the slot's current window back from the store (full range where unset).
    void rebuild();
    const ChartWindow& window() const { return window_; }

    void pointerDown(double x, double y, PointerButton button);
    void pointerMove(double x, double y);
    void pointerUp(double x, double y);
    // True when the event zoomed (or stepped back) and is therefore handled.
    bool keyboardCallback(const ChartKeyEvent& event);

    std::size_t xHistoryDepth() const { return minXHistory_.size(); }
    std::size_t yHistoryDepth() const { return minYHistory_.size(); }
    bool ctrlPressed() const { return ctrlPressed_; }

private:
    void zoomToDrag(double releaseX, double releaseY);
    bool zoomInAroundLastPoint();
    void zoomOut();
    bool popX();
    bool popY();
    // The window as the current and saved window of this slot; a gesture's also as the linked
    // partner's current x window, a key's not (the partner takes the same key).
    void storeWindow();
    void storeOwnWindow();

    ZoomableChartConfig config_;
    ChartWindowStore& store_;
    ChartModel& selection_;
    PointerMoveThrottle& throttle_;
    MillisecondClock clock_;
    std::function<void()> refreshPlot_;

    PlotGeometry geometry_;
    ChartWindow window_;
    bool ctrlPressed_ = false;
    bool pressActive_ = false;
    double lastX_ = 0.0;
    double lastY_ = 0.0;
    double pressX_ = 0.0;
    double pressY_ = 0.0;
    int clickCount_ = 0;
    bool leftButton_ = true;
    std::deque<double> minXHistory_;
    std::deque<double> maxXHistory_;
    std::deque<double> minYHistory_;
    std::deque<double> maxYHistory_;
    std::int64_t lastClickMs_ = 0;
};

}  // namespace vrlgui
