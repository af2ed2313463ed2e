// The program's one instance of each back-end model and controller. The program makes one at
// start; each test makes its own. Members are built in declaration order, so everything a member
// takes by reference is declared before it, and the binding, which opens the library, comes
// before every user of it.
#pragma once

#include <QObject>

#include "gui/backend/analysis/errors.h"
#include "gui/backend/app/app_colors.h"
#include "gui/backend/app/built_in_binding_models.h"
#include "gui/backend/app/chart_controller.h"
#include "gui/backend/app/chart_model.h"
#include "gui/backend/app/home_page_controller.h"
#include "gui/backend/app/licence_registry.h"
#include "gui/backend/app/monotonic_clock.h"
#include "gui/backend/app/my_app_state.h"
#include "gui/backend/app/refresh_state_controller.h"
#include "gui/backend/app/version.h"
#include "gui/backend/dac/dac_model.h"
#include "gui/backend/facade/generic_comm.h"
#include "gui/backend/results/histogram.h"
#include "gui/backend/results/inl.h"

namespace vrlgui {

// What the program injects: the clock of the repaint throttle and where the library is.
struct AppContextSetup {
    const MonotonicClock* clock = nullptr;  // none: the steady clock
    BindingPaths paths;                     // empty: the standard places
};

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
    Histogram histogram;
    INL inl;
    DACModel dacModel;
    BuiltInBindingSettings bindingSettings;
    BuiltInBindingDevice bindingDevice;
    BuiltInBindingRecording bindingRecording;
    GenericComm genericComm;  // opens the library
    MyAppState appState;      // refresh tick and exit; cleans up before the binding goes
};

}  // namespace vrlgui
