// The placeholder main window: its title, its empty panel, and its close event as the one exit.
#include <QtTest>

#include <QApplication>
#include <QCloseEvent>

#include "gui/backend/app/app_context.h"
#include "gui/screens/mainwindow/main_window.h"
#include "tests/gui/app/fake_clock.h"

using namespace vrlgui;

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void titleAndEmptyPanel() {
        vrlgui::test::FakeClock clock;
        RefreshStateController state;
        HomePageController home(state, clock);
        MyAppState app(home, AppLibraryHooks{});
        MainWindow window(app, Version());
        // The window is given a default-constructed Version, and the title is compared to a
        // literal, so this pins the title MainWindow builds from that default.
        QCOMPARE(window.windowTitle(), QStringLiteral("Varnello GUI Version:1.0.0"));
        QVERIFY(window.mainPanel() != nullptr);
        QCOMPARE(window.centralWidget(), window.mainPanel());
        QVERIFY(window.mainPanel()->children().isEmpty());
    }

    void closingTheWindowCleansUpOnce() {
        vrlgui::test::FakeClock clock;
        RefreshStateController state;
        HomePageController home(state, clock);
        int cleanups = 0;
        // The second callable in the hooks counts clean-ups, so the test can check it runs exactly
        // once across every exit path below.
        MyAppState app(home, AppLibraryHooks{nullptr, [&] { ++cleanups; }});
        app.start();
        MainWindow window(app, Version());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.close());
        QCOMPARE(cleanups, 1);
        // Closing the window must also leave no fallback timer in use.
        QVERIFY(!app.usesFallbackTimer());
        // Showing the window again lets a second close request reach it, and the count below must
        // still be one.
        window.show();
        QVERIFY(window.close());  // a second close request finds it done
        app.handleExit();         // and so does the aboutToQuit fallback
        QCOMPARE(cleanups, 1);
    }

    void closingTheWindowCleansUpTheRealLibrary() {
        // Only the real library's path is given. The version check must pass before start, and
        // start must pick the library's timer.
        AppContext context(AppContextSetup{.paths = BindingPaths{VRL_QVTR_DAL_PATH, {}}});
        QVERIFY(context.checkApiVersion());
        context.appState.start();
        QVERIFY(context.appState.usesLibraryTimer());
        MainWindow window(context.appState, context.version);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.close());
        // The one close drives the whole exit: the app state records it, and the library's comm
        // layer reports its clean-up done.
        QVERIFY(context.appState.hasExited());
        QVERIFY(context.genericComm.dllComm.isCleanedUp());
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
