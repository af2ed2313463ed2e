// The zoomable chart's gestures on a 1000 x 563 box: a plot area of 915 x 500 pixels whose full
// ranges map one pixel to one unit, so windows can be read off the pixel positions.
#include <QtTest>

#include <cstdint>
#include <memory>

#include "gui/backend/charts/chart_controller_window_store.h"
#include "gui/backend/charts/memory_chart_window_store.h"
#include "gui/backend/charts/zoom_clamp.h"
#include "gui/backend/charts/zoomable_chart_state.h"

using namespace vrlgui;

namespace {

// Because the full ranges equal the plot area's size, value v sits at pixel left + v across. Going
// down, pixel row p reads 500 - p, so row 100 reads 400.
constexpr double left = PlotGeometry::leftMargin;

// A key press with Control held: the last field carries Control, as controlIsReadFromEachEvent
// shows.
ChartKeyEvent ctrlKey(ChartKey key, bool down = true, bool repeat = false) {
    return ChartKeyEvent{key, down, repeat, true};
}

// Every chart built from one Rig shares its store, selection model and throttle. Charts therefore
// read each other's stored windows and throttle each other's moves, and the clock moves only when
// a test moves it.
struct Rig {
    MemoryChartWindowStore store;
    ChartModel selection;
    PointerMoveThrottle throttle;
    std::int64_t now = 1'000'000;
    int refreshes = 0;

    std::unique_ptr<ZoomableChartState> chart(ZoomableChartConfig config = defaultConfig()) {
        auto logic = std::make_unique<ZoomableChartState>(
            config, store, selection, throttle, [this] { return now; }, [this] { ++refreshes; });
        // Each chart gets its box before any gesture, since gestures need a plot area.
        logic->setBox(1000.0, 563.0);
        return logic;
    }

    // The linearity tab's INL (slot 0) or DNL (slot 1) plot, whose x windows move together.
    static ZoomableChartConfig linkedConfig(int slot) {
        ZoomableChartConfig config = defaultConfig();
        config.zoomKind = 2;
        config.linkedX = true;
        config.zoomSlot = slot;
        return config;
    }

    // Full ranges of 0 to 915 and 0 to 500 match the plot area's pixels one for one.
    static ZoomableChartConfig defaultConfig() {
        ZoomableChartConfig config;
        config.zoomKind = 0;
        config.fullMinX = 0.0;
        config.fullMaxX = 915.0;
        config.fullMinY = 0.0;
        config.fullMaxY = 500.0;
        return config;
    }

    // A press, then one move at the midpoint 200 ms later so the throttle lets it through, then
    // the release. The clock moves on afterwards, so the next gesture starts later.
    void drag(ZoomableChartState& c, double x1, double y1, double x2, double y2) {
        c.pointerDown(x1, y1, PointerButton::primary);
        now += 200;
        c.pointerMove((x1 + x2) / 2, (y1 + y2) / 2);
        c.pointerUp(x2, y2);
        now += 50;
    }
    // A click may wander `slack` pixels between press and release.
    void click(ZoomableChartState& c, double x, double y, PointerButton button = PointerButton::primary,
               double slack = 0.0) {
        c.pointerDown(x, y, button);
        // The release lands slack pixels right and up. Past the click limit, slack becomes the
        // width of a drag.
        c.pointerUp(x + slack, y - slack);
    }
};

}  // namespace

class ZoomableChartStateTest : public QObject {
    Q_OBJECT

private slots:
    // Either direction yields min 100 and max 300, with y left full in horizontal mode. There is
    // one history step, the window is stored as both current and saved, and the selection band is
    // gone after the release.
    void dragZoomsTheSameSpanInEitherDirection() {
        for (const bool rightToLeft : {false, true}) {
            Rig rig;
            auto c = rig.chart();
            if (rightToLeft) {
                rig.drag(*c, left + 300, 100, left + 100, 110);
            } else {
                rig.drag(*c, left + 100, 100, left + 300, 110);
            }
            QCOMPARE(c->window().minX, 100.0);
            QCOMPARE(c->window().maxX, 300.0);
            QCOMPARE(c->window().minY, 0.0);
            QCOMPARE(c->window().maxY, 500.0);
            QCOMPARE(c->xHistoryDepth(), std::size_t{1});
            QCOMPARE(*rig.store.currentWindow(0).minX, 100.0);
            QCOMPARE(*rig.store.savedWindow(0, 0).maxX, 300.0);
            QVERIFY(!rig.selection.selecting);
        }
    }

