// The program's one instance of each back-end model and controller. The program makes one at
// start; each test makes its own. Members are built in declaration order, so everything a member
// takes by reference is declared before it, and the binding, which opens the library, comes
// before every user of it.
#pragma once

#include <QObject>

#include "gui/backend/analysis/analysis_controller.h"
#include "gui/backend/analysis/analysis_model.h"
#include "gui/backend/analysis/errors.h"
#include "gui/backend/app/app_colors.h"
#include "gui/backend/app/binding_adapters.h"
#include "gui/backend/app/chart_controller.h"
#include "gui/backend/app/chart_model.h"
#include "gui/backend/app/home_page_controller.h"
#include "gui/backend/app/licence_registry.h"
#include "gui/backend/app/monotonic_clock.h"
#include "gui/backend/app/my_app_state.h"
#include "gui/backend/app/program_connection_peers.h"
#include "gui/backend/app/refresh_state_controller.h"
#include "gui/backend/app/version.h"
#include "gui/backend/connection/connection_controller.h"
#include "gui/backend/connection/connection_model.h"
#include "gui/backend/dac/dac_model.h"
#include "gui/backend/device/device.h"
#include "gui/backend/facade/generic_comm.h"
#include "gui/backend/metrics/formulas.h"
#include "gui/backend/metrics/metrics_controller.h"
#include "gui/backend/metrics/metrics_model.h"
#include "gui/backend/registers/register_access.h"
#include "gui/backend/registers/register_controller.h"
#include "gui/backend/results/downloads_file.h"
#include "gui/backend/results/histogram.h"
#include "gui/backend/results/inl.h"
#include "gui/backend/settings/settings_controller.h"
#include "gui/backend/settings/settings_model.h"

namespace vrlgui {

// What the program injects: the clock of the repaint throttle, where the library is, and the
// file services of the register files.
struct AppContextSetup {
    const MonotonicClock* clock = nullptr;  // none: the steady clock
    BindingPaths paths{};                   // empty: the standard places
    SaveToDownloads saveToDownloads{};      // none: the Downloads folder
    PickFileToOpen pickFileToOpen{};        // none: every pick is cancelled
    UtcClock utcClock{};                    // none: the system clock
};

// The selected part's figures as the formulas and the metrics read them.
PartFigures partFiguresOf(const Device& device, const SettingsModel& settings);

class AppContext {
public:
    explicit AppContext(AppContextSetup setup = {});
    ~AppContext();

    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    // The start-up version check; true when the library speaks this program's API. Else the
    // API-mismatch message is among the errors.
    bool checkApiVersion();

    SteadyMonotonicClock steadyClock;
    const MonotonicClock& clock;
    const Version version;
    LicenceRegistry licences;
    AppColors appColors;
    RefreshStateController refreshStateController;
    HomePageController homePageController;
    ChartController chartController;
    ChartModel chartModel;
    Errors errors;
    Device device;
    SettingsModel settingsModel{device};
    Histogram histogram;
    INL inl{device.info.resolution};
    DACModel dacModel;
    SettingsBindingAdapter bindingSettings{settingsModel, device};
    DeviceBindingAdapter bindingDevice{device};
    RecordingBindingAdapter bindingRecording;
    GenericComm genericComm;  // opens the library
    AnalysisModel analysisModel;
    AnalysisController analysisController;  // installs the acquisition-release listener
    ProgramConnectionPeers connectionPeers{
        analysisController, genericComm, device, settingsModel, inl, histogram, dacModel, refreshStateController};
    ConnectionModel connectionModel{genericComm, device, settingsModel, connectionPeers};
    ConnectionController connectionController{connectionModel, genericComm, device, settingsModel, connectionPeers};
    SettingsController settingsController;
    Formulas formulas;
    MetricsModel metricsModel;
    MetricsController metricsController{metricsModel};
    FacadeRegisterAccess registerAccess{genericComm};
    RegisterController registerController;
    MyAppState appState;  // refresh tick and exit; cleans up before anything above goes
};

}  // namespace vrlgui
