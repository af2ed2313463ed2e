// One program's worth of connection objects over a binding: the models the binding reads
// adapted from the real Device and SettingsModel, a recording fake and peers that record what
// the connection flow asked of them.
#pragma once

#include "gui/backend/app/binding_adapters.h"
#include "gui/backend/analysis/errors.h"
#include "gui/backend/binding/binding_models.h"
#include "gui/backend/connection/connection_controller.h"
#include "gui/backend/connection/connection_model.h"
#include "gui/backend/connection/connection_peers.h"
#include "gui/backend/dac/dac_model.h"
#include "gui/backend/device/device.h"
#include "gui/backend/facade/generic_comm.h"
#include "gui/backend/results/histogram.h"
#include "gui/backend/results/inl.h"
#include "gui/backend/settings/settings_controller.h"
#include "gui/backend/settings/settings_model.h"

#include <memory>
#include <vector>

namespace vrlgui::test {

// The binding's views of the real models, as the program wires them.
using SettingsAdapter = SettingsBindingAdapter;
using DeviceAdapter = DeviceBindingAdapter;

class NoRecording : public BindingRecording {
public:
    std::vector<int>& savedCodes() override { return codes_; }
    void saveResultCallback(bool complete) override { (void)complete; }

private:
    std::vector<int> codes_;
};

class RecordingPeers : public ConnectionPeers {
public:
    bool continuous() const override { return continuousFlag; }
    bool singleShot() const override { return singleShotFlag; }
    bool acquisitionBusy() const override { return busyFlag; }
    void setContinuousFromLibrary(bool running) override { continuousFlag = running; }
    void endExchangesOfLostBoard() override {
        continuousFlag = false;
        busyFlag = false;
        injecting = false;
    }
    Analysis analysis() const override { return current; }
    void setAnalysis(Analysis analysis) override { current = analysis; }
    void resetBitAnalysis() override { ++bitResets; }
    void clearResults() override { ++resultClears; }
    void deviceRebuilt(int resolution) override { rebuiltResolutions.push_back(resolution); }
    bool injectionRunning() const override { return injecting; }
    void setInjectionRunning(bool running) override { injecting = running; }
    void updateDACModelFromDevice(int channelCount) override { dacChannels.push_back(channelCount); }
    void refreshConnection() override { ++connectionRepaints; }
    void refreshMainPanel() override { ++mainPanelRepaints; }

    bool continuousFlag = false;
    bool singleShotFlag = false;
    bool busyFlag = false;
    bool injecting = false;
    Analysis current = Analysis::codes;
    int bitResets = 0;
    int resultClears = 0;
    std::vector<int> rebuiltResolutions;
    std::vector<int> dacChannels;
    int connectionRepaints = 0;
    int mainPanelRepaints = 0;
};

// Everything the connection flow needs, over a binding to the library at `libraryPath` (an
// absent library gives a binding whose every wrapper answers its failure value).
struct ConnectionFixture {
    explicit ConnectionFixture(const std::string& libraryPath, const QString& installPrefix = {});

    Device device;
    SettingsModel settings{device};
    DeviceAdapter deviceAdapter{device};
    SettingsAdapter settingsAdapter{settings, device};
    NoRecording recording;
    Errors errors;
    Histogram histogram;
    INL inl{16};
    DACModel dac;
    RecordingPeers peers;
    std::unique_ptr<GenericComm> comm;
    std::unique_ptr<ConnectionModel> model;
    std::unique_ptr<ConnectionController> controller;
    std::unique_ptr<SettingsController> settingsController;
    int polls = 0;                // settings polls the library's timer ran
    std::vector<int> pollTimers;  // the library's timer id of each of them
};

}  // namespace vrlgui::test
