/*
 * Applies one settings change at a time. Local values go straight into SettingsModel, leakages go
 * through ConnectionModel, and the window and rate go to the board through GenericComm. A
 * successful change, and every leakage attempt, calls the refresh callback.
 */
#include "gui/backend/settings/settings_controller.h"

#include "gui/backend/connection/connection_model.h"
#include "gui/backend/device/device.h"
#include "gui/backend/facade/generic_comm.h"
#include "gui/backend/settings/settings_model.h"

namespace vrlgui {

SettingsController::SettingsController(SettingsModel& settings, Device& device, ConnectionModel& connection,
                                       GenericComm& comm, std::function<void()> refreshMainPanel)
    : settings_(settings),
      device_(device),
      connection_(connection),
      comm_(comm),
      refreshMainPanel_(std::move(refreshMainPanel)) {}

void SettingsController::repaint() {
    // An empty callback makes repainting do nothing.
    if (refreshMainPanel_) refreshMainPanel_();
}

bool SettingsController::setVref(double volts) {
    // A new reference changes only the model and does not repaint.
    if (!SettingsModel::isUsableVref(volts)) return false;
    settings_.vref = volts;
    return true;
}

bool SettingsController::setSpectralLeakage(double kHz) {
    const bool accepted = connection_.setSpectralLeakage(kHz);
    // Repaints whether or not the leakage was accepted.
    repaint();
    return accepted;
}

bool SettingsController::setDCLeakage(double kHz) {
    const bool accepted = connection_.setDCLeakage(kHz);
    repaint();
    return accepted;
}

bool SettingsController::setFFTWindow(const QString& name) {
    const QString previous = settings_.fftWindow;
    // The name is stored before the call, which takes no name of its own. A refusal or a missing
    // board puts the previous name back.
    settings_.fftWindow = name;
    if (connection_.mcuConnected && comm_.setFFTWindow()) {
        repaint();
        return true;
    }
    settings_.fftWindow = previous;
    return false;
}

bool SettingsController::setPeriodogramLength(int count) {
    if (count < 1) return false;
    settings_.sampleCount = count;
    repaint();
    return true;
}

bool SettingsController::setSampleRate(int rate) {
    // The requested rate is kept even when no board is connected or the call below refuses it.
    device_.info.requestedSampleRate = rate;
    if (!connection_.mcuConnected || rate < 1) return false;
    if (!comm_.setSampleRate(rate)) return false;
    repaint();
    return true;
}

}  // namespace vrlgui
