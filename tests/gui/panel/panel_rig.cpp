#include "panel_rig.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QVBoxLayout>

#include "gui/backend/connection/connection_controller.h"
#include "gui/backend/connection/connection_model.h"
#include "gui/screens/analysis/panel/analysis_panel.h"
#include "gui/screens/analysis/panel/analysis_panel_actions.h"
#include "gui/screens/analysis/panel/result_save_worker.h"
#include "gui/screens/analysis/panel/analysis_panel_context_of.h"
#include "gui/screens/analysis/panel/analysis_tab_handler.h"
#include "gui/screens/controls/notice_bar.h"
#include "sim/sim_launch.h"
#include "sim/sim_server.h"

namespace vrlgui::test {

namespace {

const QString kHost = QStringLiteral("127.0.0.2");  // not the local host: no start script
const QString kSerial = QStringLiteral("SNSAR1");

}  // namespace

PanelRig::PanelRig() {
    std::string simError;
    server = qvtr::sim::StartSimServer(
        {"--address", kHost.toStdString(), "--control-port", "0", "--http-port", "0", "--verbose", "0", "--fast",
         "--board", "id=1,part=TQS7430D-10,serial=SNSAR1,fw=25.05.001"},
        simError);
    if (!server) {
        error = QStringLiteral("simulator: ") + QString::fromStdString(simError);
        return;
    }
    // The library reads its ports when it is loaded; no start script is found in this home.
    qputenv("QVTR_DAL_CONTROL_PORT", QByteArray::number(server->ControlPort()));
    qputenv("QVTR_DAL_HTTP_PORT", QByteArray::number(server->HttpPort()));
    qputenv("VARNELLO_HOME", home.path().toUtf8());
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
    if (server) server->Stop();
}

AnalysisPanelContext PanelRig::panelContext() {
    return analysisPanelContextOf(*context, saver ? *saver : SaveToDownloads{});
}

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

bool PanelRig::connectBoard() {
    if (!connectionController->onConnectHost(kHost)) return false;
    const int id = connectionController->deviceIdBySerial.value(kSerial, -1);
    return id > 0 && connectionController->onConnectMCU(id) && connectionModel->mcuConnected;
}

bool PanelRig::waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

void PanelRig::repaint() {
    QCoreApplication::processEvents();
    panel->refresh();
    QCoreApplication::processEvents();
}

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
