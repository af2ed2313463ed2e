// The context against a library: the start-up version gate on a stand-in that answers other API
// versions, the refresh tick on the real library's timer, the fallback when the library has no
// timer, and the exit clean-up.
#include <QtTest>

#include <memory>

#include "gui/backend/app/app_context.h"
#include "gui/backend/app/licence_entries.h"
#include "platform/shared_library.h"
#include "tests/gui/app/fake_clock.h"
#include "tests/gui/standin/stand_in_control.h"

using namespace vrlgui;
using vrlgui::test::FakeClock;

class AppContextTest : public QObject {
    Q_OBJECT

    std::unique_ptr<vrl::platform::SharedLibrary> standIn_;  // keeps the stand-in and its script loaded
    StandInResetFn reset_ = nullptr;
    StandInSetFn set_ = nullptr;
    StandInCallsFn calls_ = nullptr;
    StandInNumberFn number_ = nullptr;
    StandInOnSampleRateFn onSampleRate_ = nullptr;

    static AppContextSetup standInSetup(const MonotonicClock* clock = nullptr) {
        return AppContextSetup{.clock = clock, .paths = BindingPaths{VRL_GUI_STAND_IN_DAL_PATH, {}}};
    }

private slots:
    void initTestCase() {
        std::string error;
        standIn_ = vrl::platform::SharedLibrary::Open(VRL_GUI_STAND_IN_DAL_PATH, &error);
        QVERIFY2(standIn_ != nullptr, error.c_str());
        reset_ = standIn_->Bind<StandInResetFn>("StandIn_Reset");
        set_ = standIn_->Bind<StandInSetFn>("StandIn_Set");
        calls_ = standIn_->Bind<StandInCallsFn>("StandIn_Calls");
        number_ = standIn_->Bind<StandInNumberFn>("StandIn_Number");
        onSampleRate_ = standIn_->Bind<StandInOnSampleRateFn>("StandIn_OnSampleRate");
        QVERIFY(reset_ && set_ && calls_ && number_ && onSampleRate_);
    }

    void init() { reset_(); }

    void versionGate_data() {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("patch");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("passes");
        QTest::newRow("1.4.9") << 1 << 4 << 9 << false << true;
        QTest::newRow("1.5.0") << 1 << 5 << 0 << false << false;
        QTest::newRow("2.4.0") << 2 << 4 << 0 << false << false;
        QTest::newRow("query refused") << 1 << 4 << 0 << true << false;
    }

