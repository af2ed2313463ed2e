// The plot widgets on the offscreen platform: gestures reach the chart logic and nothing else,
// one key press zooms every visible chart once, tooltips, drawing, what assistive tools read of a
// plot, and screenshots of each plot.
#include <QtTest>

#include <QAccessible>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <functional>
#include <map>
#include <memory>
#include <qcustomplot.h>

#include "gui/backend/charts/chart_palette.h"
#include "gui/backend/charts/chart_view_builders.h"
#include "gui/backend/charts/memory_chart_window_store.h"
#include "gui/screens/charts/chart_shortcut_dispatcher.h"
#include "gui/screens/charts/chart_view_state.h"
#include "gui/screens/charts/zoomable_chart.h"
#include "synthetic_plots.h"

using namespace vrlgui;

namespace {

// A shared fixture for views. Every view built from it uses one window store, one selection model,
// one pointer throttle and one shortcut dispatcher. It also holds a clock that only the test
// advances and a count of refresh requests.
struct Rig {
    MemoryChartWindowStore store;
    ChartModel selection;
    PointerMoveThrottle throttle;
    std::int64_t now = 1'000'000;
    int refreshes = 0;
    ChartShortcutDispatcher shortcuts;

    // Both lambdas capture this and the context receives the address of shortcuts, so the Rig must
    // outlive every view built from its context.
    ChartContext context(const ChartTheme& theme = ChartTheme::dark()) {
        return ChartContext{store,      selection, throttle, [this] { return now; }, [this] { ++refreshes; },
                            &shortcuts, theme};
    }
};

// Builds a view on the Rig's context, sizes and shows it, then hands it the data. The defaults
// give a dark 1000 x 600 plot.
std::unique_ptr<ChartViewState> shownView(Rig& rig, ChartView data, const ChartTheme& theme = ChartTheme::dark(),
                                          QSize size = QSize(1000, 600)) {
    auto view = std::make_unique<ChartViewState>(rig.context(theme));
    view->resize(size);
    view->show();
    view->setData(std::move(data));
    return view;
}

// sendEvent delivers the event at once, outside the event loop, so the lines after the call
// already see its effects. The global position is mapped from the widget point.
void sendMouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// autoRepeat marks the press as a repeat from a held key, which the zoom shortcuts are expected to
// ignore.
void sendKey(QWidget* target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false) {
    QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
    QCoreApplication::sendEvent(target, &event);
}

// A folder beside the test binary. mkpath creates it on first use and leaves it alone after that.
QString screenshotFolder() {
    const QString folder = QCoreApplication::applicationDirPath() + "/chart_screenshots";
    QDir().mkpath(folder);
    return folder;
}

}  // namespace

