/*
 * Drives one zoomable chart from pointer and key events. A left drag zooms one axis to the dragged
 * band, and a double click returns to the full range. A release of another button, or Ctrl+minus,
 * steps back through histories of earlier windows, and Ctrl+plus zooms about the last pointer
 * position. The window is read from the shared store, with unset bounds falling back to the full
 * range, and written back after each change. The shared model carries the drag band, and moves
 * pass the shared throttle; setBox must supply a size first, because pointer and key zooms do
 * nothing without a plot area.
 */
#include "gui/backend/charts/zoomable_chart_state.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "gui/backend/charts/zoom_clamp.h"

namespace vrlgui {

ZoomableChartState::ZoomableChartState(const ZoomableChartConfig& config, ChartWindowStore& store,
                                       ChartModel& selection, PointerMoveThrottle& throttle, MillisecondClock clock,
                                       std::function<void()> refreshPlot)
    : config_(config),
      store_(store),
      selection_(selection),
      throttle_(throttle),
      clock_(std::move(clock)),
      refreshPlot_(std::move(refreshPlot)) {
    geometry_.twoAxes = config_.twoAxes;
    // The double-click interval of the first click is measured from construction.
    lastClickMs_ = clock_();
    rebuild();
}

void ZoomableChartState::setConfig(const ZoomableChartConfig& config) {
    config_ = config;
    geometry_.twoAxes = config_.twoAxes;
    // Re-reading the window makes a change of kind or slot show that kind's stored window.
    rebuild();
}

void ZoomableChartState::setBox(double width, double height) {
    geometry_.boxWidth = width;
    // Only the pixel mapping changes here; the window is neither re-read nor redrawn.
    geometry_.boxHeight = height;
}

void ZoomableChartState::rebuild() {
    const SlotWindow stored = store_.windowOf(config_.zoomKind, config_.zoomSlot);
    window_.minX = stored.minX.value_or(config_.fullMinX);
    window_.maxX = stored.maxX.value_or(config_.fullMaxX);
    window_.minY = stored.minY.value_or(config_.fullMinY);
    window_.maxY = stored.maxY.value_or(config_.fullMaxY);
}

void ZoomableChartState::pointerDown(double x, double y, PointerButton button) {
    if (!geometry_.hasPlotArea()) {
        return;
    }
    pressActive_ = true;
    // The drag start goes to the shared model as values for drawing the band, while left presses
    // also keep pixels for the click test and zoomToDrag.
    selection_.selecting = true;
    lastX_ = x;
    lastY_ = y;
    selection_.selectionX1 = geometry_.xValueAt(x, window_.minX, window_.maxX);
    selection_.selectionY1 = geometry_.yValueAt(y, window_.minY, window_.maxY);
    if (button == PointerButton::primary) {
        leftButton_ = true;
        pressX_ = x;
        pressY_ = y;
    } else {
        leftButton_ = false;
    }
}

void ZoomableChartState::pointerMove(double x, double y) {
    if (!pressActive_ || !geometry_.hasPlotArea()) {
        return;
    }
    const std::int64_t now = clock_();
    // A move within 150 ms of the last handled one, on any chart, is dropped and leaves the band's
    // end where it was.
    if (!throttle_.mayHandle(now)) {
        return;
    }
    refreshPlot_();
    selection_.selectionX2 = geometry_.xValueAt(x, window_.minX, window_.maxX);
    selection_.selectionY2 = geometry_.yValueAt(y, window_.minY, window_.maxY);
    throttle_.markHandled(now);
}

void ZoomableChartState::pointerUp(double x, double y) {
    // The band is cleared before the early return, so a release without a matching press still
    // leaves no band drawn.
    const bool wasPressed = std::exchange(pressActive_, false);
    refreshPlot_();
    selection_.selectionX1 = 0.0;
    selection_.selectionX2 = 0.0;
    selection_.selecting = false;
    if (!wasPressed || !geometry_.hasPlotArea()) {
        return;
    }
    lastX_ = x;
    lastY_ = y;

    if (!leftButton_) {
        // Any other button steps back one zoom on the axis chosen by horizontalZoom; with an empty
        // history nothing is stored.
        const bool popped = selection_.horizontalZoom ? popX() : popY();
        if (popped) {
            storeWindow();
        }
        return;
    }

    // A release within clickTolerancePx on both axes counts as a click; any larger move is a drag
    // and resets the click count.
    const bool click = std::abs(x - pressX_) <= clickTolerancePx && std::abs(y - pressY_) <= clickTolerancePx;
    if (!click) {
        clickCount_ = 0;
        zoomToDrag(x, y);
        return;
    }
    const std::int64_t now = clock_();
    ++clickCount_;
    // A click more than doubleClickMs after the previous one starts a new count of 1. A second
    // click within the interval returns to the full range and clears all four histories.
    if (now - lastClickMs_ > doubleClickMs) {
        clickCount_ = 1;
        lastClickMs_ = now;
        return;
    }
    lastClickMs_ = now;
    if (clickCount_ < 2) {
        return;
    }
    clickCount_ = 0;
    window_ = {config_.fullMinX, config_.fullMaxX, config_.fullMinY, config_.fullMaxY};
    minXHistory_.clear();
    maxXHistory_.clear();
    minYHistory_.clear();
    maxYHistory_.clear();
    storeWindow();
}

void ZoomableChartState::zoomToDrag(double releaseX, double releaseY) {
    if (selection_.horizontalZoom) {
        const double w = geometry_.plotWidth();
        // These are offsets from the plot's left edge, floored at 0. Example: window 0..100, width
        // 500, a press at 185 and a release at 335 give 100 and 250, so the new window is 20..50.
        double p1 = std::max(0.0, pressX_ - PlotGeometry::leftMargin);
        double p2 = std::max(0.0, releaseX - PlotGeometry::leftMargin);
        if (p1 > p2) {
            std::swap(p1, p2);
        }
        if (p2 - p1 < 1.0) {
            return;
        }
        const double span = window_.maxX - window_.minX;
        const AxisSpan next = clampZoomPair(window_.minX + p1 * span / w, window_.minX + span * p2 / w,
                                            config_.fullMinX, config_.fullMaxX);
        // The new window must be at least one pixel of the old span wide, which stops zooming
        // below pixel resolution; the negated test also rejects NaN.
        if (!(next.max - next.min >= std::abs(span) / w)) {
            return;
        }
        minXHistory_.push_back(window_.minX);
        maxXHistory_.push_back(window_.maxX);
        window_.minX = next.min;
        window_.maxX = next.max;
    } else {
        const double h = geometry_.plotHeight();
        // There is no top margin, so h - q is a row's height above the plot bottom, and the lower
        // row, q2, gives the new minimum.
        const double q1 = std::min(pressY_, releaseY);
        const double q2 = std::max(pressY_, releaseY);
        if (q2 - q1 < 1.0) {
            return;
        }
        const double span = window_.maxY - window_.minY;
        const AxisSpan next = clampZoomPair(window_.minY + (h - q2) * span / h, window_.minY + span * (h - q1) / h,
                                            config_.fullMinY, config_.fullMaxY);
        if (!(next.max - next.min >= std::abs(span) / h)) {
            return;
        }
        minYHistory_.push_back(window_.minY);
        maxYHistory_.push_back(window_.maxY);
        window_.minY = next.min;
        window_.maxY = next.max;
    }
    storeWindow();
}

bool ZoomableChartState::keyboardCallback(const ChartKeyEvent& event) {
    // Ctrl state is taken from every event; a press or release of Control itself only updates it.
    ctrlPressed_ = event.ctrl;
    if (event.key == ChartKey::control) {
        ctrlPressed_ = event.down;
        return false;
    }
    // Only fresh key-downs with Ctrl held zoom. A return of true tells the caller the key was
    // used, even when nothing changed.
    if (!event.down || event.autoRepeat || !event.ctrl) {
        return false;
    }
    if (event.key == ChartKey::equals || event.key == ChartKey::keypadPlus) {
        if (!geometry_.hasPlotArea()) {
            return false;
        }
        if (zoomInAroundLastPoint()) {
            storeOwnWindow();
        }
        return true;
    }
    if (event.key == ChartKey::minus || event.key == ChartKey::keypadMinus) {
        if (!geometry_.hasPlotArea()) {
            return false;
        }
        zoomOut();
        storeOwnWindow();
        return true;
    }
    return false;
}

bool ZoomableChartState::zoomInAroundLastPoint() {
    if (selection_.horizontalZoom) {
        const double w = geometry_.plotWidth();
        const double span = window_.maxX - window_.minX;
        // Example: window 0..100, width 500 and a last x of 335 give column 250 and centre 50; e =
        // 20 makes the new window 30..70.
        const double column = std::clamp(lastX_ - PlotGeometry::leftMargin, 0.0, w);
        const double centre = window_.minX + span * column / w;
        const double e = span / 5.0;
        const AxisSpan next = clampZoomPair(centre + e, centre - e, config_.fullMinX, config_.fullMaxX);
        if (!(next.max - next.min >= std::abs(span) / w)) {
            return false;
        }
        minXHistory_.push_back(window_.minX);
        maxXHistory_.push_back(window_.maxX);
        window_.minX = next.min;
        window_.maxX = next.max;
        return true;
    }
    const double h = geometry_.plotHeight();
    const double span = window_.maxY - window_.minY;
    // lastY_ is a row from the box top, clamped into the plot height.
    const double row = std::clamp(lastY_, 0.0, h);
    const double centre = window_.minY + (h - row) / h * span;
    const double e = span / 5.0;
    const AxisSpan next = clampZoomPair(centre + e, centre - e, config_.fullMinY, config_.fullMaxY);
    if (!(next.max - next.min >= std::abs(span) / h)) {
        return false;
    }
    minYHistory_.push_back(window_.minY);
    maxYHistory_.push_back(window_.maxY);
    window_.minY = next.min;
    window_.maxY = next.max;
    return true;
}

void ZoomableChartState::zoomOut() {
    popX();
    popY();
}

// The min and max histories are pushed and popped together, so they always have the same length.
bool ZoomableChartState::popX() {
    if (minXHistory_.empty()) {
        return false;
    }
    window_.minX = minXHistory_.back();
    window_.maxX = maxXHistory_.back();
    minXHistory_.pop_back();
    maxXHistory_.pop_back();
    return true;
}

bool ZoomableChartState::popY() {
    if (minYHistory_.empty()) {
        return false;
    }
    window_.minY = minYHistory_.back();
    window_.maxY = maxYHistory_.back();
    minYHistory_.pop_back();
    maxYHistory_.pop_back();
    return true;
}

void ZoomableChartState::storeWindow() {
    store_.set(config_.zoomKind, config_.zoomSlot, window_.maxY, window_.minY, window_.maxX, window_.minX);
    if (config_.linkedX) {
        // With linkedX the other of the two slots gets this x window as its current one, while its
        // saved window is left as it was.
        store_.setCurrentX(1 - config_.zoomSlot, window_.maxX, window_.minX);
    }
    refreshPlot_();
}

void ZoomableChartState::storeOwnWindow() {
    // Every shown chart takes the key and zooms about its own last pointer position; handing the
    // x window on would overwrite the partner's own zoom with this one's.
    store_.set(config_.zoomKind, config_.zoomSlot, window_.maxY, window_.minY, window_.maxX, window_.minX);
    refreshPlot_();
}

}  // namespace vrlgui
