// Window-level view state and the throttled repaint: controllers mark changes, and the 30 ms tick
// tells the screens to refresh at most once per 100 ms, only when a change is pending.
#pragma once

#include <QObject>

#include <chrono>
#include <cstdint>
#include <optional>

#include "gui/backend/app/brightness.h"
#include "gui/backend/app/monotonic_clock.h"
#include "gui/backend/app/refresh_state_controller.h"

namespace vrlgui {

class HomePageController : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kRepaintInterval{100};

    // Answers the refresh requests of `refreshState` until it is destroyed.
    HomePageController(RefreshStateController& refreshState, const MonotonicClock& clock, QObject* parent = nullptr);
    ~HomePageController() override;

    HomePageController(const HomePageController&) = delete;
    HomePageController& operator=(const HomePageController&) = delete;

    Brightness brightness = Brightness::dark;
    uint32_t backgroundColor = 0xFF424242;  // 0xAARRGGBB, grey 800
    bool mcuConnected = false;
    bool hostConnected = false;
    int shownMainPanelCounter = 0;  // mainPanelCounter at the last repaint
    int mainPanelCounter = 0;       // grows with every main-panel refresh request
    bool metricsVisible = true;
    bool settingsVisible = false;
    bool registerViewVisible = false;
    bool connectionViewVisible = true;

    void refreshMainPanel();
    void refreshConnection();
    void refreshPlot();
    void refreshRegisters();
    void toggleVisibleMetrics();
    void toggleVisibleSettings();
    void toggleVisibleRegisterView();
    void toggleVisibleConnectionView();
    void closeVisibleRegisterView();
    void setConnectedMCU(bool connected);
    void setConnectedHost(bool connected);
    void updateColor(uint32_t color);
    void updateTheme(Brightness value);
    void propagateCounters();

    // The refresh tick: repaints when a change is pending and the last repaint is 100 ms old.
    void dotheActualRefresh();

signals:
    // The screens rebuild from state.
    void refreshed();

private:
    void markChanged();

    RefreshStateController& refreshState_;
    const MonotonicClock& clock_;
    std::optional<MonotonicClock::TimePoint> mark_;  // the last repaint; now when first read
};

}  // namespace vrlgui
