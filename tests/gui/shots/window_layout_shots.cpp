// The main window's layout against the simulator: its minimum size, and 1280x800 with the
// Settings and Register View panels open, on every analysis tab of a SAR and a delta-sigma part
// in both themes, checked for controls that overlap or are cut off and for the plot's width, and
// shot as PNG files. Also the keyboard (a visible focus mark on each kind of focusable control,
// Enter in the host field) and what assistive tools read and do.
#include <QtTest>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFocusFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>
#include <QWindow>
#include <qcustomplot.h>

#include <memory>

#include "gui/backend/app/app_context.h"
#include "gui/backend/app/licence_entries.h"
#include "gui/screens/analysis/panel/analysis_panel.h"
#include "gui/screens/analysis/panel/analysis_tab_body.h"
#include "gui/screens/analysis/panel/zoom_mode_row.h"
#include "gui/screens/charts/chart_view_state.h"
#include "gui/screens/charts/zoomable_chart.h"
#include "gui/screens/connection/connection_bar_texts.h"
#include "gui/screens/connection/connection_view.h"
#include "gui/screens/controls/focus_mark.h"
#include "gui/screens/controls/notice_bar.h"
#include "gui/screens/mainwindow/main_window.h"
#include "gui/screens/mainwindow/my_home_page.h"
#include "gui/screens/mainwindow/ribbon.h"
#include "gui/screens/registers/register_editor.h"
#include "gui/screens/registers/register_view.h"
#include "tests/gui/support/event_loop_wait.h"
#include "tests/gui/support/sim_rig.h"

using namespace vrlgui;
using vrlgui::test::SimRig;

namespace {

// The simulator is started on this address in initTestCase, and the tests type the same text into
// the host field, so the two must stay equal.
const QString kHost = QStringLiteral("127.0.0.2");  // not the local host: no start script
// The narrowest plot that still shows its axis labels apart and a readable trace.
constexpr int kMinPlotWidth = AnalysisTabBody::kMinPlotWidth;
// checkEveryTab clicks tabs 0 to this count minus one by index; showTab's QCOMPARE fails if the
// panel's tab bar has no tab at one of them.
constexpr int kTabCount = 4;

// The kinds of widget that focusMark and accessibilityTree look among; tool buttons and checkable
// buttons count too, being QAbstractButtons.
bool isControl(const QWidget* widget) {
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QTabBar*>(widget);
}

// Widgets whose children are their own parts, laid out by themselves.
bool isComposite(const QWidget* widget) {
    // layoutFaults does not treat these as parents, so their inner parts (a combo's line edit, a
    // spin box's editor, a scroll area's bars) are never checked against each other; the composite
    // itself is still checked as a child of its own parent.
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QTabBar*>(widget) || qobject_cast<const QAbstractScrollArea*>(widget) ||
           qobject_cast<const QMenuBar*>(widget);
}

// Marks drawn over other widgets by design.
bool isOverlay(const QWidget* widget) {
    // layoutFaults leaves these out of its child list, so they are never reported as overlapping a
    // sibling or sticking out of their parent.
    return qobject_cast<const NoticeBar*>(widget) || qobject_cast<const QFocusFrame*>(widget);
}

// Builds the name used in fault messages: class name, then "#objectName", then the accessible name
// in double quotes, then a label's first 40 characters in single quotes; each part is added only
// when it is not empty.
QString describe(const QWidget* widget) {
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty()) text += QLatin1Char('#') + widget->objectName();
    if (!widget->accessibleName().isEmpty()) text += QStringLiteral(" \"") + widget->accessibleName() + '"';
    if (const auto* label = qobject_cast<const QLabel*>(widget); label && !label->text().isEmpty())
        text += QStringLiteral(" '") + label->text().left(40) + '\'';
    return text;
}

// The x axis's labels as drawn that run into their neighbours.
QStringList collidingLabels(QCPAxis& axis) {
    // Each label's width is measured with the axis's tick-label font and taken as centred on its
    // tick, which is how the span of each label is worked out below.
    const QFontMetricsF metrics(axis.tickLabelFont());
    const QVector<double> ticks = axis.tickVector();
    const QVector<QString> texts = axis.tickVectorLabels();
    QList<std::pair<double, double>> spans;
    QStringList names;
    // Walks the shorter of the two vectors; empty labels are skipped, so a blank tick never splits
    // or causes a collision.
    for (qsizetype i = 0; i < ticks.size() && i < texts.size(); ++i) {
        if (texts[i].isEmpty()) continue;
        // coordToPixel gives the tick's centre in plot pixels; a 30 px label centred at 100 spans
        // 85 to 115.
        const double centre = axis.coordToPixel(ticks[i]);
        const double half = metrics.horizontalAdvance(texts[i]) / 2;
        spans.append({centre - half, centre + half});
        names.append(texts[i]);
    }
    QStringList collisions;
    // Each label is compared only with the one before it in tick order; a gap under 2 px counts,
    // so spans 85..115 and 116..146 (gap 1) are reported as "a / b".
    for (qsizetype i = 1; i < spans.size(); ++i) {
        if (spans[i].first - spans[i - 1].second < 2.0) collisions << names[i - 1] + QStringLiteral(" / ") + names[i];
    }
    return collisions;
}

