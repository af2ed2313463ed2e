// The application's own state without a library: version and titles, licence entries, the
// repaint throttle and the refresh tick on an injected clock, the once-only exit, the API version
// gate on given answers, chart zoom windows and colours.
#include <QtTest>

#include <vector>

#include "gui/backend/app/api_version_gate.h"
#include "gui/backend/app/app_colors.h"
#include "gui/backend/app/app_titles.h"
#include "gui/backend/app/chart_controller.h"
#include "gui/backend/app/chart_model.h"
#include "gui/backend/app/home_page_controller.h"
#include "gui/backend/app/licence_entries.h"
#include "gui/backend/app/my_app_state.h"
#include "gui/backend/app/refresh_state_controller.h"
#include "gui/backend/app/version.h"
#include "tests/gui/app/fake_clock.h"

using namespace vrlgui;
using vrlgui::test::FakeClock;

namespace {

// The library timer as the binding offers it: accepted with an id, or refused with -1.
struct FakeLibrary {
    // The timer id the fake hands back; any value of zero or more counts as an accepted timer, and
    // -1 makes the hook refuse it. The tests pass this same id to tick.
    int timerAnswer = 10007;
    // Each period the application asks for, one entry per request, so the tests can check how many
    // timers were started and at what interval.
    std::vector<int> periods;
    // The listener is kept only when the timer is accepted. After a refusal it stays as
    // default-constructed.
    NativeListener tick;
    // Counts calls of the second hook, so the tests can check that clean-up runs once per
    // application state.
    int cleanups = 0;

    // Both lambdas capture this, so the FakeLibrary must outlive any MyAppState built from these
    // hooks. Every test declares the library before the state.
    AppLibraryHooks hooks() {
        return AppLibraryHooks{
            [this](NativeListener listener, int periodMs) {
                periods.push_back(periodMs);
                if (timerAnswer >= 0) tick = std::move(listener);
                return timerAnswer;
            },
            [this] { ++cleanups; },
        };
    }
};

// The event loop ends as the application's does, with aboutToQuit.
void runAndQuit() {
    // A zero-delay single shot queues the quit, so exec returns after one pass of the loop. Before
    // exec returns it emits aboutToQuit, which reaches any handleExit connected to it.
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
}

}  // namespace

class AppStateTest : public QObject {
    Q_OBJECT

private slots:
    // A default Version is 1.0.0 with API 1.4. Both titles are built from getVersionString, which
    // joins the fields with dots, so 12, 3 and 45 give "12.3.45".
    void versionAndTitles() {
        const Version version;
        QCOMPARE(version.getVersionString(), QStringLiteral("Version:1.0.0"));
        QCOMPARE(windowTitle(version), QStringLiteral("Varnello GUI Version:1.0.0"));
        QCOMPARE(homePageTitle(version), QStringLiteral("Varnello GUI - Version:1.0.0"));
        QCOMPARE(version.apiMajor, 1);
        QCOMPARE(version.apiMinor, 4);
        Version later;
        later.major = 12;
        later.minor = 3;
        later.patch = 45;
        QCOMPARE(later.getVersionString(), QStringLiteral("Version:12.3.45"));
    }