    // A press at pixel 20, left of the plot, starts the selection at the window minimum 0.
    void dragFromTheLeftMarginStartsAtTheWindowMinimum() {
        Rig rig;
        auto c = rig.chart();
        rig.drag(*c, 20, 100, left + 400, 100);
        QCOMPARE(c->window().minX, 0.0);
        QCOMPARE(c->window().maxX, 400.0);
    }

    // In vertical mode, a drag from row 100 to row 300 reads 400 down to 200, giving y 200 to 400
    // while x stays full.
    void verticalDragInVerticalModeZooms() {
        Rig rig;
        rig.selection.horizontalZoom = false;
        auto c = rig.chart();
        // The same x at press and release: still a drag, not a click.
        rig.drag(*c, left + 200, 100, left + 200, 300);
        QCOMPARE(c->window().minY, 200.0);
        QCOMPARE(c->window().maxY, 400.0);
        QCOMPARE(c->window().minX, 0.0);
        QCOMPARE(c->window().maxX, 915.0);
        QCOMPARE(c->yHistoryDepth(), std::size_t{1});
    }

    // In horizontal mode, a straight-down drag spans no x at all, and half a pixel is still under
    // one. Both are refused and nothing is stored.
    void verticalDragInHorizontalModeChangesNothing() {
        Rig rig;
        auto c = rig.chart();
        rig.drag(*c, left + 300, 100, left + 300, 300);
        rig.drag(*c, left + 300, 100, left + 300.5, 300);
        QCOMPARE(c->window().minX, 0.0);
        QCOMPARE(c->window().maxX, 915.0);
        QCOMPARE(c->xHistoryDepth(), std::size_t{0});
        QVERIFY(!rig.store.currentWindow(0).minX.has_value());
    }

    void rightClickStepsBack() {
        Rig rig;
        auto c = rig.chart();
        rig.drag(*c, left + 100, 100, left + 500, 100);
        rig.drag(*c, left + 100, 100, left + 500, 100);  // 100 + 400 * [100, 500] / 915
        // The second window is about 143.7 to 318.6. Each right-click pops one window, and the
        // store follows.
        QCOMPARE(c->xHistoryDepth(), std::size_t{2});
        rig.click(*c, left + 10, 10, PointerButton::secondary);
        QCOMPARE(c->window().minX, 100.0);
        QCOMPARE(c->window().maxX, 500.0);
        QCOMPARE(*rig.store.currentWindow(0).maxX, 500.0);
        rig.click(*c, left + 10, 10, PointerButton::secondary);
        QCOMPARE(c->window().minX, 0.0);
        QCOMPARE(c->window().maxX, 915.0);
    }

    // The release lands 4 px to the right, past the 3-pixel click limit, so this is a drag from
    // 100 to 104.
    void aPressMovedMoreThanThreePixelsIsADrag() {
        Rig rig;
        auto c = rig.chart();
        rig.click(*c, left + 100, 50, PointerButton::primary, 4.0);
        QCOMPARE(c->window().minX, 100.0);
        QCOMPARE(c->window().maxX, 104.0);
    }

    // A right-click with nothing to pop leaves both the window and the store untouched.
    void rightClickWithEmptyHistoriesChangesNothing() {
        Rig rig;
        auto c = rig.chart();
        rig.click(*c, left + 10, 10, PointerButton::secondary);
        QCOMPARE(c->window().maxX, 915.0);
        QVERIFY(!rig.store.currentWindow(0).maxX.has_value());
    }

    // Clicks that wander 3 px are still clicks. Two of them within 500 ms (400 here) restore the
    // full view, clear the history, and store the full window explicitly rather than leaving it
    // empty.
    void doubleClickRestoresTheFullViewWithin500Ms() {
        Rig rig;
        auto c = rig.chart();
        rig.drag(*c, left + 100, 100, left + 500, 100);
        rig.now += 1000;
        rig.click(*c, left + 50, 50, PointerButton::primary, 3.0);
        rig.now += 400;
        rig.click(*c, left + 50, 50, PointerButton::primary, 3.0);
        QCOMPARE(c->window().minX, 0.0);
        QCOMPARE(c->window().maxX, 915.0);
        QCOMPARE(c->xHistoryDepth(), std::size_t{0});
        QCOMPARE(*rig.store.currentWindow(0).maxX, 915.0);
    }

