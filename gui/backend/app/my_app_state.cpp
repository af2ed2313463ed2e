/*
 * Drives the periodic display refresh and runs the exit clean-up. The hooks wrap a GenericComm by
 * reference, so that object must outlive them. start() prefers the library timer and falls back to
 * a QTimer with the same period. handleExit() runs at most once, and every tick after it is
 * ignored.
 */
#include "gui/backend/app/my_app_state.h"

#include "gui/backend/facade/generic_comm.h"

namespace vrlgui {

AppLibraryHooks AppLibraryHooks::of(GenericComm& comm) {
    return AppLibraryHooks{
        [&comm](NativeListener listener, int periodMs) { return comm.addExternalTimer(std::move(listener), periodMs); },
        [&comm] { comm.cleanupResources(); },
    };
}

MyAppState::MyAppState(HomePageController& homePage, AppLibraryHooks hooks, QObject* parent)
    : QObject(parent), homePage_(homePage), hooks_(std::move(hooks)) {
    fallbackTimer_.setInterval(kRefreshPeriodMs);
    fallbackTimer_.setTimerType(Qt::PreciseTimer);
    // The fallback tick passes zeros for the timer id and the user value, which the tick ignores.
    connect(&fallbackTimer_, &QTimer::timeout, this, [this] { callbackAppDisplayRefresh(0, 0); });
}

MyAppState::~MyAppState() { handleExit(); }

void MyAppState::start() {
    // start() does nothing after exit or while either timer runs, so calling it again never adds a
    // second tick.
    if (exited_ || usesLibraryTimer() || usesFallbackTimer()) return;
    if (hooks_.addExternalTimer)
        libraryTimerId_ = hooks_.addExternalTimer(
            [this](int timerId, int userValue) { callbackAppDisplayRefresh(timerId, userValue); }, kRefreshPeriodMs);
    // A missing hook leaves the id at -1, so the QTimer is used in that case too.
    if (libraryTimerId_ < 0) {
        // Any negative id the library returns is stored as -1, so usesLibraryTimer() stays false.
        libraryTimerId_ = -1;
        fallbackTimer_.start();
    }
}

void MyAppState::callbackAppDisplayRefresh(int, int) {
    // The library timer is never stopped here; its ticks that still arrive after exit are dropped
    // by this check.
    if (exited_) return;
    homePage_.dotheActualRefresh();
}

bool MyAppState::handleExit() {
    if (exited_) return false;
    exited_ = true;
    fallbackTimer_.stop();
    // The status of the library's clean-up is not looked at: an exit request always ends the program.
    if (hooks_.cleanupResources) hooks_.cleanupResources();
    return true;
}

}  // namespace vrlgui
