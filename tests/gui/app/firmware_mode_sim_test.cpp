// The program's context against the simulator run as its own program, killed as a crash would end
// it: in firmware-update mode, where no board's settings poll runs, the lost service is followed
// within a few polls as in the normal mode, and a board scan that finds no service says so.
#include <QtTest>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <memory>

#include "gui/backend/app/app_context.h"
#include "tests/support/environment_scope.h"
#include "tests/support/sim_process.h"

using namespace vrlgui;

namespace {

const QString kHost = QStringLiteral("127.0.0.2");  // not the local host: no start script
const QString kSarSerial = QStringLiteral("SNSAR1");
// The service's loss is to show within a few seconds, as in the normal mode; the library notices
// a dead HTTP link at its next keep-alive, and the host's poll within half a second after.
constexpr int kLossShownWithinMs = 5000;

}  // namespace

class FirmwareModeSimTest : public QObject {
    Q_OBJECT

    QTemporaryDir home_;  // holds no start script
    qvtr::test::SimProcess sim_;
    qvtr::test::EnvironmentScope environment_;
    std::unique_ptr<AppContext> context_;
    int losses_ = 0;

    ConnectionController& connection() { return context_->connectionController; }
    ConnectionModel& model() { return context_->connectionModel; }

    void connectHost() {
        if (!sim_.Started()) QVERIFY2(sim_.Restart(), sim_.Error().c_str());
        QVERIFY(connection().onConnectHost(kHost));
        QVERIFY(model().hostConnected);
        QVERIFY(connection().deviceIdBySerial.contains(kSarSerial));
    }

    // The state of a program without the service.
    void expectDisconnected() {
        QVERIFY(!model().hostConnected);
        QVERIFY(!model().mcuConnected);
        QVERIFY(!connection().fwMode);
        QCOMPARE(connection().deviceList, QStringList{QStringLiteral("Offline")});
        QCOMPARE(connection().selectedDevice, QStringLiteral("Offline"));
        QVERIFY(connection().deviceIdBySerial.isEmpty());
        QCOMPARE(model().hostPollTimerId, -1);
    }

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        QVERIFY2(sim_.Start({"--address", kHost.toStdString(), "--verbose", "0", "--fast", "--board",
                             "id=1,part=TQS7430D-10,serial=SNSAR1,fw=25.05.001"}),
                 sim_.Error().c_str());
        // Read by the library when it is loaded, by the context below.
        environment_.Set("QVTR_DAL_CONTROL_PORT", std::to_string(sim_.ControlPort()));
        environment_.Set("QVTR_DAL_HTTP_PORT", std::to_string(sim_.HttpPort()));
        environment_.Set("VARNELLO_HOME", home_.path().toStdString());
        context_ = std::make_unique<AppContext>(AppContextSetup{.paths = BindingPaths{VRL_QVTR_DAL_PATH, {}}});
        QVERIFY(context_->checkApiVersion());
        connection().connectionLostListener = [this] { ++losses_; };
    }

    void cleanupTestCase() {
        // The simulator would wait for the library's links to close before it quits.
        if (context_ && model().hostConnected) connection().onConnectHost(kHost);
        if (context_) context_->appState.handleExit();
        context_.reset();
        sim_.Kill();
    }

    void init() { losses_ = 0; }

    // A board was connected before the mode was switched, as a user does; its settings poll
    // does not run in firmware-update mode.
    void killedServiceInFirmwareModeIsFollowed() {
        connectHost();
        QVERIFY(connection().onConnectMCU(connection().deviceIdBySerial.value(kSarSerial)));
        connection().setFirmwareMode(true);
        QVERIFY(connection().fwMode);
        QVERIFY(model().hostConnected);
        QVERIFY(model().hostPollTimerId != -1);
        sim_.Kill();
        QElapsedTimer waited;
        waited.start();
        QTRY_VERIFY_WITH_TIMEOUT(losses_ > 0, 3 * kLossShownWithinMs);
        QVERIFY2(waited.elapsed() < kLossShownWithinMs, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(losses_, 1);
        expectDisconnected();
        // Nothing more is said of a loss already followed.
        QTest::qWait(3 * kSettingsPollMs);
        QCOMPARE(losses_, 1);
    }

    // "Refresh device list" in firmware-update mode once the service is gone: the scan says so,
    // before the host's poll has had a turn.
    void scanWithoutTheServiceSaysSo() {
        connectHost();
        connection().setFirmwareMode(true);
        sim_.Kill();
        connection().refreshDevices();
        QCOMPARE(losses_, 1);
        expectDisconnected();
    }

    // Back in the normal mode with no board chosen, the host's poll goes on watching the service.
    void leavingFirmwareModeKeepsWatchingTheHost() {
        connectHost();
        connection().setFirmwareMode(true);
        QVERIFY(model().hostPollTimerId != -1);
        connection().setFirmwareMode(false);
        QVERIFY(!connection().fwMode);
        QVERIFY(model().hostPollTimerId != -1);
        QVERIFY(model().hostConnected);
        QVERIFY(connection().deviceIdBySerial.contains(kSarSerial));
        QCOMPARE(losses_, 0);
    }
};

QTEST_GUILESS_MAIN(FirmwareModeSimTest)
#include "firmware_mode_sim_test.moc"