// Formats as "x,y wxh", for example "10,20 300x40".
QString rectText(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Visible siblings that overlap, children that stick out of their parent (and so are cut off),
// and labels narrower than their text, anywhere under `root`.
// Register rows that do not fit the table's width: a label or an editor past the viewport's right
// edge, a table that scrolls sideways, a label narrower than its text.
QStringList registerRowFaults(const RegisterView* view) {
    // Checks the register table's label and editor cells against its viewport, plus each label
    // against its own text width.
    QStringList faults;
    const QWidget* viewport = view->table()->viewport();
    if (view->table()->horizontalScrollBar()->isVisible()) faults << QStringLiteral("the rows scroll sideways");
    // Puts labels and editors into one list so a single loop checks both.
    std::vector<const QWidget*> cells(view->labels().begin(), view->labels().end());
    cells.insert(cells.end(), view->editors().begin(), view->editors().end());
    for (const QWidget* cell : cells) {
        // The cell's top-left is mapped into viewport coordinates, so its horizontal position is
        // measured as drawn; only the left and right edges are tested.
        const QRect shown(cell->mapTo(viewport, QPoint(0, 0)), cell->size());
        // QRect::right() is left + width - 1: in a 300 px viewport a cell at x 250, 50 px wide
        // ends at 299 and passes, one 51 px wide ends at 300 and is reported.
        if (shown.left() < 0 || shown.right() >= viewport->width()) {
            faults << describe(cell) + QStringLiteral(" at ") + rectText(shown) +
                          QStringLiteral(" in a table %1 px wide").arg(viewport->width());
        }
    }
    for (const QLabel* label : view->labels()) {
        // Unlike layoutFaults, this does not exempt word-wrapped labels: any label narrower than
        // its minimum size hint is reported.
        if (label->width() < label->minimumSizeHint().width()) {
            faults << label->text() + QStringLiteral(" is cut");
        }
    }
    return faults;
}

// Every visible, non-composite widget under `root` (root included) is taken as a parent, and its
// direct widget children are checked for sticking out, cut labels and overlap with each other.
QStringList layoutFaults(QWidget* root) {
    QStringList faults;
    // findChildren searches all levels; root is put first so its own children are checked too.
    QList<QWidget*> parents = root->findChildren<QWidget*>();
    parents.prepend(root);
    for (QWidget* parent : parents) {
        if (!parent->isVisible() || isComposite(parent)) continue;
        // A scroll area's content may be larger than its viewport: it scrolls.
        const bool scrolls = parent->parentWidget() && qobject_cast<QAbstractScrollArea*>(parent->parentWidget()) &&
                             static_cast<QAbstractScrollArea*>(parent->parentWidget())->viewport() == parent;
        QList<QWidget*> kids;
        for (QObject* object : parent->children()) {
            auto* kid = qobject_cast<QWidget*>(object);
            // Windows have their own geometry rather than one inside the parent, and overlays are
            // drawn over siblings on purpose, so both are left out.
            if (kid == nullptr || kid->isWindow() || !kid->isVisible() || isOverlay(kid)) continue;
            // Widgets collapsed to no area are left out of both the containment and the overlap
            // checks.
            if (kid->width() <= 0 || kid->height() <= 0) continue;
            kids.append(kid);
            // geometry() is in the parent's coordinates and rect() starts at 0,0, so both are
            // compared in one frame: in a 200x100 parent a child at 150,10 60x20 ends at x 209 and
            // is reported.
            if (!scrolls && !parent->rect().contains(kid->geometry())) {
                faults << describe(kid) + QStringLiteral(" at ") + rectText(kid->geometry()) +
                              QStringLiteral(" sticks out of ") + describe(parent) + QLatin1Char(' ') +
                              rectText(parent->rect());
            }
            // Word-wrapped labels may be narrower than one line of their text, and pixmap or empty
            // labels have no text to cut, so only the rest are measured against their size hint.
            if (auto* label = qobject_cast<QLabel*>(kid); label && !label->wordWrap() && !label->text().isEmpty() &&
                                                          label->pixmap().isNull() &&
                                                          label->width() < label->minimumSizeHint().width()) {
                faults << describe(kid) + QStringLiteral(" is %1 px wide for a text of %2 px")
                                              .arg(label->width())
                                              .arg(label->minimumSizeHint().width());
            }
        }
        // Each unordered pair is tested once: 4 children make 6 tests; rectangles that only touch
        // (one ending at x 99, the next starting at 100) do not intersect.
        for (qsizetype i = 0; i < kids.size(); ++i) {
            for (qsizetype j = i + 1; j < kids.size(); ++j) {
                if (kids[i]->geometry().intersects(kids[j]->geometry())) {
                    faults << describe(kids[i]) + QStringLiteral(" at ") + rectText(kids[i]->geometry()) +
                                  QStringLiteral(" overlaps ") + describe(kids[j]) + QStringLiteral(" at ") +
                                  rectText(kids[j]->geometry());
                }
            }
        }
    }
    return faults;
}

}  // namespace

