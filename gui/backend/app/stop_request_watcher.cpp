/*
 * Polls the platform's stop flag every kPollMs on the UI thread. On the first poll that finds the
 * flag set, it stops the timer and emits stopRequested, so the signal fires once per watcher.
 */
#include "gui/backend/app/stop_request_watcher.h"

#include "platform/stop_signal.h"

namespace vrlgui {

void StopRequestWatcher::installHandlers() { vrl::platform::InstallStopSignalHandlers(); }

StopRequestWatcher::StopRequestWatcher(QObject* parent) : QObject(parent) {
    installHandlers();
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, [this] {
        if (!vrl::platform::StopSignalReceived()) return;
        poll_.stop();
        emit stopRequested();
    });
    poll_.start();
}

}  // namespace vrlgui