    void versionGate() {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, patch);
        QFETCH(bool, refused);
        QFETCH(bool, passes);
        set_("api_major", major);
        set_("api_minor", minor);
        set_("api_patch", patch);
        set_("api_fails", refused ? 1 : 0);
        {
            AppContext context(standInSetup());
            QCOMPARE(context.checkApiVersion(), passes);
            QCOMPARE(context.errors.hasMessage, !passes);
            QCOMPARE(context.errors.message,
                     passes ? QString()
                            : QStringLiteral("Critical error: API mismatch between backend and GUI! Please update "
                                             "backend/GUI!\n"));
            // The window opens all the same: its tick runs and the exit cleans up.
            context.appState.start();
            QVERIFY(context.appState.usesLibraryTimer() || context.appState.usesFallbackTimer());
            QVERIFY(context.appState.handleExit());
            QVERIFY(context.genericComm.dllComm.isCleanedUp());
        }
        if (!passes) QCOMPARE(calls_("*other*"), 0);  // of another version only the version and module are asked
        QCOMPARE(calls_("QVTR_DAL_Cleanup"), passes ? 1 : 0);
        QCOMPARE(calls_("QVTR_DAL_GetAPIDevelVersion"), 0);
    }

    void libraryWithoutTimerFallsBackToTheQTimer() {
        FakeClock clock;
        AppContext context(standInSetup(&clock));
        QVERIFY(context.checkApiVersion());
        context.appState.start();
        QVERIFY(!context.appState.usesLibraryTimer());
        QVERIFY(context.appState.usesFallbackTimer());
        int repaints = 0;
        connect(&context.homePageController, &HomePageController::refreshed, this, [&] { ++repaints; });
        context.refreshStateController.onRefreshMainPanel();
        context.homePageController.dotheActualRefresh();  // the first use of the mark
        QCOMPARE(repaints, 0);
        clock.advance(100);
        QTRY_COMPARE(repaints, 1);
        QCOMPARE(context.homePageController.shownMainPanelCounter, 1);
    }

    void missingLibraryOpensWithTheMismatchAndTheFallbackTick() {
        AppContext context(AppContextSetup{.paths = BindingPaths{"/nonexistent/libqvtr_dal.so", {}}});
        QVERIFY(!context.checkApiVersion());
        QVERIFY(context.errors.message.contains(QStringLiteral("Critical error: API mismatch")));
        context.appState.start();
        QVERIFY(context.appState.usesFallbackTimer());
        QVERIFY(context.appState.handleExit());
        QVERIFY(!context.appState.handleExit());
    }

    void realLibraryTimerDrivesTheRepaint() {
        AppContext context(AppContextSetup{.paths = BindingPaths{VRL_QVTR_DAL_PATH, {}}});
        QVERIFY(context.checkApiVersion());
        QVERIFY(!context.errors.hasMessage);
        context.appState.start();
        QVERIFY(context.appState.usesLibraryTimer());
        QVERIFY(!context.appState.usesFallbackTimer());
        int repaints = 0;
        connect(&context.homePageController, &HomePageController::refreshed, this, [&] { ++repaints; });
        context.homePageController.refreshPlot();
        QTRY_COMPARE_WITH_TIMEOUT(repaints, 1, 10000);
        context.homePageController.refreshPlot();
        QTRY_COMPARE_WITH_TIMEOUT(repaints, 2, 10000);
        QVERIFY(context.appState.handleExit());
        QVERIFY(context.genericComm.dllComm.isCleanedUp());
        context.homePageController.refreshPlot();
        QTest::qWait(300);  // the library's timer is gone with its clean-up
        QCOMPARE(repaints, 2);
    }

    // A board that is connected but does not answer (the library's online flag is down): the
    // stop of a continuous analysis still reaches the library, so its continuous flag falls and
    // the next settings poll does not start the analysis again.
    void stopReachesTheLibraryWhileTheConnectedBoardIsOffline() {
        AppContext context(standInSetup());
        QVERIFY(context.checkApiVersion());
        context.connectionModel.mcuConnected = true;  // the stand-in has no host to connect through
        set_("device_online", 0);
        set_("continuous", 1);  // the library runs a continuous acquisition
        context.analysisController.continuous = true;
        QVERIFY(!context.genericComm.getConnectionStatus());

        context.analysisController.stopAnalysis();
        QCOMPARE(calls_("QVTR_DAL_StopContinuousAcquisition"), 1);
        QCOMPARE(number_("continuous"), 0);
        context.connectionController.refreshSettings();
        QVERIFY(!context.analysisController.continuous);
        QVERIFY(!context.connectionController.isDataExchGoingOn());
    }

    // The library may start the next computation of a continuous analysis as soon as it has
    // finished one, rewriting the results in place; so a poll tick that the UI thread handles
    // before the last completion places no new request until that completion is handled.
    void continuousPollWaitsForTheLastCompletion() {
        auto complete = standIn_->Bind<StandInCompleteFn>("StandIn_CompleteAcquisitions");
        QVERIFY(complete != nullptr);
        AppContext context(standInSetup());
        QVERIFY(context.checkApiVersion());
        AnalysisController& c = context.analysisController;
        c.analysis = Analysis::inl;
        c.continuous = true;  // as the start leaves it; the stand-in has no timer to poll with
        c.timerId = 1;
        const char* chunk = "QVTR_DAL_IDNL_DoChunkContinuousAcqCalculate";

        c.callbackContAcq(c.timerId, 0);
        QCOMPARE(calls_(chunk), 1);
        // The library has finished, but its completion is still queued for this thread.
        complete(0);
        c.callbackContAcq(c.timerId, 0);
        QCOMPARE(calls_(chunk), 1);

        QCoreApplication::processEvents();  // the completion is handled
        QTRY_VERIFY_WITH_TIMEOUT((c.callbackContAcq(c.timerId, 0), calls_(chunk) == 2), 5000);
        c.timerId = -1;
        c.continuous = false;
    }

    // A failure mark lasts until the analysis has a result again: a chunk of a continuous run,
    // or codes imported from a file. A continuous bit-view start that is refused marks nothing,
    // as a refused bit-view shot does not, since no later result would clear it.
    void failureMarksEndWithTheNextResult() {
        auto complete = standIn_->Bind<StandInCompleteFn>("StandIn_CompleteAcquisitions");
        QVERIFY(complete != nullptr);
        AppContext context(standInSetup());
        QVERIFY(context.checkApiVersion());
        AnalysisController& c = context.analysisController;
        const auto failCodesShot = [&] {
            c.analysis = Analysis::codes;
            c.continuous = false;
            QVERIFY(c.startAnalysis());
            complete(-1);
            QTRY_VERIFY(c.resultFailed(Analysis::codes));
        };
        failCodesShot();
        c.continuous = true;  // as the start leaves it; the stand-in has no timer to poll with
        c.timerId = 1;
        c.callbackContAcq(c.timerId, 0);
        complete(0);
        QTRY_VERIFY(!c.resultFailed(Analysis::codes));
        c.timerId = -1;
        c.continuous = false;

        failCodesShot();
        c.takeImportedCodes();
        QVERIFY(!c.resultFailed(Analysis::codes));

        c.analysis = Analysis::byte;
        c.continuous = true;
        QVERIFY(!c.startAnalysis());  // no timer to poll with
        QVERIFY(!c.resultFailed(Analysis::byte));
    }

    // The settings poll asks the library whether the board and the host are still there and
    // goes to the state the library is in, once.
    void settingsPollFollowsALostConnection_data() {
        QTest::addColumn<int>("online");
        QTest::addColumn<int>("host");
        QTest::addColumn<bool>("boardAfter");
        QTest::addColumn<int>("entriesAfter");
        QTest::newRow("board answers") << 1 << 1 << true << 2;
        QTest::newRow("board gone, host kept") << 0 << 1 << false << 2;
        QTest::newRow("board and host gone") << 0 << 0 << false << 1;
    }
    void settingsPollFollowsALostConnection() {
        QFETCH(int, online);
        QFETCH(int, host);
        QFETCH(bool, boardAfter);
        QFETCH(int, entriesAfter);
        AppContext context(standInSetup());
        QVERIFY(context.checkApiVersion());
        ConnectionController& controller = context.connectionController;
        const QString entry = QStringLiteral("Zemkor Tarvik Data Capture Board SN:SN1 ");
        context.connectionModel.hostConnected = true;  // the stand-in has no host to connect through
        context.connectionModel.mcuConnected = true;
        controller.deviceList = QStringList{QStringLiteral("Offline"), entry};
        controller.deviceIdBySerial.insert(QStringLiteral("SN1"), 1);
        controller.selectedDevice = entry;
        int lost = 0;
        controller.connectionLostListener = [&] { ++lost; };
        set_("device_online", online);
        set_("host_connected", host);

        controller.refreshSettings();
        controller.refreshSettings();  // a poll queued before the first one stopped the timer
        QCOMPARE(context.connectionModel.mcuConnected, boardAfter);
        QCOMPARE(context.connectionModel.hostConnected, host != 0);
        QCOMPARE(lost, boardAfter ? 0 : 1);
        QCOMPARE(controller.deviceList.size(), entriesAfter);
        QCOMPARE(controller.deviceIdBySerial.size(), entriesAfter - 1);
        QCOMPARE(controller.selectedDevice, boardAfter ? entry : QStringLiteral("Offline"));
    }

    // A generic-SPI stop tells the start of its release at once and its end once its clean-up
    // ran on the board. A board lost meanwhile never runs it: the settings poll that finds the
    // board gone ends the run, its release and an injection in the program, and a release
    // begun after that (the library stopping what the lost board ran) is no busy state either.
    void lostBoardEndsWhatRanOnIt() {
        AppContext context(standInSetup());
        QVERIFY(context.checkApiVersion());
        context.connectionModel.hostConnected = true;  // the stand-in has no host to connect through
        context.connectionModel.mcuConnected = true;
        AnalysisController& analysis = context.analysisController;
        analysis.continuous = true;
        analysis.callbackCleanup(0, 1);
        QVERIFY(analysis.acquisitionBusy);
        context.dacModel.injectionRunning = true;
        set_("device_online", 0);

        context.connectionController.refreshSettings();
        QVERIFY(!context.connectionModel.mcuConnected);
        QVERIFY(!analysis.continuous);
        QVERIFY(!analysis.acquisitionBusy);
        QVERIFY(!context.dacModel.injectionRunning);
        QVERIFY(!context.connectionController.isDataExchGoingOn());
        analysis.callbackCleanup(0, 1);
        QVERIFY(!context.connectionController.isDataExchGoingOn());
    }

    // With the host and no board, the host's poll scans the boards: a scan that met no service
    // shows the loss (and makes the library forget the host), one that a service answered
    // wrongly does not; with a board its settings poll watches the host and the scan is left out.
    void hostPollWithNoBoardFollowsAMissingService_data() {
        QTest::addColumn<bool>("board");
        QTest::addColumn<int>("scan");
        QTest::addColumn<bool>("lost");
        QTest::newRow("listed") << false << 0 << false;
        QTest::newRow("control port refused") << false << int(QVTR_API_ERR_CONTROL_CONNECT) << true;
        QTest::newRow("connection reset") << false << int(QVTR_API_ERR_CONNECTION_ABORTED) << true;
        QTest::newRow("reply cut") << false << int(QVTR_API_ERR_CONNECTION_SHUTDOWN) << true;
        QTest::newRow("no reply") << false << int(QVTR_API_ERR_RX_TIMEOUT) << true;
        QTest::newRow("request denied") << false << int(QVTR_API_ERR_REQUEST_DENIED) << false;
        QTest::newRow("not a board list") << false << int(QVTR_API_ERR_OUT_OF_SYNC) << false;
        QTest::newRow("board connected") << true << int(QVTR_API_ERR_CONTROL_CONNECT) << false;
    }
    void hostPollWithNoBoardFollowsAMissingService() {
        QFETCH(bool, board);
        QFETCH(int, scan);
        QFETCH(bool, lost);
        AppContext context(standInSetup());
        QVERIFY(context.checkApiVersion());
        ConnectionController& controller = context.connectionController;
        context.connectionModel.hostConnected = true;  // the stand-in has no host to connect through
        context.connectionModel.mcuConnected = board;
        int losses = 0;
        controller.connectionLostListener = [&] { ++losses; };
        set_("scan_status", scan);

        controller.pollHost();
        QCOMPARE(calls_("QVTR_DAL_FindAttachedDevices"), board ? 0 : 1);
        QCOMPARE(losses, lost ? 1 : 0);
        QCOMPARE(context.connectionModel.hostConnected, !lost);
        QCOMPARE(calls_("QVTR_DAL_HostDisconnect"), lost ? 1 : 0);
        if (lost) QCOMPARE(controller.deviceList, QStringList{QStringLiteral("Offline")});
    }

    // While the library changes the rate of a SAR part, the context's connection controller
    // counts a data exchange as going on; afterwards it does not.
    void sarRateChangeRaisesConfigChangeRunning() {
        AppContext context(standInSetup());
        QVERIFY(context.checkApiVersion());
        context.connectionModel.mcuConnected = true;
        context.device.info.family.deviceType = DeviceType::mdt_SAR_ADC;
        struct Seen {
            AppContext* context;
            int calls = 0;
            bool flag = false;
            bool exchange = false;
        } seen{&context};
        onSampleRate_(
            [](void* user) {
                auto* s = static_cast<Seen*>(user);
                ++s->calls;
                s->flag = s->context->connectionController.configChangeRunning;
                s->exchange = s->context->connectionController.isDataExchGoingOn();
            },
            &seen);

        QVERIFY(context.settingsController.setSampleRate(250));
        onSampleRate_(nullptr, nullptr);
        QCOMPARE(seen.calls, 1);
        QVERIFY(seen.flag);
        QVERIFY(seen.exchange);
        QVERIFY(!context.connectionController.configChangeRunning);
        QVERIFY(!context.connectionController.isDataExchGoingOn());
    }

    // A board whose mode still cannot be read after the wait: the program shows the first family
    // without a mode, sends the board no mode of that family, and sends the one the user picks.
    void boardWhoseModeCannotBeReadKeepsItUntilTheUserPicksOne() {
        set_("known_families", 1);  // the first, "Known", defaults to the firmware mode
        set_("op_mode", 0);
        set_("device_online", 1);
        AppContext context(standInSetup());
        QVERIFY(context.checkApiVersion());
        context.connectionModel.hostConnected = true;  // the stand-in has no host to connect through
        QVERIFY(context.connectionController.onConnectMCU(1));
        QVERIFY(context.connectionModel.mcuConnected);
        QCOMPARE(context.settingsModel.familyName, QStringLiteral("Known"));
        QCOMPARE(context.device.info.family.name, QStringLiteral("Known"));
        QCOMPARE(context.device.info.family.opMode, OperationMode::dop_unknown);
        QCOMPARE(calls_("QVTR_DAL_SetDeviceOpMode"), 0);
        context.connectionController.refreshSettings();
        QCOMPARE(calls_("QVTR_DAL_SetDeviceOpMode"), 0);

        QVERIFY(context.connectionModel.setOpMode(OperationMode::dop_gen_spi));
        QCOMPARE(calls_("QVTR_DAL_SetDeviceOpMode"), 1);
        QCOMPARE(number_("set_op_mode"), static_cast<int>(OperationMode::dop_gen_spi));
        context.connectionController.refreshSettings();
        QCOMPARE(context.device.info.family.opMode, OperationMode::dop_gen_spi);
        QVERIFY(context.appState.handleExit());
    }

    void contextHoldsOneOfEachWithItsDefaults() {
        AppContext context(standInSetup());
        QCOMPARE(context.version.getVersionString(), QStringLiteral("Version:1.0.0"));
        QVERIFY(context.licences.entries().isEmpty());
        initMyLibrary(context.licences);
        QCOMPARE(context.licences.entries().size(), 8);
        QCOMPARE(context.homePageController.backgroundColor, context.appColors.surfaceColor);
        QVERIFY(context.refreshStateController.onRefreshPlot.isSet());
        QVERIFY(!context.chartController.maxY[0]);
    }
};

QTEST_GUILESS_MAIN(AppContextTest)
#include "app_context_test.moc"