// Holds one simulator, one application context and one main window for the whole run; QtTest runs
// the private slots in the order they are declared, so each test starts from the board, panels,
// size and theme the previous one left, and most tests restore the panels, size or theme they
// change.
class WindowLayoutShots : public QObject {
    Q_OBJECT

private:
    // cleanupTestCase destroys these in the reverse of the order initTestCase creates them:
    // window, then context, then simulator.
    std::unique_ptr<SimRig> sim_;
    std::unique_ptr<AppContext> context_;
    std::unique_ptr<MainWindow> window_;

    MyHomePage* home() const { return window_->homePage(); }
    ConnectionView* bar() const { return home()->connectionView(); }
    // Looked up on each call rather than kept; findChild returns the first AnalysisPanel anywhere
    // under the window, or null.
    AnalysisPanel* panel() const { return window_->findChild<AnalysisPanel*>(); }

    // Refreshes the page, then runs pending events so layouts and geometry are settled before a
    // test reads them or grabs pixels.
    void repaint() {
        home()->refresh();
        QApplication::processEvents();
    }

    void setTheme(bool light) {
        SettingsModel& settings = context_->settingsModel;
        // 0 stands for the dark theme here; the settings model is set first because appColors is
        // then given the stored value.
        settings.theme = light ? AppColors::kLightTheme : 0;
        context_->appColors.setTheme(settings.theme);
        context_->homePageController.updateTheme(light ? Brightness::light : Brightness::dark);
        context_->homePageController.updateColor(light ? argb::white : argb::grey800);
        repaint();
        QTest::qWait(50);  // style sheets and palettes are applied by posted events
        // The second pass applies whatever the posted style and palette events changed.
        repaint();
    }

