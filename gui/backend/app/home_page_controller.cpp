/*
 * Holds the window's view state and throttles repaints. The constructor wires the four refresh
 * requests of the shared RefreshStateController to this object, and the destructor unwires them,
 * so requests made after it is gone are dropped. Every setter, toggle and refresh request changes
 * one field, or none, and then sets the shared `changed` flag. dotheActualRefresh is the periodic
 * tick. It emits refreshed() only when a change is waiting, no repaint is under way, and
 * kRepaintInterval has passed since the last repaint.
 */
#include "gui/backend/app/home_page_controller.h"

namespace vrlgui {

HomePageController::HomePageController(RefreshStateController& refreshState, const MonotonicClock& clock,
                                       QObject* parent)
    : QObject(parent), refreshState_(refreshState), clock_(clock) {
    // Each lambda captures this, so the resets in the destructor are what keep a later request
    // from reaching a destroyed controller.
    refreshState_.onRefreshConnection = [this] { refreshConnection(); };
    refreshState_.onRefreshMainPanel = [this] { refreshMainPanel(); };
    refreshState_.onRefreshPlot = [this] { refreshPlot(); };
    refreshState_.onRefreshRegisters = [this] { refreshRegisters(); };
}

HomePageController::~HomePageController() {
    refreshState_.onRefreshConnection.reset();
    refreshState_.onRefreshMainPanel.reset();
    refreshState_.onRefreshPlot.reset();
    refreshState_.onRefreshRegisters.reset();
}

void HomePageController::markChanged() { refreshState_.changed = true; }

void HomePageController::refreshMainPanel() {
    // Screens can compare this counter with shownMainPanelCounter to tell whether a main-panel
    // refresh arrived since their last repaint.
    ++mainPanelCounter;
    markChanged();
}

void HomePageController::refreshConnection() { markChanged(); }
void HomePageController::refreshPlot() { markChanged(); }
void HomePageController::refreshRegisters() { markChanged(); }

void HomePageController::toggleVisibleMetrics() {
    metricsVisible = !metricsVisible;
    markChanged();
}

void HomePageController::toggleVisibleSettings() {
    settingsVisible = !settingsVisible;
    markChanged();
}

void HomePageController::toggleVisibleRegisterView() {
    registerViewVisible = !registerViewVisible;
    markChanged();
}

void HomePageController::toggleVisibleConnectionView() {
    connectionViewVisible = !connectionViewVisible;
    markChanged();
}

void HomePageController::closeVisibleRegisterView() {
    registerViewVisible = false;
    markChanged();
}

void HomePageController::setConnectedMCU(bool connected) {
    mcuConnected = connected;
    markChanged();
}

void HomePageController::setConnectedHost(bool connected) {
    hostConnected = connected;
    markChanged();
}

void HomePageController::updateColor(uint32_t color) {
    backgroundColor = color;
    markChanged();
}

void HomePageController::updateTheme(Brightness value) {
    brightness = value;
    markChanged();
}

void HomePageController::propagateCounters() { shownMainPanelCounter = mainPanelCounter; }

void HomePageController::dotheActualRefresh() {
    // The pending check stops a nested call, made from a slot of refreshed(), from repainting
    // again inside the first repaint.
    if (!refreshState_.changed || refreshState_.pending) return;
    const MonotonicClock::TimePoint now = clock_.now();
    // mark_ is first taken on the first tick that sees a change. For example, if that tick is at
    // t=0, it returns; a tick at 90 ms also returns; the tick at 120 ms repaints.
    if (!mark_) mark_ = now;
    if (now < *mark_ + kRepaintInterval) return;
    refreshState_.markasPendingChange();
    // Counters are copied before the signal, so the screens read the new value while they rebuild.
    propagateCounters();
    emit refreshed();
    // A change marked by a slot during the emit is cleared here together with the one that caused
    // the repaint.
    refreshState_.markAsUnChanged();
    // The clock is read again after the emit, so the interval counts from the end of the repaint
    // and not from its start.
    mark_ = clock_.now();
}

}  // namespace vrlgui
