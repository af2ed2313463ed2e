/*
 * Sets up the DAC panel for tests: it optionally starts a simulator serving the given boards, then
 * builds an AppContext on the library at VRL_QVTR_DAL_PATH. Later calls connect a board, select
 * its part, show the panel in its own window and read back what the simulated DAC played. Steps
 * report failure through the error text instead of throwing, so callers check ok() or a step's
 * result. The simulator is started before the context and torn down after it, and the window goes
 * first.
 */
#include "tests/gui/dacview/dac_view_rig.h"

#include <QTest>
#include <QVBoxLayout>

#include "gui/screens/controls/notice_bar.h"
#include "sim/board.h"
#include "sim/sim_server.h"
#include "sim/spi_dac.h"

namespace vrlgui::test {

// Each board spec becomes a "--board <spec>" argument pair. If the simulator fails, the
// constructor returns early and context stays empty.
DacViewRig::DacViewRig(const std::vector<std::string>& simBoards) {
    if (!simBoards.empty()) {
        std::vector<std::string> args;
        for (const std::string& board : simBoards) {
            args.push_back("--board");
            args.push_back(board);
        }
        sim = std::make_unique<SimRig>(args);
        if (!sim->ok()) {
            error = sim->error();
            return;
        }
    }
    // The context, and with it the library, is created only after the simulator is up.
    context = std::make_unique<AppContext>(AppContextSetup{nullptr, BindingPaths{VRL_QVTR_DAL_PATH, {}}});
}

// The window goes first because the view in it uses the context. A running injection is stopped
// and resources released while the library is still loaded, and the simulator outlives the context
// so those last calls still find a service.
DacViewRig::~DacViewRig() {
    window.reset();
    if (context) {
        if (context->dacModel.injectionRunning) context->genericComm.stopSignalInjection();
        context->genericComm.cleanupResources();
    }
    context.reset();
    sim.reset();
}

// Fills the device info from the library. When the library returns nothing, it falls back to 0
// channels, 16-bit resolution and two's complement. The DAC model's channels are then rebuilt from
// that count.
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
    // Drops any board left from an earlier connection before the part is selected again.
    comm.disconnectDevice();
    if (!selectPart(part)) return false;
    // If the board does not connect, setOpMode is never tried; both failures report the same
    // error.
    if (!comm.initializeConnectionToMCU(id) || !comm.setOpMode(OperationMode::dop_gen_spi)) {
        error = "board connect refused";
        return false;
    }
    // The device info takes on the generic-SPI mode only after the library has accepted it.
    context->device.info.family.opMode = OperationMode::dop_gen_spi;
    return true;
}

DACDigipotView* DacViewRig::showPanel(int width, int height) {
    // Replaces any earlier window. The view is parented to the window and goes with it, and the
    // lambda reads exchange each time it is called, so tests can flip it later.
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
    // The view is returned even when the window never became exposed; only error records that.
    if (!QTest::qWaitForWindowExposed(window.get())) error = "window not shown";
    return view;
}

namespace {

// The board's DAC under the board's lock, caught up to now; nothing without one.
void inspectDac(SimRig* sim, int boardId, const std::function<void(qvtr::sim::SpiDac&)>& inspect) {
    // Does nothing when there is no simulator or no board with that id. SPI devices that are not
    // DACs are skipped by the cast.
    qvtr::sim::Board* board = sim ? sim->server().Service().FindBoard(boardId) : nullptr;
    if (board == nullptr) return;
    board->InspectSpi([&](qvtr::sim::GenericSpiHandler& spi) {
        if (auto* dac = dynamic_cast<qvtr::sim::SpiDac*>(&spi.Device())) inspect(*dac);
    });
}

}  // namespace

// Copies the board's record into PlayedCode values in the board's order, widening the time to long
// long.
std::vector<PlayedCode> DacViewRig::played(int boardId) {
    std::vector<PlayedCode> codes;
    inspectDac(sim.get(), boardId, [&](qvtr::sim::SpiDac& dac) {
        for (const qvtr::sim::DacUpdate& update : dac.Played())
            codes.push_back({static_cast<int>(update.channel), static_cast<int>(update.code),
                             static_cast<long long>(update.timeUs)});
    });
    return codes;
}

void DacViewRig::clearPlayed(int boardId) {
    inspectDac(sim.get(), boardId, [](qvtr::sim::SpiDac& dac) { dac.ClearPlayed(); });
}

QString DacViewRig::lastNotice() const {
    // The bar is found by its object name in the current window. With no window or no bar, the
    // result is an empty text, or false below.
    const NoticeBar* bar = window ? window->findChild<NoticeBar*>(QStringLiteral("noticeBar")) : nullptr;
    return bar ? bar->lastText() : QString();
}

bool DacViewRig::lastNoticeWasError() const {
    const NoticeBar* bar = window ? window->findChild<NoticeBar*>(QStringLiteral("noticeBar")) : nullptr;
    return bar && bar->lastWasError();
}

}  // namespace vrlgui::test
