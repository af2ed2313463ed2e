#include "gui/backend/app/app_context.h"

#include <QDateTime>
#include <QTime>

#include <chrono>

#include "gui/backend/app/api_version_gate.h"

namespace vrlgui {

AppContext::AppContext(AppContextSetup setup)
    : clock(setup.clock != nullptr ? *setup.clock : steadyClock),
      homePageController(refreshStateController, clock),
      genericComm(BindingModels{bindingSettings, bindingDevice, bindingRecording, errors, histogram, inl, dacModel,
                                [](bool) {}},
                  setup.paths),
      analysisModel(genericComm, [] { return QTime::currentTime(); }),
      analysisController(analysisModel, settingsModel, device, errors,
                         AnalysisHooks{[this] { refreshStateController.onRefreshConnection(); },
                                       [this] { refreshStateController.onRefreshMainPanel(); },
                                       [this] { return genericComm.getConnectionStatus(); },
                                       [] { return QDateTime::currentMSecsSinceEpoch(); }},
                         [this] {
                             return std::chrono::duration_cast<std::chrono::milliseconds>(
                                        clock.now().time_since_epoch())
                                 .count();
                         }),
      appState(homePageController, AppLibraryHooks::of(genericComm)) {
    bindingRecording.attach(&analysisModel);
}

AppContext::~AppContext() { bindingRecording.attach(nullptr); }

bool AppContext::checkApiVersion() { return passApiVersionGate(genericComm.getAPIVersion(), version, errors); }

}  // namespace vrlgui
