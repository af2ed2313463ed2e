// The connection flow's view of the rest of the program: the analysis controller's flags, the
// results it clears, the DAC model and the repaint requests.
#pragma once

#include "gui/backend/connection/connection_peers.h"

namespace vrlgui {

// Forward declarations suffice because the class stores only references, which keeps the models'
// headers out of its users.
class AnalysisController;
class DACModel;
class Device;
class GenericComm;
class Histogram;
class INL;
class RefreshStateController;
class SettingsModel;

// Every reference member is bound at construction and never reseated; the caller owns all the
// models.
class ProgramConnectionPeers final : public ConnectionPeers {
public:
    ProgramConnectionPeers(AnalysisController& analysis, GenericComm& comm, Device& device, SettingsModel& settings,
                           INL& inl, Histogram& histogram, DACModel& dac, RefreshStateController& refresh);

    // These three flags are read straight from the analysis controller's fields at each call.
    bool continuous() const override;
    bool singleShot() const override;
    bool acquisitionBusy() const override;
    void setContinuousFromLibrary(bool running) override;
    void endExchangesOfLostBoard() override;
    Analysis analysis() const override;
    void setAnalysis(Analysis analysis) override;
    void resetBitAnalysis() override;
    void clearResults() override;
    void deviceRebuilt(int resolution) override;

    // The injection state lives only in the DAC model's flag; these two methods read and write
    // that flag without asking the library.
    bool injectionRunning() const override;
    void setInjectionRunning(bool running) override;
    void updateDACModelFromDevice(int channelCount) override;

    // These two of the four refresh requests are the ones the connection flow can trigger.
    void refreshConnection() override;
    void refreshMainPanel() override;

private:
    AnalysisController& analysis_;
    GenericComm& comm_;
    Device& device_;
    SettingsModel& settings_;
    INL& inl_;
    Histogram& histogram_;
    DACModel& dac_;
    RefreshStateController& refresh_;
};

}  // namespace vrlgui