class ChartWidgetsTest : public QObject {
    Q_OBJECT

private slots:
    // QCustomPlot's own drag and wheel zoom must be off, so that only the chart logic moves the
    // axes. A one-notch wheel event (120 units) must leave the x range where it was.
    void plotsOwnInteractionsAreOff() {
        Rig rig;
        auto view = shownView(rig, makeCodesChartView(synthetic::codes()));
        ZoomableChart* chart = view->chart();
        QCOMPARE(int(chart->interactions()), 0);
        const QCPRange before = chart->xAxis->range();
        QWheelEvent wheel(QPointF(500, 200), chart->mapToGlobal(QPointF(500, 200)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(chart, &wheel);
        // Replots at once, so any range change the wheel had made would already be on the axis.
        chart->replot(QCustomPlot::rpImmediateRefresh);
        QCOMPARE(chart->xAxis->range().lower, before.lower);
        QCOMPARE(chart->xAxis->range().upper, before.upper);
    }

    void mouseDragZoomsAndDoubleClickEventRestores() {
        Rig rig;
        auto view = shownView(rig, makeFFTChartView(synthetic::spectrum()));
        ZoomableChart* chart = view->chart();
        // Pixel 85 is where the plot area starts here. A drag from a quarter to half of the plot
        // width therefore selects 125 to 250 of the spectrum's 0 to 500 range.
        const double w = chart->logic().geometry().plotWidth();
        sendMouse(chart, QEvent::MouseButtonPress, {85 + w / 4, 100}, Qt::LeftButton, Qt::LeftButton);
        sendMouse(chart, QEvent::MouseButtonRelease, {85 + w / 2, 120}, Qt::LeftButton, Qt::NoButton);
        QVERIFY(qFuzzyCompare(*rig.store.currentWindow(0).minX, 125.0));
        QVERIFY(qFuzzyCompare(*rig.store.currentWindow(0).maxX, 250.0));
        // The drag writes the window to the store; rebuild reads it back onto the axes.
        view->rebuild();
        QVERIFY(qFuzzyCompare(chart->xAxis->range().lower, 125.0));

        // Press, release, double-click event, release: the second click restores the view.
        rig.now += 1000;
        sendMouse(chart, QEvent::MouseButtonPress, {300, 100}, Qt::LeftButton, Qt::LeftButton);
        sendMouse(chart, QEvent::MouseButtonRelease, {300, 100}, Qt::LeftButton, Qt::NoButton);
        rig.now += 200;
        sendMouse(chart, QEvent::MouseButtonDblClick, {300, 100}, Qt::LeftButton, Qt::LeftButton);
        sendMouse(chart, QEvent::MouseButtonRelease, {300, 100}, Qt::LeftButton, Qt::NoButton);
        // The double-click stores the full 0 to 500 window, and the chart has asked for at least
        // one refresh.
        QCOMPARE(*rig.store.currentWindow(0).minX, 0.0);
        QCOMPARE(*rig.store.currentWindow(0).maxX, 500.0);
        QVERIFY(rig.refreshes > 0);
    }

    // The INL plot and the histogram share a tab: a zoom of the one is not the other's view.
    void histogramKeepsItsOwnWindowBesideTheInlPlot() {
        Rig rig;
        // set takes the kind, the slot, then maxY, minY, maxX and minX, as the axis and
        // description checks in this file show. Here the INL plot holds a window in slot 0.
        rig.store.set(linearityZoomKind, 0, 10, -10, 2000, -2000);
        auto bars = shownView(rig, makeHistogramChartView(synthetic::histogram()));
        const ChartView& data = bars->data();
        // The histogram opens at its own full range, despite the INL window stored in the same
        // slot.
        QCOMPARE(bars->chart()->xAxis->range().lower, data.minX);
        QCOMPARE(bars->chart()->xAxis->range().upper, data.maxX);
        QCOMPARE(bars->chart()->yAxis->range().upper, data.maxY);
        // Its own zoom holds when the INL plot zooms again, and the INL plot keeps its own.
        rig.store.set(histogramZoomKind, 0, 60, 0, 40, -40);
        rig.store.set(linearityZoomKind, 0, 5, -5, 1000, -1000);
        bars->rebuild();
        QCOMPARE(bars->chart()->xAxis->range().lower, -40.0);
        QCOMPARE(bars->chart()->xAxis->range().upper, 40.0);
        QCOMPARE(*rig.store.windowOf(linearityZoomKind, 0).maxX, 1000.0);
        // Resetting the linearity tab takes the histogram's window along.
        rig.store.resetTabZoom(linearityZoomKind);
        QVERIFY(!rig.store.windowOf(histogramZoomKind, 0).maxX.has_value());
    }

    // The plot is named by what it plots; its description follows the data and the window drawn.
    void plotsAreNamedAndDescribed() {
        Rig rig;
        auto view = shownView(rig, makeFFTChartView(synthetic::spectrum()));
        // The chart's accessible interface is what assistive tools read. Its name says what is
        // plotted, and its description gives the axis titles, the ranges and the series count.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view->chart());
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Power spectrum"));
        const QString full = iface->text(QAccessible::Description);
        QVERIFY2(
            full.startsWith("Power/Frequency (dBFS/kHz) over Frequency (kHz). x from 0 to 500, y from -140 to 20."),
            qPrintable(full));
        QVERIFY2(full.endsWith(" in 10 series."), qPrintable(full));
        // After rebuild, an FFT window of 125 to 250 on x and -140 to 20 on y adds a zoomed
        // sentence to the description.
        rig.store.set(fftZoomKind, 0, 20, -140, 250, 125);
        view->rebuild();
        const QString zoomed = iface->text(QAccessible::Description);
        QVERIFY2(zoomed.contains("Zoomed in: x from 125 to 250, y from -140 to 20."), qPrintable(zoomed));
        rig.store.resetTabZoom(fftZoomKind);
        // New data renames the same interface to the codes plot, and the description then counts
        // its 1000 points.
        view->setData(makeCodesChartView(synthetic::codes(1000)));
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Sample voltage over time"));
        const QString codes = iface->text(QAccessible::Description);
        QVERIFY2(codes.startsWith("Volts over Time (msec).") && codes.endsWith(" 1000 points."), qPrintable(codes));
    }

    void oneKeyPressZoomsEveryVisibleChartOnce() {
        // The three views share one Rig and therefore one shortcut dispatcher. The dispatcher is
        // expected to pass a key to every visible chart once and to skip the hidden one.
        Rig rig;
        const LinearityPlotInput input = synthetic::linearity(chart_colors::yellow);
        auto inl = shownView(rig, makeINLChartView(input));
        auto dnl = shownView(rig, makeDNLChartView(input));
        auto hidden = shownView(rig, makeCodesChartView(synthetic::codes()));
        hidden->hide();

        // Control arrives first as a press of its own, as it does from a keyboard; the Equal press
        // then carries ControlModifier.
        sendKey(inl.get(), QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
        sendKey(inl.get(), QEvent::KeyPress, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(inl->chart()->logic().xHistoryDepth(), std::size_t{1});
        QCOMPARE(dnl->chart()->logic().xHistoryDepth(), std::size_t{1});
        QCOMPARE(hidden->chart()->logic().xHistoryDepth(), std::size_t{0});

        // An auto-repeated Equal changes nothing. A keypad plus sent to the DNL view zooms the INL
        // view as well, taking it to depth 2.
        sendKey(inl.get(), QEvent::KeyPress, Qt::Key_Equal, Qt::ControlModifier, true);
        QCOMPARE(inl->chart()->logic().xHistoryDepth(), std::size_t{1});
        sendKey(dnl.get(), QEvent::KeyPress, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(inl->chart()->logic().xHistoryDepth(), std::size_t{2});
        // Two zoom-outs, one keypad minus and one main minus, step both charts back to an empty
        // history.
        sendKey(dnl.get(), QEvent::KeyPress, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
        sendKey(dnl.get(), QEvent::KeyPress, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(inl->chart()->logic().xHistoryDepth(), std::size_t{0});
        QCOMPARE(dnl->chart()->logic().xHistoryDepth(), std::size_t{0});
        // Without Control in the event's modifiers, "=" is only a key.
        sendKey(inl.get(), QEvent::KeyPress, Qt::Key_Equal, Qt::NoModifier);
        QCOMPARE(inl->chart()->logic().xHistoryDepth(), std::size_t{0});
    }

    void longSeriesAreDrawnTwoPointsPerPixelColumn() {
        Rig rig;
        // 200000 samples far outnumber the pixel columns. The graph is expected to hold between
        // one and two points per column, plus two, and to be drawn with a one-pixel line.
        auto view = shownView(rig, makeCodesChartView(synthetic::codes(200000)));
        const int columns = static_cast<int>(view->chart()->logic().geometry().plotWidth());
        const int drawn = view->chart()->graph(0)->dataCount();
        QVERIFY(drawn <= 2 * columns + 2);
        QVERIFY(drawn >= columns);
        QCOMPARE(view->lineWidth(), 1);
    }

    void histogramBarsAreDrawnWhole() {
        Rig rig;
        const HistogramPlotInput input = synthetic::histogram();
        auto view = shownView(rig, makeHistogramChartView(input));
        // Each histogram bar becomes five graph points, so the point count is five per code.
        QCOMPARE(view->chart()->graph(0)->dataCount(), int(input.codes.size() * 5));
    }

    // An autoscaled all-zero INL keeps maxY at 0 in its data, but its axis shows -0.5 to 0.5. The
    // empty histogram's zero height is widened the same way at the top.
    void zeroHeightRangeIsWidenedForDrawingOnly() {
        Rig rig;
        LinearityPlotInput input = synthetic::linearity(chart_colors::yellow);
        std::fill(input.inl.begin(), input.inl.end(), 0.0);
        input.autoscale = true;
        auto view = shownView(rig, makeINLChartView(input));
        QCOMPARE(view->data().maxY, 0.0);
        QCOMPARE(view->chart()->yAxis->range().lower, -0.5);
        QCOMPARE(view->chart()->yAxis->range().upper, 0.5);
        auto empty = shownView(rig, makeHistogramChartView({}));
        QCOMPARE(empty->chart()->yAxis->range().upper, 0.5);
    }

    // touchAt returns the tooltip lines for the point nearest a touch. x 512.03 picks code 512
    // with its count of 37.
    void touchShowsTheNearestPointsTooltip() {
        Rig rig;
        auto view = shownView(rig, makeHistogramChartView({{510, 511, 512, 513}, {30, 33, 37, 31}}));
        ZoomableChart* chart = view->chart();
        const double px = chart->xAxis->coordToPixel(512.03);
        QCOMPARE(view->touchAt({px, 100}), QStringList{"Code:512, Qty.:37"});
        // Pixel 10 lies in the left margin, outside the plot area, so no tooltip is returned.
        QVERIFY(view->touchAt({10, 100}).isEmpty());  // left of the plot area

        // On the bit plot, x 0 holds the first step, and it is labelled bit 11.
        auto bits = shownView(rig, makeByteChartView(synthetic::lastSample()));
        const double bit0 = bits->chart()->xAxis->coordToPixel(0.0);
        QVERIFY(bits->touchAt({bit0, 100}).contains("bit: 11 , value: 1"));
    }

    // Runs each plot at a height of 150 pixels and again at 500 pixels.
    void shortPlotsKeepTheirLabelsApart_data() {
        QTest::addColumn<QString>("plot");
        QTest::addColumn<int>("height");
        for (const char* plot : {"inl", "dnl", "codes", "fft", "histogram"}) {
            QTest::newRow((QByteArray(plot) + ", least window").constData()) << plot << 150;
            QTest::newRow((QByteArray(plot) + ", tall").constData()) << plot << 500;
        }
    }
    // In a box too short to be roomy, the bottom margin shrinks below PlotGeometry::bottomMargin
    // but keeps room for one line of tick labels plus their padding. In a roomy box it stays at
    // bottomMargin.
    void shortPlotsKeepTheirLabelsApart() {
        QFETCH(QString, plot);
        QFETCH(int, height);
        const std::map<QString, std::function<ChartView()>> plots{
            {"inl", [] { return makeINLChartView(synthetic::linearity(chart_colors::blue)); }},
            {"dnl", [] { return makeDNLChartView(synthetic::linearity(chart_colors::blue)); }},
            {"codes", [] { return makeCodesChartView(synthetic::codes()); }},
            {"fft", [] { return makeFFTChartView(synthetic::spectrum()); }},
            {"histogram", [] { return makeHistogramChartView(synthetic::histogram()); }},
        };
        Rig rig;
        auto view = shownView(rig, plots.at(plot)(), ChartTheme::dark(), QSize(700, height));
        // Handles pending events and replots at once, so the layout and margins match the new size
        // before they are read.
        QCoreApplication::processEvents();
        ZoomableChart* chart = view->chart();
        chart->replot(QCustomPlot::rpImmediateRefresh);
        const int box = chart->height();
        const int bottom = chart->axisRect()->margins().bottom();
        // The x labels fit in the bottom margin however it shrinks; a tall box keeps all 63.
        const int lineHeight = QFontMetrics(chart->xAxis->tickLabelFont()).height();
        QVERIFY2(bottom >= lineHeight + chart->xAxis->tickLabelPadding(), qPrintable(QString::number(bottom)));
        if (box - PlotGeometry::bottomMargin >= PlotGeometry::roomyPlotHeight) {
            QCOMPARE(bottom, int(PlotGeometry::bottomMargin));
        } else {
            QVERIFY2(bottom < PlotGeometry::bottomMargin, qPrintable(QStringLiteral("%1 in %2").arg(bottom).arg(box)));
        }
        // The chart logic's plot height must equal the axis rect that QCustomPlot laid out, so
        // that the logic's geometry and the drawn plot agree.
        QCOMPARE(chart->logic().geometry().plotHeight(), double(chart->axisRect()->height()));
        // Neighbouring value labels stand at least a line of their font apart.
        for (QCPAxis* axis : {chart->yAxis, chart->yAxis2}) {
            // Axes that show no tick labels are skipped.
            if (!axis->tickLabels()) continue;
            QList<double> rows;
            const QVector<double> ticks = axis->tickVector();
            const QVector<QString> labels = axis->tickVectorLabels();
            for (qsizetype i = 0; i < ticks.size() && i < labels.size(); ++i) {
                // Only labelled ticks are counted, each by its pixel row.
                if (!labels[i].isEmpty()) rows.append(axis->coordToPixel(ticks[i]));
            }
            // Pixel rows grow downward while values grow upward, so the rows are sorted before
            // neighbours are compared.
            std::sort(rows.begin(), rows.end());
            // At least two labels must show; with fewer, the spacing check below would have
            // nothing to test.
            QVERIFY2(rows.size() >= 2, qPrintable(QString::number(rows.size())));
            for (qsizetype i = 1; i < rows.size(); ++i) {
                QVERIFY2(rows[i] - rows[i - 1] >= lineHeight,
                         qPrintable(QStringLiteral("%1 px apart in a %2 px box").arg(rows[i] - rows[i - 1]).arg(box)));
            }
        }
        // Only the short boxes are saved, as dark screenshots named after the plot.
        if (height < 200) {
            QVERIFY(view->grab().save(screenshotFolder() + "/" + plot + "_short_dark.png"));
        }
    }

    // Saves a picture of each plot in both themes. Each plot gets a fresh Rig so no zoom window
    // carries over, and the linearity plots take the theme's series colour.
    void screenshotsOfEveryPlot() {
        struct Named {
            const char* name;
            std::function<ChartView(const ChartTheme&)> make;
        };
        const std::vector<Named> plots{
            {"codes", [](const ChartTheme&) { return makeCodesChartView(synthetic::codes()); }},
            {"fft", [](const ChartTheme&) { return makeFFTChartView(synthetic::spectrum()); }},
            {"inl", [](const ChartTheme& t) { return makeINLChartView(synthetic::linearity(t.seriesColor.rgba())); }},
            {"dnl", [](const ChartTheme& t) { return makeDNLChartView(synthetic::linearity(t.seriesColor.rgba())); }},
            {"histogram", [](const ChartTheme&) { return makeHistogramChartView(synthetic::histogram()); }},
            {"bits", [](const ChartTheme&) { return makeByteChartView(synthetic::lastSample()); }},
        };
        const QString folder = screenshotFolder();
        for (const auto& [themeName, theme] :
             {std::pair{"dark", ChartTheme::dark()}, std::pair{"light", ChartTheme::light()}}) {
            for (const Named& plot : plots) {
                Rig rig;
                auto view = shownView(rig, plot.make(theme), theme, QSize(1000, 500));
                const QString file = folder + "/" + plot.name + "_" + QString(themeName) + ".png";
                QVERIFY(view->grab().save(file));
            }
        }

        // A zoomed histogram with a tooltip, and a selection band being dragged on the codes.
        Rig rig;
        // A histogram window of -40 to 40 on x and 0 to 60 on y, with a tooltip at code 3. It is
        // replotted so the grab shows the tooltip.
        rig.store.set(histogramZoomKind, 0, 60, 0, 40, -40);
        auto zoomed = shownView(rig, makeHistogramChartView(synthetic::histogram()));
        zoomed->touchAt({zoomed->chart()->xAxis->coordToPixel(3.0), 200});
        zoomed->chart()->replot(QCustomPlot::rpImmediateRefresh);
        QVERIFY(zoomed->grab().save(folder + "/histogram_zoomed_touch_dark.png"));

        Rig band;
        auto codes = shownView(band, makeCodesChartView(synthetic::codes()), ChartTheme::light());
        // Setting the selection model's fields by hand and rebuilding draws the band from x 4 to 7
        // without any pointer gesture.
        band.selection.selecting = true;
        band.selection.selectionX1 = 4.0;
        band.selection.selectionX2 = 7.0;
        codes->rebuild();
        QVERIFY(codes->grab().save(folder + "/codes_band_light.png"));
    }
};

QTEST_MAIN(ChartWidgetsTest)
#include "chart_widgets_test.moc"