    // VRL_SCREENSHOT_DIR is a string literal from the build, joined to "/" at compile time; mkpath
    // creates the folder if it is missing.
    void save(const QPixmap& pixmap, const QString& name) {
        QDir().mkpath(QStringLiteral(VRL_SCREENSHOT_DIR));
        const QString path = QStringLiteral(VRL_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
        // A QVERIFY2 in a helper only returns from the helper; the test is marked failed and the
        // caller goes on unless it checks.
        QVERIFY2(pixmap.save(path), qPrintable(path));
    }

    void setPanels(bool settings, bool registers) {
        HomePageController& homePage = context_->homePageController;
        // The controller only offers toggles, so each panel is toggled only when its state
        // differs; toggling unconditionally would close a panel that is already open.
        if (homePage.settingsVisible != settings) homePage.toggleVisibleSettings();
        if (homePage.registerViewVisible != registers) homePage.toggleVisibleRegisterView();
        repaint();
    }

    void showTab(int index) {
        AnalysisPanel* shown = panel();
        QVERIFY(shown);
        const QRect rect = shown->tabBar()->tabRect(index);
        // Clicking the centre of the tab's rectangle goes through the tab bar's mouse handling, as
        // a user's click does, rather than setting the index directly.
        QTest::mouseClick(shown->tabBar(), Qt::LeftButton, Qt::NoModifier, rect.center());
        repaint();
        QCOMPARE(shown->currentIndex(), index);
    }

    QString entryOf(const QString& serial) const {
        for (const QString& entry : context_->connectionController.deviceList) {
            // Matches "SN:" plus the serial plus a space, so "SNSAR1" does not also match an entry
            // for "SNSAR10"; returns an empty string when nothing matches.
            if (entry.contains(QStringLiteral("SN:") + serial + QLatin1Char(' '))) return entry;
        }
        return {};
    }

    void pickBoard(const QString& serial) {
        // Connects to the host only when not yet connected, so any test can call this whatever ran
        // before it.
        if (!context_->connectionModel.hostConnected) {
            bar()->hostController()->setText(kHost);
            bar()->onConnectPressed();
            QVERIFY(context_->connectionModel.hostConnected);
        }
        const QString entry = entryOf(serial);
        QVERIFY(!entry.isEmpty());
        // Selecting the entry must connect the board; the check after it fails the test if the
        // board did not connect.
        bar()->onBoardSelected(entry);
        QVERIFY(context_->connectionModel.mcuConnected);
        repaint();
    }

    // Every analysis tab at the window's present size: nothing overlaps or is cut off, the plots
    // keep their width; each tab is shot in both themes.
    void checkEveryTab(const QString& shotName) {
        // The page fits the window: it has no need to scroll.
        QCOMPARE(home()->size(), home()->parentWidget()->size());
        // Each tab is checked in dark and then light, and the theme is set back to dark before the
        // next tab.
        for (int tab = 0; tab < kTabCount; ++tab) {
            showTab(tab);
            // showTab's failed QCOMPARE only left showTab, so the loop stops here instead of
            // checking the wrong tab.
            if (QTest::currentTestFailed()) return;
            for (const bool light : {false, true}) {
                setTheme(light);
                const QStringList faults = layoutFaults(window_.get());
                QVERIFY2(
                    faults.isEmpty(),
                    qPrintable(
                        QStringLiteral("tab %1 at %2x%3:\n  ").arg(tab).arg(window_->width()).arg(window_->height()) +
                        faults.join(QStringLiteral("\n  "))));
                // Each tab body may have up to three plots; a missing or hidden one is skipped.
                AnalysisTabBody* body = panel()->tab(tab);
                for (ChartViewState* plot : {body->plot(), body->dnlPlot(), body->histogramPlot()}) {
                    if (plot == nullptr || !plot->isVisible()) continue;
                    QVERIFY2(plot->width() >= kMinPlotWidth,
                             qPrintable(QStringLiteral("tab %1: plot %2 px wide").arg(tab).arg(plot->width())));
                    ZoomableChart* chart = plot->chart();
                    // An immediate replot recomputes the ticks and labels for the plot's present
                    // width before collidingLabels reads them.
                    chart->replot(QCustomPlot::rpImmediateRefresh);
                    const QStringList collisions = collidingLabels(*chart->xAxis);
                    QVERIFY2(collisions.isEmpty(),
                             qPrintable(QStringLiteral("tab %1: ").arg(tab) + collisions.join(QStringLiteral(", "))));
                }
                // Names come out as, for example, "minimum_sar_tab2_light".
                save(window_->grab(), shotName + QStringLiteral("_tab%1").arg(tab) +
                                          (light ? QStringLiteral("_light") : QStringLiteral("_dark")));
            }
            setTheme(false);
        }
        // Leaves the first tab shown for the tests that follow.
        showTab(0);
    }

    // The pixels around `widget` (its focus mark may lie just outside it) as drawn in its window.
    QImage around(QWidget* widget) {
        // Refreshes and waits 20 ms so a mark added or removed by the last focus change is painted
        // before the grab.
        repaint();
        QTest::qWait(20);
        QWidget* parent = widget->parentWidget();
        // Grows the rectangle by 4 px on each side and clips it to the parent: a widget at 0,10
        // 100x30 becomes -4,6 108x38, clipped to 0,6 104x38 in a wide enough parent.
        const QRect area = widget->geometry().adjusted(-4, -4, 4, 4).intersected(parent->rect());
        // Grabbing from the parent includes siblings drawn over the widget's edge, such as a ring
        // that is the parent's child.
        return parent->grab(area).toImage();
    }

    void focusByKeyboard(QWidget* widget) {
        // Tab as the reason makes the change look like keyboard navigation to the widget and to
        // anything that reacts to focus reasons.
        widget->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QVERIFY(widget->hasFocus());
    }

    void clearFocus(QWidget* widget) {
        widget->clearFocus();
        // Moving the focus to the window makes sure the widget loses it, and processEvents
        // delivers the focus-out before the check.
        window_->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        QVERIFY(!widget->hasFocus());
    }

private slots:
    void initTestCase() {
        // Three boards, one per part family the tests use; their serials are what pickBoard and
        // entryOf look for.
        sim_ = std::make_unique<SimRig>(
            std::vector<std::string>{"--address", kHost.toStdString(), "--verbose", "0", "--fast", "--board",
                                     "id=1,part=TQS7410D-10,serial=SNSAR1,fw=25.05.001", "--board",
                                     "id=2,part=TQD824R,serial=SNDS2,fw=25.05.001,mode=3", "--board",
                                     "id=3,part=TQV6KMB24,serial=SNDAC3,fw=25.05.001,mode=3"});
        // A simulator that failed to start stops the whole run here with its error text.
        QVERIFY2(sim_->ok(), sim_->error().c_str());
        context_ = std::make_unique<AppContext>(
            AppContextSetup{.paths = BindingPaths{VRL_QVTR_DAL_PATH, QStringLiteral(VRL_STAGE_DIR)}});
        initMyLibrary(context_->licences);
        HomePageServices services;
        services.installPrefix = QStringLiteral("/opt/varnello");
        // These lambdas capture this and read context_ when called, so they always see the present
        // connection state.
        services.fwMode = [this] { return context_->connectionController.fwMode; };
        services.isDataExchGoingOn = [this] { return context_->connectionController.isDataExchGoingOn(); };
        // The clock always returns the same instant, so anything the window shows from it is
        // identical in every run and every shot.
        services.utcClock = [] {
            return std::chrono::system_clock::time_point(std::chrono::milliseconds(1741083330123));
        };
        window_ = std::make_unique<MainWindow>(*context_, services);
        window_->show();
        // Geometry and grabs are only meaningful once the window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    void cleanupTestCase() {
        window_.reset();
        // context_ may be null if initTestCase failed before creating it.
        if (context_) context_->genericComm.cleanupResources();
        context_.reset();
        sim_.reset();
    }

    // Enter in the host field connects as the Connect button does.
    void enterInHostFieldConnects() {
        // This must run before any test that calls pickBoard, which is why it is declared first:
        // it expects the host not to be connected yet.
        QVERIFY(!context_->connectionModel.hostConnected);
        QLineEdit* host = bar()->hostController();
        host->setText(kHost);
        focusByKeyboard(host);
        QTest::keyClick(host, Qt::Key_Return);
        repaint();
        QVERIFY(context_->connectionModel.hostConnected);
        // After connecting, the device list must include the SAR board.
        QVERIFY(!entryOf(QStringLiteral("SNSAR1")).isEmpty());
    }

    void minimumSize() {
        const QSize minimum = window_->minimumSize();
        // The window must not go below 640x480, and its minimum must fit within the 1280x800 used
        // elsewhere.
        QVERIFY2(minimum.width() >= 640 && minimum.height() >= 480,
                 qPrintable(QStringLiteral("minimum %1x%2").arg(minimum.width()).arg(minimum.height())));
        qInfo("minimum size %dx%d", minimum.width(), minimum.height());
        QVERIFY(minimum.width() <= 1280 && minimum.height() <= 800);
        // QWidget::resize clamps to the minimum size, so asking for 400x300 must leave the window
        // at exactly its minimum.
        window_->resize(400, 300);
        QApplication::processEvents();
        QCOMPARE(window_->size(), minimum);
    }

    // A window made smaller than its minimum by a window manager that ignores the hint (here:
    // the platform window resized under the widget) keeps its page whole, scrolled, with nothing
    // laid over anything.
    void forcedBelowTheMinimumScrolls() {
        pickBoard(QStringLiteral("SNSAR1"));
        setPanels(false, false);
        // Resizing the platform window directly bypasses the widget's own clamp, which is how a
        // window manager ignoring the hint is imitated.
        window_->windowHandle()->resize(640, 480);
        QApplication::processEvents();
        repaint();
        // All values are read before the window is restored, so the restore still happens when a
        // check below fails and returns early.
        const QSize forced = window_->size();
        const QStringList faults = layoutFaults(window_.get());
        const QSize page = home()->size();
        const QSize least = home()->minimumSizeHint();
        save(window_->grab(), QStringLiteral("forced_640x480"));
        window_->resize(1280, 800);
        QApplication::processEvents();
        QCOMPARE(forced, QSize(640, 480));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n  "))));
        // The page keeping at least its minimum size hint while the window is smaller means the
        // page is scrolled rather than squeezed.
        QVERIFY(page.width() >= least.width() && page.height() >= least.height());
    }

    void everyTabAtTheMinimumSize_data() {
        QTest::addColumn<QString>("serial");
        // The data tag becomes part of the shot name, for example "minimum_sar_tab0_dark".
        QTest::newRow("sar") << "SNSAR1";
        QTest::newRow("delta-sigma generic SPI") << "SNDS2";
    }
    void everyTabAtTheMinimumSize() {
        QFETCH(QString, serial);
        pickBoard(serial);
        setPanels(false, false);
        window_->resize(window_->minimumSize());
        QApplication::processEvents();
        QCOMPARE(window_->size(), window_->minimumSize());
        checkEveryTab(QStringLiteral("minimum_") + QTest::currentDataTag());
    }

    // The DAC part's screen and the firmware-update mode fit the minimum size too.
    void otherScreensAtTheMinimumSize() {
        setPanels(false, false);
        window_->resize(window_->minimumSize());
        pickBoard(QStringLiteral("SNDAC3"));
        // The board's mode is shared by the delta-sigma and DAC families: the user picks the family.
        for (const QString& family : context_->settingsModel.deviceFamilies) {
            // Every family whose name starts with this prefix is selected in turn, so the last
            // such family in the list is the one that stays.
            if (family.startsWith(QStringLiteral("TQV6"))) bar()->onFamilySelected(family);
        }
        repaint();
        // The board must now be shown as a DAC part.
        QCOMPARE(context_->device.info.family.deviceType, DeviceType::mdt_DAC);
        for (const bool firmware : {false, true}) {
            // The second pass switches into firmware-update mode; it is switched back with 0 after
            // the loop.
            if (firmware) bar()->onModeToggled(1);
            repaint();
            for (const bool light : {false, true}) {
                setTheme(light);
                QCOMPARE(home()->size(), home()->parentWidget()->size());
                const QStringList faults = layoutFaults(window_.get());
                QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n  "))));
                save(window_->grab(), QStringLiteral("minimum_") +
                                          (firmware ? QStringLiteral("firmware_mode") : QStringLiteral("dac")) +
                                          (light ? QStringLiteral("_light") : QStringLiteral("_dark")));
            }
        }
        bar()->onModeToggled(0);
        setTheme(false);
        // Leaves the window at the size the next test expects.
        window_->resize(1280, 800);
    }

    // Settings and Register View open side by side at 1280x800 leave the plot its width.
    void everyTabWithBothSidePanels() {
        pickBoard(QStringLiteral("SNDS2"));
        // The size is set before the panels open, so both panels share 1280x800 with the page.
        window_->resize(1280, 800);
        setPanels(true, true);
        QApplication::processEvents();
        QCOMPARE(window_->size(), QSize(1280, 800));
        QVERIFY(home()->settingsPanel()->isVisible());
        QVERIFY(home()->registerPanel()->isVisible());
        // The settings' rows show whole above the registers.
        auto* settings = home()->settingsPanel()->findChild<QScrollArea*>();
        QVERIFY(settings);
        // Neither scroll bar visible means every settings row shows whole.
        QVERIFY(!settings->horizontalScrollBar()->isVisible());
        QVERIFY(!settings->verticalScrollBar()->isVisible());
        // Every register row fits the column, its editor beside or below its label.
        QStringList rowFaults = registerRowFaults(home()->registerView());
        QVERIFY2(rowFaults.isEmpty(), qPrintable(rowFaults.join(QStringLiteral("\n  "))));
        checkEveryTab(QStringLiteral("both_panels_1280x800"));
        // The panels stay whole when the window is as small as it goes.
        window_->resize(window_->minimumSize());
        QApplication::processEvents();
        repaint();
        QCOMPARE(home()->size(), home()->parentWidget()->size());
        const QStringList faults = layoutFaults(window_.get());
        save(window_->grab(), QStringLiteral("both_panels_minimum"));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n  "))));
        rowFaults = registerRowFaults(home()->registerView());
        QVERIFY2(rowFaults.isEmpty(), qPrintable(rowFaults.join(QStringLiteral("\n  "))));
        // The settings rows must still need no vertical scrolling at the minimum size.
        QVERIFY(!settings->verticalScrollBar()->isVisible());
        setPanels(false, false);
        window_->resize(1280, 800);
    }

    // A drop-down, the bar's and the ribbon's buttons, a zoom button and a text field each show a
    // mark while they have the keyboard's focus, in both themes.
    void focusMark_data() {
        // Each row names a control by its accessible name; the host field is found by the same
        // text used as its tooltip.
        QTest::addColumn<QString>("control");
        QTest::newRow("drop-down") << "Part";
        QTest::newRow("bar button") << "Refresh device list";
        QTest::newRow("ribbon button") << "Settings";
        QTest::newRow("zoom button") << "Autoscale Y axis!";
        QTest::newRow("toolbar button") << "Single acquisition";
        QTest::newRow("tab bar") << "Analysis tabs";
        QTest::newRow("text field") << connection_texts::kHostTooltip;
    }
    void focusMark() {
        QFETCH(QString, control);
        pickBoard(QStringLiteral("SNSAR1"));
        QWidget* widget = nullptr;
        // When several visible controls share the name, the last one found is used.
        for (QWidget* candidate : window_->findChildren<QWidget*>()) {
            if (candidate->isVisible() && isControl(candidate) && candidate->accessibleName() == control)
                widget = candidate;
        }
        QVERIFY2(widget, qPrintable(control));
        // A control that cannot take the focus by Tab could never show a keyboard mark.
        QVERIFY(widget->focusPolicy() & Qt::TabFocus);
        for (const bool light : {false, true}) {
            setTheme(light);
            // Focus is cleared first so the baseline is grabbed without a mark.
            clearFocus(widget);
            const QImage without = around(widget);
            focusByKeyboard(widget);
            const QImage with = around(widget);
            QCOMPARE(with.size(), without.size());
            // A mark is a line of changed pixels at least around most of the control.
            int changed = 0;
            for (int y = 0; y < with.height(); ++y) {
                for (int x = 0; x < with.width(); ++x) {
                    if (with.pixel(x, y) != without.pixel(x, y)) ++changed;
                }
            }
            // Half the true perimeter: a 100x30 control needs at least 130 changed pixels in the
            // grab.
            const int perimeter = widget->width() + widget->height();
            QVERIFY2(changed >= perimeter, qPrintable(QStringLiteral("%1 pixels changed, %2 wanted (%3)")
                                                          .arg(changed)
                                                          .arg(perimeter)
                                                          .arg(light ? "light" : "dark")));
            // Only the drop-down and the bar button are shot, using their grandparent's geometry
            // grown by 8 px and clipped to the bar.
            if (control == QStringLiteral("Part") || control == QStringLiteral("Refresh device list")) {
                const QString name = control == QStringLiteral("Part") ? QStringLiteral("focused_drop_down")
                                                                       : QStringLiteral("focused_button");
                const QRect area = widget->parentWidget()->parentWidget()->geometry().adjusted(-8, -8, 8, 8);
                save(bar()->grab(area.intersected(bar()->rect())),
                     name + (light ? QStringLiteral("_light") : QStringLiteral("_dark")));
            }
            // Focus is cleared again so the next theme and the next test start without a mark.
            clearFocus(widget);
        }
        setTheme(false);
    }

    // Tab walks the focus chain of the window with both panels open; each control it reaches
    // carries the ring, whatever its kind.
    void tabWalksTheRing() {
        pickBoard(QStringLiteral("SNDS2"));
        setPanels(true, true);
        // The walk starts at the host field; 120 Tab presses are enough to pass every control the
        // test expects.
        bar()->hostController()->setFocus(Qt::TabFocusReason);
        QSet<QWidget*> reached;
        for (int step = 0; step < 120; ++step) {
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused);
            // FocusMark::controlOf gives the control the mark is expected to follow for the
            // focused widget.
            QWidget* control = FocusMark::controlOf(focused);
            // Rows the register panel rebuilds meanwhile may take the focus with them to the window.
            if (home()->isAncestorOf(control)) {
                // The ring must be a direct child of the control's parent, visible, and covering
                // the control's whole rectangle.
                QCOMPARE(home()->focusMark()->markedWidget(), control);
                auto* ring = control->parentWidget()->findChild<FocusRing*>(QString(), Qt::FindDirectChildrenOnly);
                QVERIFY2(ring && ring->isVisible() && ring->geometry().contains(control->geometry()),
                         qPrintable(describe(control)));
                reached.insert(control);
            }
            // The key goes to whichever widget has the focus now, so the focus moves on along the
            // chain.
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        // The walk met the bar, the ribbon, the panels and the analysis tab.
        QVERIFY(reached.contains(bar()->hostController()));
        QVERIFY(reached.contains(home()->ribbon()->settingsButton()));
        // At least 20 distinct controls must have been reached.
        QVERIFY2(reached.size() >= 20, qPrintable(QString::number(reached.size())));
        setPanels(false, false);
    }

    // Every visible control has a name, a role for its kind and its value; a checkable button's
    // toggle action changes what it stands for, as a click does.
    void accessibilityTree() {
        pickBoard(QStringLiteral("SNDS2"));
        setPanels(true, true);
        QStringList faults;
        for (QWidget* widget : window_->findChildren<QWidget*>()) {
            if (!widget->isVisible() || !isControl(widget)) continue;
            // Line edits inside spin boxes and combos take their name from the composite around
            // them, so they are not checked on their own.
            if (qobject_cast<QLineEdit*>(widget) && widget->parentWidget() &&
                (qobject_cast<QAbstractSpinBox*>(widget->parentWidget()) ||
                 qobject_cast<QComboBox*>(widget->parentWidget())))
                continue;  // named by its composite
            if (qobject_cast<QToolButton*>(widget) && qobject_cast<QTabBar*>(widget->parentWidget()))
                continue;  // the tab bar's own scroll arrows
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
            if (iface == nullptr || !iface->isValid()) {
                faults << describe(widget) + QStringLiteral(": no accessible object");
                continue;
            }
            // Every remaining control must carry an accessible name.
            if (iface->text(QAccessible::Name).isEmpty()) faults << describe(widget) + QStringLiteral(": no name");
            const QAccessible::Role role = iface->role();
            QAccessible::Role wanted = QAccessible::NoRole;
            if (auto* combo = qobject_cast<QComboBox*>(widget)) {
                wanted = QAccessible::ComboBox;
                // A combo passes if its current text is read either as its value or as its name.
                if (iface->text(QAccessible::Value) != combo->currentText() &&
                    iface->text(QAccessible::Name) != combo->currentText())
                    faults << describe(widget) + QStringLiteral(": value not read");
            } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
                wanted = QAccessible::EditableText;
                // Only normal echo mode is compared, since the other modes hide or mask the typed
                // text.
                if (edit->echoMode() == QLineEdit::Normal && iface->text(QAccessible::Value) != edit->text())
                    faults << describe(widget) + QStringLiteral(": value not read");
            } else if (qobject_cast<QTabBar*>(widget)) {
                wanted = QAccessible::PageTabList;
            } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) {
                wanted = QAccessible::SpinBox;
                if (iface->text(QAccessible::Value) != spin->text())
                    faults << describe(widget) + QStringLiteral(": value not read");
            } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                // A checkable button may report Button, CheckBox or RadioButton, so its own role
                // is taken as wanted and checked against those three just below; a plain button
                // may be Button or PushButton, and any other role stays compared with Button.
                wanted = button->isCheckable() ? role : QAccessible::Button;
                if (button->isCheckable()) {
                    if (role != QAccessible::Button && role != QAccessible::CheckBox &&
                        role != QAccessible::RadioButton)
                        faults << describe(widget) + QStringLiteral(": role %1").arg(int(role));
                    if (iface->state().checkable == 0) faults << describe(widget) + QStringLiteral(": not checkable");
                    if (bool(iface->state().checked) != button->isChecked())
                        faults << describe(widget) + QStringLiteral(": checked state not read");
                } else if (role == QAccessible::Button || role == QAccessible::PushButton) {
                    wanted = role;
                }
            }
            // For example a QComboBox that reports Button is listed as "role 43, 46 wanted", with
            // the role numbers as QAccessible defines them.
            if (role != wanted)
                faults << describe(widget) + QStringLiteral(": role %1, %2 wanted").arg(int(role)).arg(int(wanted));
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n  "))));

