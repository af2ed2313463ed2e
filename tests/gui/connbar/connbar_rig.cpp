/*
 * Starts a simulator with four boards, builds the application context over it, and shows the
 * connection view in a window whose services are test doubles. If the simulator fails, the
 * constructor stores its error and returns with context, window and view unset, so callers must
 * check ok() first. The picker double logs each folder and answers with pickedFirmware. The
 * rebuild double logs each part, builds it, then runs duringRebuild once.
 */
#include "tests/gui/connbar/connbar_rig.h"

#include <QVBoxLayout>

#include "gui/backend/connection/board_entry.h"

namespace vrlgui::test {

ConnBarRig::ConnBarRig()
    : sim({"--address", kSimHost.toStdString(), "--verbose", "0", "--fast", "--board",
           "id=1,part=TQS7430D-10,serial=SNSAR1,fw=25.05.001", "--board",
           "id=2,part=TQD824R,serial=SNBOOT2,fw=25.04.000,state=bootloader", "--board",
           "id=3,part=TQD824R,serial=SNDS3,fw=25.05.001,mode=3", "--board",
           "id=4,part=TQV6KMB24,serial=SNDAC4,fw=25.05.001,mode=3"}) {
    if (!sim.ok()) {
        error = sim.error();
        return;
    }
    context = std::make_unique<AppContext>(
        AppContextSetup{.paths = BindingPaths{VRL_QVTR_DAL_PATH, QStringLiteral(VRL_STAGE_DIR)}});

    ConnectionViewServices services;
    services.installPrefix = sim.home().path();
    services.pickFirmware = [this](const QString& folder) {
        pickerFolders.append(folder);
        return pickedFirmware;
    };
    services.rebuildDevice = [this](const QString& part, OperationMode mode) {
        rebuilds.append(part);
        const bool built = context->connectionModel.createDeviceAndSettings(part, mode);
        // The hook is moved out and cleared before it runs, so a nested part choice that rebuilds
        // again does not run it a second time; the value returned is still this build's result.
        if (duringRebuild) {
            const std::function<void()> nested = std::move(duringRebuild);
            duringRebuild = nullptr;
            nested();
        }
        return built;
    };
    services.nowMs = [] { return qint64{0}; };
    window = std::make_unique<QWidget>();
    window->resize(1400, 200);
    auto* layout = new QVBoxLayout(window.get());
    view = new ConnectionView(
        ConnectionViewModels{context->connectionModel, context->connectionController, context->settingsModel,
                             context->device, context->genericComm, context->errors, context->analysisModel,
                             context->analysisController, context->chartController, context->homePageController,
                             context->appColors},
        services, window.get());
    layout->addWidget(view);
    window->show();
}

ConnBarRig::~ConnBarRig() {
    // The window and the view inside it go before the context the view was built over.
    window.reset();
    if (context) context->genericComm.cleanupResources();
    context.reset();
}

QString ConnBarRig::entryOf(const QString& serial) const {
    for (const QString& entry : context->connectionController.deviceList) {
        // Matches "SN:", then the serial, then a space, so a serial does not match a longer one
        // that starts with it; no match gives an empty string.
        if (entry.contains(QStringLiteral("SN:") + serial + QLatin1Char(' '))) return entry;
    }
    return {};
}

}  // namespace vrlgui::test
