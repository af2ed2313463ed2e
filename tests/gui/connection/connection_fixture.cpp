/*
 * Builds the fixture's objects in dependency order. The binding comes first over the adapters and
 * fakes, then the model, the controller, and the settings controller over the model. The model's
 * settings poll is wrapped so that each tick is counted and its timer id recorded before the
 * model's own callback runs.
 */
#include "connection_fixture.h"

namespace vrlgui::test {

ConnectionFixture::ConnectionFixture(const std::string& libraryPath, const QString& installPrefix) {
    // The controller does not exist yet while the binding and the model are built, so a
    // config-change report arriving before it is created is dropped.
    BindingModels models{settingsAdapter, deviceAdapter, recording, errors, histogram, inl, dac, [this](bool on) {
                             if (controller) controller->configChangeRunning = on;
                         }};
    BindingPaths paths;
    paths.libraryPath = libraryPath;
    paths.installPrefix = installPrefix;
    comm = std::make_unique<GenericComm>(models, paths);
    model = std::make_unique<ConnectionModel>(*comm, device, settings, peers);
    controller = std::make_unique<ConnectionController>(*model, *comm, device, settings, peers);
    // The model's callback is copied before it is replaced; the wrapper calls that copy, not the
    // member, so it never calls itself.
    auto poll = model->settingsCallback;
    model->settingsCallback = [this, poll](int timerId, int userValue) {
        ++polls;
        pollTimers.push_back(timerId);
        poll(timerId, userValue);
    };
    settingsController =
        std::make_unique<SettingsController>(settings, device, *model, *comm, [this] { ++peers.mainPanelRepaints; });
}

}  // namespace vrlgui::test
