// A simulated service on free ports and the back end's analysis objects wired to the real
// library, connected to one simulated board.
#pragma once

#include "gui/backend/app/binding_adapters.h"
#include "gui/backend/analysis/analysis_controller.h"
#include "gui/backend/analysis/analysis_model.h"
#include "gui/backend/analysis/analysis_recording.h"
#include "gui/backend/analysis/errors.h"
#include "gui/backend/binding/binding_models.h"
#include "gui/backend/dac/dac_model.h"
#include "gui/backend/device/device.h"
#include "gui/backend/facade/generic_comm.h"
#include "gui/backend/results/histogram.h"
#include "gui/backend/results/inl.h"
#include "gui/backend/settings/settings_model.h"

#include "tests/gui/support/sim_rig.h"

#include <memory>
#include <string>
#include <vector>

namespace vrlgui::test {

// The binding's views of the real models, as the program wires them.
using SettingsAdapter = SettingsBindingAdapter;
using DeviceAdapter = DeviceBindingAdapter;

// The simulator with the given board options, on free loopback ports, and a back end connected
// to board 1 in firmware acquisition mode.
class AnalysisRig {
public:
    explicit AnalysisRig(const std::vector<std::string>& boardOptions);
    ~AnalysisRig();

    bool ok() const { return error.empty(); }

    std::string error;
    SimRig sim;
    Device device;
    SettingsModel settings{device};
    Errors errors;
    Histogram histogram;
    INL inl{16};
    DACModel dac;
    SettingsAdapter settingsAdapter{settings, device};
    DeviceAdapter deviceAdapter{device};
    std::unique_ptr<AnalysisModel> model;
    std::unique_ptr<AnalysisRecording> recording;
    std::unique_ptr<GenericComm> comm;
    std::unique_ptr<AnalysisController> controller;
    int connectionBarRepaints = 0;
    int mainPanelRepaints = 0;
    std::int64_t monotonicMs = 0;  // the controller's clock, moved by the tests
};

}  // namespace vrlgui::test
