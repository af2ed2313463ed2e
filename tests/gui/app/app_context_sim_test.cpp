// The program's context against the simulator: the connection flow reaches the analysis
// controller and the results through the context's own peers, as the program runs them.
#include <QtTest>

#include <memory>

#include "gui/backend/app/app_context.h"
#include "sim/board.h"
#include "sim/sim_server.h"
#include "sim/sim_service.h"
#include "tests/gui/support/sim_rig.h"
#include "tests/support/log_capture.h"

using namespace vrlgui;
using vrlgui::test::SimRig;

namespace {

const QString kHost = QStringLiteral("127.0.0.2");  // not the local host: no start script
constexpr int kDsBoard = 2;

}  // namespace

class AppContextSimTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SimRig> sim_;
    std::unique_ptr<AppContext> context_;

    bool connectBoard() {
        ConnectionController& connection = context_->connectionController;
        if (!connection.onConnectHost(kHost)) return false;
        const int id = connection.deviceIdBySerial.value(QStringLiteral("SNSAR1"), -1);
        return id >= 0 && connection.onConnectMCU(id);
    }

    // The mode byte the simulated board runs in.
    int boardMode(int id) { return sim_->server().Service().FindBoard(id)->Settings().mode; }

private slots:
    void initTestCase() {
        sim_ = std::make_unique<SimRig>(
            std::vector<std::string>{"--address", kHost.toStdString(), "--verbose", "0", "--fast", "--board",
                                     "id=1,part=TQS7430D-10,serial=SNSAR1,fw=25.05.001", "--board",
                                     "id=2,part=TQD824R,serial=SNDS2,fw=25.05.001,mode=3"});
        QVERIFY2(sim_->ok(), sim_->error().c_str());
        context_ = std::make_unique<AppContext>(AppContextSetup{.paths = BindingPaths{VRL_QVTR_DAL_PATH, {}}});
        QVERIFY(context_->checkApiVersion());
        QVERIFY(connectBoard());
        QVERIFY(context_->connectionModel.mcuConnected);
    }

    void cleanupTestCase() {
        if (context_) context_->appState.handleExit();
        context_.reset();
        sim_.reset();
    }

    // The library ends a continuous analysis on its own: the settings poll tells the analysis
    // controller, which stops its poll timer and posts nothing afterwards.
    void continuousEndedByTheLibraryStopsThePollTimer() {
        AnalysisController& analysis = context_->analysisController;
        analysis.setAnalysis(Analysis::fft);
        analysis.continuous = true;
        QVERIFY(analysis.startAnalysis());
        QVERIFY(analysis.timerId != -1);
        QVERIFY(context_->genericComm.stopContinuousAquisition());
        QTRY_VERIFY_WITH_TIMEOUT(!analysis.continuous, 5000);
        QCOMPARE(analysis.timerId, -1);
        QTRY_COMPARE_WITH_TIMEOUT(context_->genericComm.dllComm.listeners().openRequestCount(), 0, 5000);
        const int sequence = context_->genericComm.dllComm.sequenceNumber();
        QTest::qWait(300);
        QCOMPARE(context_->genericComm.dllComm.sequenceNumber(), sequence);
    }

    // A part of another resolution resizes the INL lists with the rebuilt description; going
    // offline clears the results.
    void partRebuildAndOfflineKeepTheResultsInStep() {
        QCOMPARE(context_->device.info.resolution, 16);
        QCOMPARE(context_->inl.inl.size(), std::size_t{1} << 16);
        context_->inl.maxInl = 1.5;
        QVERIFY(context_->connectionModel.createDeviceAndSettings(QStringLiteral("TQS7410D-10"),
                                                                  context_->device.info.family.opMode));
        QCOMPARE(context_->device.info.resolution, 12);
        QCOMPARE(context_->inl.inl.size(), std::size_t{1} << 12);
        QCOMPARE(context_->inl.maxInl, 0.0);

        context_->analysisController.codes = {1, 2, 3};
        context_->inl.maxInl = 2.5;
        context_->connectionController.disconnectDevice();
        QVERIFY(context_->analysisController.codes.empty());
        QCOMPARE(context_->inl.maxInl, 0.0);
        QCOMPARE(context_->genericComm.getFFT().snr, 0.0);
        QCOMPARE(context_->genericComm.getFFT().spectrumFreq.size(),
                 static_cast<std::size_t>(context_->settingsModel.sampleCount / 2));
    }

    // A delta-sigma board that the last visit left in the temporary mode, as every generic SPI
    // visit does, is the same generic SPI board when the program comes back to it: its family,
    // part and mode, and no firmware mode is sent to it.
    void deltaSigmaBoardVisitedAgainStaysGenericSpi() {
        ConnectionController& connection = context_->connectionController;
        const int sar = connection.deviceIdBySerial.value(QStringLiteral("SNSAR1"), -1);
        QCOMPARE(connection.deviceIdBySerial.value(QStringLiteral("SNDS2"), -1), kDsBoard);
        qvtr::test::LogCapture simulator(qvtr::LOG_INFO);  // the commands the simulated boards took
        connection.disconnectDevice();
        QVERIFY(connection.onConnectMCU(kDsBoard));
        QCOMPARE(context_->device.info.partNumber, QStringLiteral("TQD824R"));
        QVERIFY(connection.onConnectMCU(sar));
        QCOMPARE(boardMode(kDsBoard), 0x61);

        QVERIFY(connection.onConnectMCU(kDsBoard));
        QCOMPARE(context_->settingsModel.familyName, QStringLiteral("TQD82xR"));
        QCOMPARE(context_->device.info.family.name, QStringLiteral("TQD82xR"));
        QCOMPARE(context_->settingsModel.deviceName, QStringLiteral("TQD824R"));
        QCOMPARE(context_->device.info.partNumber, QStringLiteral("TQD824R"));
        QCOMPARE(context_->device.info.family.opMode, OperationMode::dop_gen_spi);
        QCOMPARE(boardMode(kDsBoard), 3);
        const std::string log = simulator.Text();
        QVERIFY(log.find("board 2: binary message") != std::string::npos);
        QVERIFY2(log.find("board 2: binary message (target 0x05") == std::string::npos, log.c_str());
        QVERIFY2(log.find("board 2: binary message (target 0x01") == std::string::npos, log.c_str());
    }
};

QTEST_GUILESS_MAIN(AppContextSimTest)
#include "app_context_sim_test.moc"
