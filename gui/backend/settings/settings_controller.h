#pragma once
// The settings screens' way to change the settings that must reach the library.

#include <QString>
#include <functional>

namespace vrlgui {

class ConnectionModel;
class Device;
class GenericComm;
class SettingsModel;

class SettingsController {
public:
    SettingsController(SettingsModel& settings, Device& device, ConnectionModel& connection, GenericComm& comm,
                       std::function<void()> refreshMainPanel);

    // Refuses, changing nothing, a reference that SettingsModel::isUsableVref refuses.
    bool setVref(double volts);
    bool setSpectralLeakage(double kHz);
    bool setDCLeakage(double kHz);
    // Needs a connected board that takes the window; otherwise the name stays as it was.
    bool setFFTWindow(const QString& name);
    // A count below 1 is refused.
    bool setPeriodogramLength(int count);
    // Stores the rate as requested; needs a connected board that takes it. Rates below 1 are
    // refused.
    bool setSampleRate(int rate);

private:
    void repaint();

    SettingsModel& settings_;
    Device& device_;
    ConnectionModel& connection_;
    GenericComm& comm_;
    std::function<void()> refreshMainPanel_;
};

}  // namespace vrlgui
