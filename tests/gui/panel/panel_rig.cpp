/*
 * Sets up a panel test rig. It starts a simulator with two boards on a non-local address, then
 * creates an AppContext, a window and an AnalysisPanel inside that window. If the simulator fails,
 * construction stops with error set and context left null, and the destructor then does nothing.
 * Teardown runs in a set order: stop continuous analysis, wait for the save worker to drain,
 * delete the panel before its window, disconnect, release comm resources, then drop the context.
 */
#include "panel_rig.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#include "gui/backend/connection/connection_controller.h"
#include "gui/backend/connection/connection_model.h"
#include "gui/screens/analysis/panel/analysis_panel.h"
#include "gui/screens/analysis/panel/analysis_panel_state.h"
#include "gui/screens/analysis/panel/result_save_worker.h"
#include "gui/screens/analysis/panel/analysis_panel_context_of.h"
#include "gui/screens/analysis/panel/analysis_tab_handler.h"
#include "gui/screens/controls/notice_bar.h"
#include "tests/gui/support/event_loop_wait.h"

namespace vrlgui::test {

namespace {

const QString kHost = QStringLiteral("127.0.0.2");  // not the local host: no start script

}  // namespace

PanelRig::PanelRig()
    : sim({"--address", kHost.toStdString(), "--verbose", "0", "--fast", "--board",
           "id=1,part=TQS7430D-10,serial=SNSAR1,fw=25.05.001", "--board",
           "id=2,part=TQD824R,serial=SNDS2,fw=25.05.001,mode=3"}) {
    if (!sim.ok()) {
        error = QString::fromStdString(sim.error());
        return;
    }
    context = std::make_unique<AppContext>(AppContextSetup{nullptr, BindingPaths{VRL_QVTR_DAL_PATH, {}}});
    connectionModel = &context->connectionModel;
    connectionController = &context->connectionController;
    window = std::make_unique<QWidget>();
    window->resize(1600, 1000);
    new QVBoxLayout(window.get());
    window->layout()->setContentsMargins(0, 0, 0, 0);
    makePanel();
    window->show();
}

PanelRig::~PanelRig() {
    if (context) {
        if (context->analysisController.continuous) context->analysisController.stopAnalysis();
        waitFor([this] { return panel == nullptr || panel->actions().worker().pending() == 0; }, 10000);
        delete panel;
        window.reset();
        if (connectionController) connectionController->disconnectDevice();
        context->genericComm.cleanupResources();
        context.reset();
    }
}

// When no saver has been set, results go to SaveToDownloads.
AnalysisPanelContext PanelRig::panelContext() {
    return analysisPanelContextOf(*context, saver ? *saver : SaveToDownloads{});
}

// Deletes any earlier panel first, so the rig can rebuild the panel after saver changes. The tab
// callback records each index in tabsTapped before forwarding it, and it captures the context by
// value.
void PanelRig::makePanel() {
    delete panel;
    const AnalysisPanelContext panelContext = this->panelContext();
    panel = new AnalysisPanel(
        panelContext,
        [this, panelContext](int index) {
            tabsTapped.push_back(index);
            tapTab(panelContext, index);
        },
        window.get());
    window->layout()->addWidget(panel);
}

// Connects to the simulator host and then to the board found by the SAR serial. An id of -1 or 0
// means no such board was found.
bool PanelRig::connectBoard() {
    if (!connectionController->onConnectHost(kHost)) return false;
    const int id = connectionController->deviceIdBySerial.value(QString::fromLatin1(kSarSerial), -1);
    return id > 0 && connectionController->onConnectMCU(id) && connectionModel->mcuConnected;
}

// The delta-sigma board is switched into generic-SPI mode if it is not there already, and the
// settings are then refreshed. The result is true only when generic-SPI mode matches the board
// that was picked.
bool PanelRig::pickBoard(const QString& serial) {
    const int id = connectionController->deviceIdBySerial.value(serial, -1);
    if (id <= 0 || !connectionController->onConnectMCU(id) || !connectionModel->mcuConnected) return false;
    const bool deltaSigma = serial == QString::fromLatin1(kDeltaSigmaSerial);
    if (deltaSigma && !context->device.info.family.isGenericSpi()) {
        if (!connectionModel->setOpMode(OperationMode::dop_gen_spi)) return false;
        connectionController->refreshSettings();
    }
    return context->device.info.family.isGenericSpi() == deltaSigma;
}

void PanelRig::repaint() {
    QCoreApplication::processEvents();
    panel->refresh();
    QCoreApplication::processEvents();
}

// With no NoticeBar in the window, these helpers give empty text, false or 0.
QString PanelRig::lastNotice() const {
    NoticeBar* bar = window->findChild<NoticeBar*>();
    return bar != nullptr ? bar->lastText() : QString();
}

bool PanelRig::lastNoticeWasError() const {
    NoticeBar* bar = window->findChild<NoticeBar*>();
    return bar != nullptr && bar->lastWasError();
}

int PanelRig::noticeCount() const {
    NoticeBar* bar = window->findChild<NoticeBar*>();
    return bar != nullptr ? bar->noticeCount() : 0;
}

}  // namespace vrlgui::test