    void licenceEntriesInOrderWithTheToolkits() {
        LicenceRegistry registry;
        initMyLibrary(registry);
        QStringList names;
        for (const LicenceEntry& entry : registry.entries()) {
            names << entry.packageName;
            // Every entry needs a non-empty first paragraph. The package name is the failure
            // message, so a failure shows which entry broke the rule.
            QVERIFY2(!entry.paragraphs.isEmpty() && !entry.paragraphs.first().isEmpty(), qPrintable(entry.packageName));
        }
        // The order is fixed: the product first, then five components, then Qt at index 6 and
        // QCustomPlot at index 7. The index checks below depend on this order.
        QCOMPARE(names, (QStringList{"Varnello", "LibUsbDotNet", "HidSharp", "PocketFFT", "CephesMathLibrary", "NSIS",
                                     "Qt", "QCustomPlot"}));
        const QList<LicenceEntry>& entries = registry.entries();
        // The product's agreement is broken at its line ends; the components give a web address.
        QVERIFY(entries[0].paragraphs.size() > 1);
        // Indices 1 to 5 are LibUsbDotNet through NSIS. Each is a single paragraph holding an
        // https address.
        for (int i = 1; i <= 5; ++i) {
            QCOMPARE(entries[i].paragraphs.size(), 1);
            QVERIFY2(entries[i].paragraphs.first().startsWith(QStringLiteral("https://")),
                     qPrintable(entries[i].packageName));
        }
        // The Qt entry names the Qt version the test runs against, taken from qVersion at run
        // time.
        QVERIFY(entries[6].paragraphs.first().contains(QString::fromLatin1(qVersion())));
        QVERIFY(entries[6].paragraphs.join('\n').contains(QStringLiteral("GNU Lesser General Public License")));
        QVERIFY(entries[7].paragraphs.join('\n').contains(QStringLiteral("GNU General Public License")));
    }

    void licenceTextIsBrokenAtLineEnds() {
        LicenceRegistry registry;
        // The text is split on every '\n' and empty lines are kept, so "one\ntwo\n\nfour" gives
        // four paragraphs, the third of them "".
        registry.add(QStringLiteral("p"), QStringLiteral("one\ntwo\n\nfour"));
        QCOMPARE(registry.entries().first().paragraphs, (QStringList{"one", "two", "", "four"}));
    }

    // The rows show that the gate passes only for an accepted answer with the same major and the
    // same minor. Both 1.5.0 and 1.3.9 fail, so the minor must be equal, not merely higher. The
    // patch may be any value.
    void versionGate_data() {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("patch");
        QTest::addColumn<bool>("passes");
        QTest::newRow("1.4.9") << true << 1 << 4 << 9 << true;
        QTest::newRow("1.4.0") << true << 1 << 4 << 0 << true;
        QTest::newRow("1.5.0") << true << 1 << 5 << 0 << false;
        QTest::newRow("2.4.0") << true << 2 << 4 << 0 << false;
        QTest::newRow("1.3.9") << true << 1 << 3 << 9 << false;
        // A refused answer fails even when its numbers would match.
        QTest::newRow("refused 1.4.0") << false << 1 << 4 << 0 << false;
    }