        // The toggle of each checkable button on the ribbon and the zoom row reaches the models.
        HomePageController& homePage = context_->homePageController;
        ChartModel& chart = context_->chartModel;
        // Each toggle pairs a button's accessible name with a reader of the model value its action
        // must change.
        struct Toggle {
            QString name;
            std::function<bool()> state;
        };
        const std::vector<Toggle> toggles = {
            {QStringLiteral("Settings"), [&homePage] { return homePage.settingsVisible; }},
            {QStringLiteral("Results"), [&homePage] { return homePage.metricsVisible; }},
            {QStringLiteral("Register View"), [&homePage] { return homePage.registerViewVisible; }},
            {QStringLiteral("Autoscale Y axis!"), [&chart] { return chart.autoscale; }},
            {QStringLiteral("This is vertical zoom!"), [&chart] { return !chart.horizontalZoom; }},
            {QStringLiteral("FW update mode"), [this] { return context_->connectionController.fwMode; }},
        };
        for (const Toggle& toggle : toggles) {
            QAbstractButton* button = nullptr;
            // The last visible button with the name is used.
            for (QAbstractButton* candidate : window_->findChildren<QAbstractButton*>()) {
                if (candidate->isVisible() && candidate->accessibleName() == toggle.name) button = candidate;
            }
            QVERIFY2(button, qPrintable(toggle.name));
            const bool before = toggle.state();
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
            QAccessibleActionInterface* actions = iface->actionInterface();
            QVERIFY2(actions, qPrintable(toggle.name));
            // The toggle action is preferred; buttons that do not offer it are pressed instead.
            const QString action = actions->actionNames().contains(QAccessibleActionInterface::toggleAction())
                                       ? QAccessibleActionInterface::toggleAction()
                                       : QAccessibleActionInterface::pressAction();
            actions->doAction(action);
            repaint();
            // One action must change the model value.
            QVERIFY2(toggle.state() != before, qPrintable(toggle.name));
            if (toggle.name == QStringLiteral("This is vertical zoom!")) {
                // Vertical zoom is set back through the model rather than by a second action.
                chart.horizontalZoom = true;
            } else if (toggle.name == QStringLiteral("FW update mode")) {
                // The other button of the pair is the way back.
                for (QAbstractButton* other : window_->findChildren<QAbstractButton*>()) {
                    if (other->isVisible() && other->accessibleName() == QStringLiteral("Connection mode")) {
                        // Leaving firmware-update mode is done through the "Connection mode"
                        // button, with the same action.
                        QAccessible::queryAccessibleInterface(other)->actionInterface()->doAction(action);
                    }
                }
            } else {
                // For the rest a second action on the same button must undo the first.
                QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(action);
            }
            repaint();
            // Each toggle must leave its model value as it found it.
            QCOMPARE(toggle.state(), before);
        }
        setPanels(false, false);
    }
};

// QTEST_MAIN creates the application and runs the private slots in order; the moc include is
// needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(WindowLayoutShots)
#include "window_layout_shots.moc"
