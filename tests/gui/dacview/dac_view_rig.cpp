#include "tests/gui/dacview/dac_view_rig.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>

#include "gui/screens/controls/notice_bar.h"
#include "sim/sim_launch.h"
#include "sim/sim_server.h"

namespace vrlgui::test {

DacViewRig::DacViewRig(const std::vector<std::string>& simBoards) {
    if (!simBoards.empty()) {
        std::vector<std::string> args{"--control-port", "0", "--http-port", "0"};
        for (const std::string& board : simBoards) {
            args.push_back("--board");
            args.push_back(board);
        }
        server = qvtr::sim::StartSimServer(args, error);
        if (!server) {
            error = "simulator: " + error;
            return;
        }
        qputenv("QVTR_DAL_CONTROL_PORT", QByteArray::number(server->ControlPort()));
        qputenv("QVTR_DAL_HTTP_PORT", QByteArray::number(server->HttpPort()));
        qputenv("VARNELLO_HOME", home.path().toUtf8());
    }
    context = std::make_unique<AppContext>(AppContextSetup{nullptr, BindingPaths{VRL_QVTR_DAL_PATH, {}}});
}

DacViewRig::~DacViewRig() {
    window.reset();
    if (context) {
        if (context->dacModel.injectionRunning) context->genericComm.stopSignalInjection();
        context->genericComm.cleanupResources();
    }
    context.reset();
    if (server) server->Stop();
}

bool DacViewRig::selectPart(const QString& part) {
    GenericComm& comm = context->genericComm;
    if (!comm.selectPartNumber(part)) {
        error = "part not selected";
        return false;
    }
    DeviceInfo& info = context->device.info;
    info.partNumber = part;
    info.channelCount = comm.getNoCh().value_or(0);
    info.resolution = comm.getResolution().value_or(16);
    info.twosComplement = comm.getComplementof2().value_or(true);
    info.family.deviceType = comm.getDeviceType();
    context->dacModel.updateDACModelFromDevice(info.channelCount);
    return true;
}

bool DacViewRig::connectBoard(int id, const QString& part) {
    GenericComm& comm = context->genericComm;
    if (!comm.initializeConnectionToHost(QStringLiteral("127.0.0.1"))) {
        error = "host connect refused";
        return false;
    }
    comm.disconnectDevice();
    if (!selectPart(part)) return false;
    if (!comm.initializeConnectionToMCU(id) || !comm.setOpMode(OperationMode::dop_gen_spi)) {
        error = "board connect refused";
        return false;
    }
    context->device.info.family.opMode = OperationMode::dop_gen_spi;
    return true;
}

DACDigipotView* DacViewRig::showPanel(int width, int height) {
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    view = new DACDigipotView(
        DacScreenContext{context->dacModel, context->device, context->genericComm, context->homePageController,
                         context->appColors, context->formulas, [this] { return exchange; }},
        window.get());
    layout->addWidget(view);
    window->resize(width, height);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) error = "window not shown";
    return view;
}

bool DacViewRig::waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

QString DacViewRig::lastNotice() const {
    const NoticeBar* bar = window ? window->findChild<NoticeBar*>(QStringLiteral("noticeBar")) : nullptr;
    return bar ? bar->lastText() : QString();
}

bool DacViewRig::lastNoticeWasError() const {
    const NoticeBar* bar = window ? window->findChild<NoticeBar*>(QStringLiteral("noticeBar")) : nullptr;
    return bar && bar->lastWasError();
}

}  // namespace vrlgui::test