    // With 600 ms between them these are two single clicks, and the zoom is kept.
    void clicks600MsApartAreTwoSingleClicks() {
        Rig rig;
        auto c = rig.chart();
        rig.drag(*c, left + 100, 100, left + 500, 100);
        rig.now += 1000;
        rig.click(*c, left + 50, 50);
        rig.now += 600;
        rig.click(*c, left + 50, 50);
        QCOMPARE(c->window().minX, 100.0);
        QCOMPARE(c->window().maxX, 500.0);
        QCOMPARE(c->xHistoryDepth(), std::size_t{1});
    }

    // The click sets the zoom centre at 457.5, and Control alone is not consumed. Ctrl "=" keeps
    // 2/5 of the 915 span, which is 366, so 183 on each side, and y is unchanged.
    void keyboardZoomInShowsTheMiddleTwoFifthsAndZoomOutRestores() {
        Rig rig;
        auto c = rig.chart();
        rig.click(*c, left + 457.5, 250);
        QVERIFY(!c->keyboardCallback({ChartKey::control, true, false, true}));
        QVERIFY(c->keyboardCallback(ctrlKey(ChartKey::equals)));
        QCOMPARE(c->window().minX, 457.5 - 183.0);
        QCOMPARE(c->window().maxX, 457.5 + 183.0);
        QCOMPARE(c->window().maxY, 500.0);
        QCOMPARE(*rig.store.currentWindow(0).minX, 274.5);
        // Held keys repeat nothing.
        QVERIFY(!c->keyboardCallback(ctrlKey(ChartKey::equals, true, true)));
        QCOMPARE(c->xHistoryDepth(), std::size_t{1});
        // Ctrl "-" pops back to the full window and stores it.
        QVERIFY(c->keyboardCallback(ctrlKey(ChartKey::minus)));
        QCOMPARE(c->window().minX, 0.0);
        QCOMPARE(c->window().maxX, 915.0);
        QCOMPARE(*rig.store.currentWindow(0).maxX, 915.0);
    }

    void keypadKeysZoomToo() {
        Rig rig;
        auto c = rig.chart();
        rig.click(*c, left + 457.5, 250);
        QVERIFY(c->keyboardCallback(ctrlKey(ChartKey::keypadPlus)));
        QCOMPARE(c->xHistoryDepth(), std::size_t{1});
        QVERIFY(c->keyboardCallback(ctrlKey(ChartKey::keypadMinus)));
        QCOMPARE(c->xHistoryDepth(), std::size_t{0});
    }

    // A zoom-out with nothing to pop still returns true and writes the full window, both x and y,
    // to the store.
    void zoomOutWithEmptyHistoriesStillStores() {
        Rig rig;
        auto c = rig.chart();
        QVERIFY(c->keyboardCallback(ctrlKey(ChartKey::minus)));
        QCOMPARE(*rig.store.currentWindow(0).maxX, 915.0);
        QCOMPARE(*rig.store.currentWindow(0).minY, 0.0);
    }

    // Control's state follows each event's own flag, not an earlier Control press.
    void controlIsReadFromEachEvent() {
        Rig rig;
        auto c = rig.chart();
        c->keyboardCallback({ChartKey::control, true, false, true});
        QVERIFY(c->ctrlPressed());
        // Control released while another window had the focus: this key has no Control.
        QVERIFY(!c->keyboardCallback({ChartKey::equals, true, false, false}));
        QVERIFY(!c->ctrlPressed());
        QCOMPARE(c->xHistoryDepth(), std::size_t{0});
        QVERIFY(!c->keyboardCallback({ChartKey::other, true, false, true}));
    }

    // The centre is clamped to the window minimum 0. The window 0 - 183 to 0 + 183 is then cut at
    // 0 rather than shifted, leaving 0 to 183.
    void keyboardZoomCentreIsClampedIntoThePlot() {
        Rig rig;
        auto c = rig.chart();
        rig.click(*c, 10, 250);  // in the left margin: the centre is the window minimum
        QVERIFY(c->keyboardCallback(ctrlKey(ChartKey::equals)));
        QCOMPARE(c->window().minX, 0.0);
        QCOMPARE(c->window().maxX, 183.0);
    }