    void versionGate() {
        QFETCH(bool, ok);
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, patch);
        QFETCH(bool, passes);
        Errors errors;
        // An earlier message shows that the gate appends to what is already there and never
        // replaces it.
        errors.append(QStringLiteral("earlier\n"));
        QCOMPARE(passApiVersionGate(ApiVersion{ok, major, minor, patch}, Version(), errors), passes);
        // hasMessage stays true on every row: the earlier append set it, and a pass leaves it
        // unchanged.
        QVERIFY(errors.hasMessage);
        const QString mismatch =
            QStringLiteral("Critical error: API mismatch between backend and GUI! Please update backend/GUI!\n");
        // A failure adds the mismatch line after the earlier text.
        QCOMPARE(errors.message, passes ? QStringLiteral("earlier\n") : QStringLiteral("earlier\n") + mismatch);
    }

    void gateAcceptsWithoutTouchingTheErrors() {
        Errors errors;
        // With fresh Errors, a pass leaves both the flag and the message untouched.
        QVERIFY(passApiVersionGate(ApiVersion{true, 1, 4, 9}, Version(), errors));
        QVERIFY(!errors.hasMessage);
        QVERIFY(errors.message.isEmpty());
        QVERIFY(!vrl::client::AsksForDevelVersion(apiVersionRule(Version())));
    }

    // Repaints are at least 100 ms apart on the fake clock. The clock starts at 1000 s, called t
    // here.
    void manyMarksWithinTheIntervalGiveOneRepaint() {
        FakeClock clock;
        RefreshStateController state;
        HomePageController home(state, clock);
        int repaints = 0;
        connect(&home, &HomePageController::refreshed, this, [&] { ++repaints; });

        home.refreshPlot();
        // This tick only starts the 100 ms window at t. The mark waits for the window to end.
        home.dotheActualRefresh();  // the first use of the mark: painted 100 ms later
        QCOMPARE(repaints, 0);
        clock.advance(100);
        // At t+100 the first mark's tick repaints, setting the shown count to 1. The other 19
        // marks, from t+104 to t+176, fall within 100 ms of that repaint, so their ticks do
        // nothing. The loop ends with the clock at t+180.
        for (int i = 0; i < 20; ++i) {
            home.refreshMainPanel();
            home.dotheActualRefresh();
            clock.advance(4);  // 20 marks and ticks within 80 ms
        }
        QCOMPARE(repaints, 1);
        QCOMPARE(home.mainPanelCounter, 20);
        QCOMPARE(home.shownMainPanelCounter, 1);  // counted when it repainted
        QVERIFY(state.changed);                   // the marks after the repaint wait
        QVERIFY(!state.pending);
        // At t+180 only 80 ms have passed since the repaint at t+100. The next tick, at t+200,
        // reaches 100 ms and paints the 20 marks.
        home.dotheActualRefresh();
        QCOMPARE(repaints, 1);  // changes after the repaint wait for its 100 ms
        clock.advance(20);
        home.dotheActualRefresh();
        QCOMPARE(repaints, 2);
        QCOMPARE(home.shownMainPanelCounter, 20);
        clock.advance(500);
        home.dotheActualRefresh();
        QCOMPARE(repaints, 2);  // nothing marked, nothing painted
    }

    // Traced: the repaint comes at t+100 and the mark at t+140. The ticks at t+170 and t+199 do
    // nothing, and t+200 repaints. The interval runs from the last repaint, not from the mark.
    void changeMarkedAfterARepaintWaitsForTheInterval() {
        FakeClock clock;
        RefreshStateController state;
        HomePageController home(state, clock);
        int repaints = 0;
        connect(&home, &HomePageController::refreshed, this, [&] { ++repaints; });
        home.refreshPlot();
        home.dotheActualRefresh();
        QCOMPARE(repaints, 0);  // within 100 ms of the first use
        clock.advance(100);
        home.dotheActualRefresh();
        QCOMPARE(repaints, 1);

        clock.advance(40);
        home.refreshConnection();
        clock.advance(30);  // a tick 70 ms after the repaint
        home.dotheActualRefresh();
        QCOMPARE(repaints, 1);
        clock.advance(29);  // 99 ms
        home.dotheActualRefresh();
        QCOMPARE(repaints, 1);
        clock.advance(1);  // 100 ms
        home.dotheActualRefresh();
        QCOMPARE(repaints, 2);
    }

    void pendingRepaintIsNotIssuedTwice() {
        FakeClock clock;
        RefreshStateController state;
        HomePageController home(state, clock);
        int repaints = 0;
        // The refreshed signal is emitted while pending is still set. A nested tick sees pending
        // and returns, so the repaint is not issued again from inside itself.
        connect(&home, &HomePageController::refreshed, this, [&] {
            ++repaints;
            QVERIFY(state.pending);
            home.dotheActualRefresh();  // a tick inside the repaint does nothing
        });
        home.refreshRegisters();
        home.dotheActualRefresh();
        clock.advance(100);
        home.dotheActualRefresh();
        QCOMPARE(repaints, 1);
        // pending is cleared only after the emission returns.
        QVERIFY(!state.pending);
    }

    void viewStateOperationsMarkChanged() {
        FakeClock clock;
        RefreshStateController state;
        HomePageController home(state, clock);
        QCOMPARE(home.brightness, Brightness::dark);
        QCOMPARE(home.backgroundColor, 0xFF424242u);
        QVERIFY(home.metricsVisible && home.connectionViewVisible);
        QVERIFY(!home.settingsVisible && !home.registerViewVisible && !home.mcuConnected && !home.hostConnected);

        // Every operation marks the state changed, including the toggles, setters and the four
        // refresh requests. They run in this order, which the state checks after the loop rely on.
        const std::function<void()> operations[] = {
            [&] { home.toggleVisibleMetrics(); },
            [&] { home.toggleVisibleSettings(); },
            [&] { home.toggleVisibleRegisterView(); },
            [&] { home.toggleVisibleConnectionView(); },
            [&] { home.closeVisibleRegisterView(); },
            [&] { home.setConnectedMCU(true); },
            [&] { home.setConnectedHost(true); },
            [&] { home.updateColor(0xFFFFFFFF); },
            [&] { home.updateTheme(Brightness::light); },
            [&] { home.refreshMainPanel(); },
            [&] { home.refreshConnection(); },
            [&] { home.refreshPlot(); },
            [&] { home.refreshRegisters(); },
        };
        for (const auto& operation : operations) {
            // Clearing the flag before each operation ensures that changed can only have come from
            // that one call.
            state.markAsUnChanged();
            operation();
            QVERIFY(state.changed);
        }
        // Each toggle ran once: metrics went from on to off and settings from off to on. The
        // register view was toggled and then closed, and the connection view was turned off.
        QVERIFY(!home.metricsVisible && home.settingsVisible && !home.registerViewVisible);
        QVERIFY(!home.connectionViewVisible && home.mcuConnected && home.hostConnected);
        QCOMPARE(home.backgroundColor, 0xFFFFFFFFu);
        QCOMPARE(home.brightness, Brightness::light);
        // Only the single refreshMainPanel above counted, so the shown count becomes 1.
        home.propagateCounters();
        QCOMPARE(home.shownMainPanelCounter, 1);
    }

    // The RefreshStateController forwards requests only while a HomePageController is attached to
    // it. Before one is constructed and after it is destroyed, requests mark nothing.
    void requestsWithoutHomePageControllerAreDropped() {
        FakeClock clock;
        RefreshStateController state;
        state.onRefreshMainPanel();
        state.onRefreshConnection();
        state.onRefreshPlot();
        state.onRefreshRegisters();
        QVERIFY(!state.changed);
        {
            // Constructing the controller attaches it; its destruction at the closing brace
            // detaches it.
            HomePageController home(state, clock);
            state.onRefreshMainPanel();
            QVERIFY(state.changed);
            QCOMPARE(home.mainPanelCounter, 1);
        }
        state.markAsUnChanged();
        state.onRefreshMainPanel();  // the controller is gone: dropped, no dangling call
        state.onRefreshPlot();
        QVERIFY(!state.changed);
    }

    void libraryTimerDrivesTheTick() {
        FakeClock clock;
        RefreshStateController state;
        HomePageController home(state, clock);
        FakeLibrary library;
        MyAppState app(home, library.hooks());
        int repaints = 0;
        connect(&home, &HomePageController::refreshed, this, [&] { ++repaints; });
        app.start();
        // A second start asks for no second timer, so periods holds a single 30.
        app.start();  // one timer only
        QCOMPARE(library.periods, std::vector<int>{30});
        QVERIFY(app.usesLibraryTimer());
        QVERIFY(!app.usesFallbackTimer());

        // The first tick opens the window at t. After the plot mark, ticks come at t+100, 130,
        // 160, 190 and 220; only the first repaints, since nothing is marked after it.
        library.tick(10007, 0);
        clock.advance(100);
        home.refreshPlot();
        for (int i = 0; i < 5; ++i) {
            library.tick(10007, 0);
            clock.advance(30);
        }
        QCOMPARE(repaints, 1);
        // The first handleExit returns true. After it, ticks from the library timer no longer
        // reach the page.
        QVERIFY(app.handleExit());
        home.refreshPlot();
        clock.advance(200);
        library.tick(10007, 0);  // a tick after the clean-up paints nothing
        QCOMPARE(repaints, 1);
    }

    void refusedLibraryTimerFallsBackToA30msTimer() {
        FakeClock clock;
        RefreshStateController state;
        HomePageController home(state, clock);
        FakeLibrary library;
        // Refusing the timer makes the state use its own Qt timer at the same 30 ms interval.
        library.timerAnswer = -1;
        MyAppState app(home, library.hooks());
        int repaints = 0;
        connect(&home, &HomePageController::refreshed, this, [&] { ++repaints; });
        app.start();
        QVERIFY(!app.usesLibraryTimer());
        QVERIFY(app.usesFallbackTimer());
        QCOMPARE(app.fallbackInterval(), 30);
        home.refreshMainPanel();
        home.dotheActualRefresh();  // the first use of the mark
        clock.advance(100);
        // QTRY_COMPARE spins the event loop, letting the fallback timer tick. The fake clock is
        // already 100 ms past the first tick.
        QTRY_COMPARE(repaints, 1);
        app.handleExit();
        // The exit also stops the fallback timer.
        QVERIFY(!app.usesFallbackTimer());
    }

    void noLibraryFallsBackToo() {
        FakeClock clock;
        RefreshStateController state;
        HomePageController home(state, clock);
        // Empty hooks behave like a refused timer: the state falls back to its own timer.
        MyAppState app(home, AppLibraryHooks{});
        app.start();
        QVERIFY(app.usesFallbackTimer());
        QCOMPARE(app.fallbackInterval(), 30);
    }

    void exitCleansUpExactlyOnce() {
        FakeClock clock;
        RefreshStateController state;
        HomePageController home(state, clock);
        FakeLibrary library;
        {
            MyAppState app(home, library.hooks());
            app.start();
            QVERIFY(!app.hasExited());
            QVERIFY(app.handleExit());
            // A second exit returns false and does nothing, so clean-up happens at most once.
            QVERIFY(!app.handleExit());
            QVERIFY(app.hasExited());
            // Once exited, start requests no timer; periods still holds only the first request.
            app.start();  // no timer after the exit
            QCOMPARE(library.periods.size(), size_t(1));
        }
        // Destroying a state that has already exited does not clean up again.
        QCOMPARE(library.cleanups, 1);
        {
            MyAppState neverClosed(home, library.hooks());
            neverClosed.start();
        }
        QCOMPARE(library.cleanups, 2);  // the state that nobody asked cleans up as it goes
    }

    void aboutToQuitIsTheFallback() {
        FakeClock clock;
        RefreshStateController state;
        HomePageController home(state, clock);
        FakeLibrary library;
        MyAppState app(home, library.hooks());
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &app, &MyAppState::handleExit);
        // The explicit exit cleans up first. The later aboutToQuit call returns false and adds
        // nothing, so the count stays at 1.
        QVERIFY(app.handleExit());  // the window's close event
        runAndQuit();
        QCOMPARE(library.cleanups, 1);
        // The handler is disconnected so that the next run reaches only notClosed.
        disconnect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &app, &MyAppState::handleExit);

        MyAppState notClosed(home, library.hooks());
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &notClosed, &MyAppState::handleExit);
        // Here aboutToQuit is the only way out, and it performs the clean-up.
        runAndQuit();
        QCOMPARE(library.cleanups, 2);
        QVERIFY(notClosed.hasExited());
        disconnect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &notClosed, &MyAppState::handleExit);
    }

    void fftZoomResetLeavesOtherKindsAlone() {
        ChartController chart;
        // The arguments are kind, slot, maxY, minY, maxX, minX. Saved values are kept per kind and
        // slot, while the live values are per slot and shared by all kinds, so the FFT call
        // overwrites slot 0.
        QVERIFY(chart.set(chartKindCodes, 0, 10, -10, 100, 0));
        QVERIFY(chart.set(chartKindFft, 0, 0, -120, 500, 1));
        QVERIFY(chart.set(chartKindLinearity, 1, 1.5, -1.5, 4095, 0));
        QCOMPARE(chart.maxY[1], std::optional<double>(1.5));
        QCOMPARE(chart.minX[0], std::optional<double>(1));  // the last set of slot 0

        // Resetting FFT clears its saved values and every live slot, but keeps the saved values of
        // other kinds.
        QVERIFY(chart.resetTabZoom(chartKindFft));
        QVERIFY(!chart.savedMaxY[chartKindFft][0]);
        QVERIFY(!chart.maxY[0] && !chart.maxY[1] && !chart.minX[0]);
        QCOMPARE(chart.savedMaxY[chartKindCodes][0], std::optional<double>(10));
        QCOMPARE(chart.savedMinX[chartKindLinearity][1], std::optional<double>(0));

        // Restoring replaces both live slots with the kind's saved values, empty ones included.
        // Linearity saved nothing for slot 0, so slot 0 stays empty.
        QVERIFY(chart.restoreTabZoom(chartKindLinearity));
        QVERIFY(!chart.maxY[0]);
        QCOMPARE(chart.maxY[1], std::optional<double>(1.5));
        QCOMPARE(chart.maxX[1], std::optional<double>(4095));
        // Codes saved nothing for slot 1, so restoring codes empties the minY[1] that linearity
        // had filled.
        QVERIFY(chart.restoreTabZoom(chartKindCodes));
        QCOMPARE(chart.minY[0], std::optional<double>(-10));
        QVERIFY(!chart.minY[1]);
    }

    void chartKindAndSlotOutOfRangeChangeNothing() {
        ChartController chart;
        // The kind must be in [0, kKinds) and the slot 0 or 1. Rejected calls return false and
        // change neither live nor saved values.
        QVERIFY(!chart.set(ChartController::kKinds, 0, 1, 0, 1, 0));
        QVERIFY(!chart.set(-1, 0, 1, 0, 1, 0));
        QVERIFY(!chart.set(0, 2, 1, 0, 1, 0));
        QVERIFY(!chart.restoreTabZoom(ChartController::kKinds));
        QVERIFY(!chart.resetTabZoom(-1));
        QVERIFY(!chart.maxY[0] && !chart.maxY[1]);
        for (int kind = 0; kind < ChartController::kKinds; ++kind) QVERIFY(!chart.savedMaxY[kind][0]);
    }

    void chartModelSpanReset() {
        ChartModel model;
        QVERIFY(model.horizontalZoom);
        QVERIFY(!model.autoscale && !model.selecting);
        model.selectionX1 = 1;
        model.selectionX2 = 2;
        model.selectionY1 = 3;
        model.selectionY2 = 4;
        model.selecting = true;
        // The reset zeroes the four selection coordinates but leaves the selecting flag as it was.
        model.resetSpanZoomValues();
        QCOMPARE(model.selectionX1 + model.selectionX2 + model.selectionY1 + model.selectionY2, 0.0);
        QVERIFY(model.selecting);
    }

    // Theme 1 is light. The default and any other value, 0 and 7 included, give the dark colours.
    void colourThemes() {
        AppColors colors;
        const uint32_t dark[] = {0xFFFFEB3B, 0xFFFFFFFF, 0xFF9E9E9E, 0xFF424242, 0xFF616161, 0xFF607D8B, 0x42000000};
        const uint32_t light[] = {0xFFFF9800, 0xFF000000, 0xFF3F51B5, 0xFFFFFFFF, 0xFF9E9E9E, 0xFF9E9E9E, 0xFF9E9E9E};
        // The fields are listed in the same order as the dark and light arrays.
        auto fields = [&] {
            return std::vector<uint32_t>{colors.seriesColor, colors.textColor,   colors.panelColor, colors.surfaceColor,
                                         colors.barColor,    colors.accentColor, colors.menuColor};
        };
        QCOMPARE(fields(), std::vector<uint32_t>(std::begin(dark), std::end(dark)));
        colors.setTheme(1);
        QCOMPARE(fields(), std::vector<uint32_t>(std::begin(light), std::end(light)));
        colors.setTheme(7);
        QCOMPARE(fields(), std::vector<uint32_t>(std::begin(dark), std::end(dark)));
        colors.setTheme(1);
        colors.setTheme(0);
        QCOMPARE(fields(), std::vector<uint32_t>(std::begin(dark), std::end(dark)));
    }
};

// QTEST_GUILESS_MAIN provides the QCoreApplication that runAndQuit and the fallback QTimer need.
QTEST_GUILESS_MAIN(AppStateTest)
#include "app_state_test.moc"
