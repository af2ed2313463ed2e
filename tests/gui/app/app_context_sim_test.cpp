// The program's context against the simulator: the connection flow reaches the analysis
// controller and the results through the context's own peers, as the program runs them.
#include <QtTest>

#include <memory>

#include "gui/backend/app/app_context.h"
#include "tests/gui/support/sim_rig.h"

using namespace vrlgui;
using vrlgui::test::SimRig;

namespace {

const QString kHost = QStringLiteral("127.0.0.2");  // not the local host: no start script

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

private slots:
    void initTestCase() {
        sim_ = std::make_unique<SimRig>(std::vector<std::string>{"--address", kHost.toStdString(), "--verbose", "0",
                                                                 "--fast", "--board",
                                                                 "id=1,part=TQS7430D-10,serial=SNSAR1,fw=25.05.001"});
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
};

QTEST_GUILESS_MAIN(AppContextSimTest)
#include "app_context_sim_test.moc"