    // Vertical mode on a -140 to 20 range. Row 480 reads -140 + 20 × 160 / 500 = -133.6, and 2/5
    // of 160 is 64, giving -165.6 to -101.6, which is cut at -140.
    void clampKeepsTheFftWindowInsideItsNegativeRange() {
        Rig rig;
        rig.selection.horizontalZoom = false;
        ZoomableChartConfig config = Rig::defaultConfig();
        config.zoomKind = 1;
        config.fullMinY = -140.0;
        config.fullMaxY = 20.0;
        auto c = rig.chart(config);
        rig.click(*c, left + 100, 480);  // 20 pixels above the bottom: -133.6 dBFS
        QVERIFY(c->keyboardCallback(ctrlKey(ChartKey::equals)));
        QCOMPARE(c->window().minY, -140.0);
        QVERIFY(qFuzzyCompare(c->window().maxY, -133.6 + 32.0));
        QCOMPARE(c->yHistoryDepth(), std::size_t{1});

        // -150 is raised to -140 while -130 stays; 30 is lowered to 20.
        QCOMPARE(clampZoomPair(-130.0, -150.0, -140.0, 20.0).min, -140.0);
        QCOMPARE(clampZoomPair(-130.0, -150.0, -140.0, 20.0).max, -130.0);
        QCOMPARE(clampZoomPair(30.0, -200.0, -140.0, 20.0).max, 20.0);
    }

    // Pixels 950 and 990 both lie past the 915-unit end, so they clamp to 915, a zero span that is
    // refused.
    void zoomUnderOnePixelChangesNothing() {
        Rig rig;
        auto c = rig.chart();
        // A selection wholly beyond the right end clamps to one value: refused.
        rig.drag(*c, left + 950, 100, left + 990, 100);
        QCOMPARE(c->window().maxX, 915.0);
        QCOMPARE(c->xHistoryDepth(), std::size_t{0});
        QVERIFY(!rig.store.currentWindow(0).maxX.has_value());
    }

    // An 80-pixel-wide box leaves no plot area, so a press starts no selection and keys are
    // refused. A 63-pixel height does the same, and nothing is stored.
    void gesturesNeedAPlotArea() {
        Rig rig;
        auto c = rig.chart();
        c->setBox(80.0, 563.0);
        c->pointerDown(40, 40, PointerButton::primary);
        QVERIFY(!rig.selection.selecting);
        c->pointerUp(70, 40);
        QVERIFY(!c->keyboardCallback(ctrlKey(ChartKey::equals)));
        c->setBox(1000.0, 63.0);
        QVERIFY(!c->keyboardCallback(ctrlKey(ChartKey::minus)));
        QCOMPARE(c->window().maxX, 915.0);
        QVERIFY(!rig.store.currentWindow(0).maxX.has_value());
    }

    // The two charts share one throttle. After a's move is accepted, b's move 100 ms later is
    // dropped, and the same move 160 ms after a's passes, so the minimum gap lies between those
    // two times.
    void pointerMovesAreThrottledAcrossCharts() {
        Rig rig;
        auto a = rig.chart();
        auto b = rig.chart();
        a->pointerDown(left + 10, 10, PointerButton::primary);
        b->pointerDown(left + 10, 10, PointerButton::primary);
        a->pointerMove(left + 50, 10);  // the shared mark starts here
        QCOMPARE(rig.selection.selectionX2, 0.0);
        rig.now += 200;
        a->pointerMove(left + 100, 10);
        QCOMPARE(rig.selection.selectionX2, 100.0);
        rig.now += 100;
        b->pointerMove(left + 200, 10);  // 100 ms after the move on the other chart
        QCOMPARE(rig.selection.selectionX2, 100.0);
        rig.now += 60;
        b->pointerMove(left + 200, 10);
        QCOMPARE(rig.selection.selectionX2, 200.0);
        QVERIFY(rig.selection.selecting);
        QCOMPARE(rig.selection.selectionX1, 10.0);
    }

