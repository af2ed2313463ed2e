// The running application: the 30 ms refresh tick and the exit clean-up.
//
// The tick is a library timer, whose calls reach the UI thread through the binding. When the
// library refuses the timer, or none is open, a 30 ms QTimer drives the same tick, so the window
// still repaints. The exit clean-up runs once, whoever asks first: the main window's close event,
// or the application's aboutToQuit when the window never got one.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

#include "gui/backend/app/home_page_controller.h"
#include "gui/backend/binding/listener_registry.h"

namespace vrlgui {

class GenericComm;

// What the application state needs of the library binding.
struct AppLibraryHooks {
    std::function<int(NativeListener, int periodMs)> addExternalTimer;  // timer id, or -1 when refused
    std::function<void()> cleanupResources;

    static AppLibraryHooks of(GenericComm& comm);
};

class MyAppState : public QObject {
    Q_OBJECT

public:
    static constexpr int kRefreshPeriodMs = 30;

    MyAppState(HomePageController& homePage, AppLibraryHooks hooks, QObject* parent = nullptr);
    // Cleans up when nothing asked for it before, so no library tick outlives the state.
    ~MyAppState() override;

    // Starts the refresh tick; the library timer's id is not kept, it runs until the clean-up.
    void start();

    // One refresh tick; both values are unused.
    void callbackAppDisplayRefresh(int timerId, int userValue);

    // The exit clean-up; true when this call ran it, false when it had run before.
    bool handleExit();

    bool usesLibraryTimer() const { return libraryTimerId_ >= 0; }
    bool usesFallbackTimer() const { return fallbackTimer_.isActive(); }
    int fallbackInterval() const { return fallbackTimer_.interval(); }
    bool hasExited() const { return exited_; }

private:
    HomePageController& homePage_;
    AppLibraryHooks hooks_;
    QTimer fallbackTimer_;
    int libraryTimerId_ = -1;
    bool exited_ = false;
};

}  // namespace vrlgui
