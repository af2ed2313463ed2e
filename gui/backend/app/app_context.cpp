#include "gui/backend/app/app_context.h"

#include "gui/backend/app/api_version_gate.h"

namespace vrlgui {

AppContext::AppContext(AppContextSetup setup)
    : clock(setup.clock != nullptr ? *setup.clock : steadyClock),
      homePageController(refreshStateController, clock),
      genericComm(BindingModels{bindingSettings, bindingDevice, bindingRecording, errors, histogram, inl, dacModel,
                                [](bool) {}},
                  setup.paths),
      appState(homePageController, AppLibraryHooks::of(genericComm)) {}

AppContext::~AppContext() = default;

bool AppContext::checkApiVersion() { return passApiVersionGate(genericComm.getAPIVersion(), version, errors); }

}  // namespace vrlgui