    // Dragging on INL (slot 0) writes its x window as slot 1's current window but adds nothing to
    // slot 1's saved history. DNL shows that window after a rebuild, with y still full.
    void linkedXMovesThePartnersWindowOnly() {
        Rig rig;
        auto inlChart = rig.chart(Rig::linkedConfig(0));
        auto dnlChart = rig.chart(Rig::linkedConfig(1));
        rig.drag(*inlChart, left + 100, 100, left + 300, 100);
        QCOMPARE(*rig.store.currentWindow(1).minX, 100.0);
        QCOMPARE(*rig.store.currentWindow(1).maxX, 300.0);
        QVERIFY(!rig.store.savedWindow(2, 1).maxX.has_value());
        dnlChart->rebuild();
        QCOMPARE(dnlChart->window().minX, 100.0);
        QCOMPARE(dnlChart->window().maxY, 500.0);

        // A vertical drag on DNL changes only slot 1's y; slot 0 keeps y at 0 and x at 100.
        rig.selection.horizontalZoom = false;
        rig.drag(*dnlChart, left + 100, 100, left + 100, 300);
        QCOMPARE(*rig.store.currentWindow(1).minY, 200.0);
        QCOMPARE(*rig.store.currentWindow(0).minY, 0.0);
        QCOMPARE(*rig.store.currentWindow(0).minX, 100.0);
    }

    // One Ctrl "+" reaches both linearity plots; each zooms about its own last pointer position,
    // whichever of them takes the key first, and neither hands its x window to the other.
    void keyboardZoomOfLinkedChartsKeepsEachOnesOwnPoint_data() {
        QTest::addColumn<bool>("dnlFirst");
        QTest::newRow("INL takes the key first") << false;
        QTest::newRow("DNL takes the key first") << true;
    }
    // Each chart zooms about its own click, at 200 or at 600, whichever order the key reaches them
    // in.
    void keyboardZoomOfLinkedChartsKeepsEachOnesOwnPoint() {
        QFETCH(bool, dnlFirst);
        Rig rig;
        auto inlChart = rig.chart(Rig::linkedConfig(0));
        auto dnlChart = rig.chart(Rig::linkedConfig(1));
        rig.click(*inlChart, left + 200, 100);
        rig.click(*dnlChart, left + 600, 100);
        const ChartKeyEvent plus = ctrlKey(ChartKey::equals);
        if (dnlFirst) {
            QVERIFY(dnlChart->keyboardCallback(plus));
            QVERIFY(inlChart->keyboardCallback(plus));
        } else {
            QVERIFY(inlChart->keyboardCallback(plus));
            QVERIFY(dnlChart->keyboardCallback(plus));
        }
        // 2/5 of the 915-unit span around each click.
        QCOMPARE(*rig.store.currentWindow(0).minX, 200.0 - 183.0);
        QCOMPARE(*rig.store.currentWindow(0).maxX, 200.0 + 183.0);
        QCOMPARE(*rig.store.currentWindow(1).minX, 600.0 - 183.0);
        QCOMPARE(*rig.store.currentWindow(1).maxX, 600.0 + 183.0);
        inlChart->rebuild();
        // Rebuild reads the stored window back: 200 - 183 = 17.
        QCOMPARE(inlChart->window().minX, 17.0);
        // Ctrl "-" steps each back to its own earlier window.
        QVERIFY(inlChart->keyboardCallback(ctrlKey(ChartKey::minus)));
        QCOMPARE(*rig.store.currentWindow(0).maxX, 915.0);
        // DNL keeps its window at 783 = 600 + 183.
        QCOMPARE(*rig.store.currentWindow(1).maxX, 783.0);
    }

    // ChartControllerWindowStore keeps the same windows inside a ChartController. The drag lands
    // as slot 0's current minX and as the saved maxX for kind 2, slot 0. It also becomes linked
    // slot 1's maxX with no saved entry. After resetTabZoom(2), a rebuild returns the chart to its
    // full 915.
    void windowsLiveInTheApplicationsChartController() {
        ChartController controller;
        ChartControllerWindowStore store(controller);
        ChartModel selection;
        PointerMoveThrottle throttle;
        std::int64_t now = 0;
        ZoomableChartConfig config = Rig::defaultConfig();
        config.zoomKind = 2;
        config.linkedX = true;
        ZoomableChartState inl(
            config, store, selection, throttle, [&] { return now; }, [] {});
        inl.setBox(1000.0, 563.0);
        inl.pointerDown(left + 100, 100, PointerButton::primary);
        inl.pointerUp(left + 300, 100);
        QCOMPARE(*controller.minX[0], 100.0);
        QCOMPARE(*controller.savedMaxX[2][0], 300.0);
        QCOMPARE(*controller.maxX[1], 300.0);
        QVERIFY(!controller.savedMaxX[2][1].has_value());
        controller.resetTabZoom(2);
        inl.rebuild();
        QCOMPARE(inl.window().maxX, 915.0);
    }
};

QTEST_GUILESS_MAIN(ZoomableChartStateTest)
#include "zoomable_chart_state_test.moc"
