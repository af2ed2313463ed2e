// The analysis panel over the real library and the simulator: tabs and their status texts, the
// refusals without a board, a single shot of each analysis filling its plot, continuous
// acquisition started and stopped, a recording and the result files saved into Downloads, and
// screenshots of each tab after a real analysis in both themes.
#include <QtTest>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTabBar>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <optional>

#include "dal/core/qvtr_dal.h"
#include "gui/backend/connection/connection_controller.h"
#include "gui/backend/connection/connection_model.h"
#include "gui/backend/results/fft_result.h"
#include "gui/screens/analysis/metrics_card.h"
#include "gui/screens/analysis/panel/analysis_panel.h"
#include "gui/screens/analysis/panel/analysis_panel_state.h"
#include "gui/screens/analysis/panel/analysis_tab_body.h"
#include "gui/screens/analysis/panel/analysis_toolbar.h"
#include "gui/screens/analysis/panel/result_save_worker.h"
#include "gui/screens/analysis/panel/zoom_mode_row.h"
#include "gui/screens/charts/chart_view_state.h"
#include "gui/screens/charts/zoomable_chart.h"
#include "gui/screens/mainwindow/app_theme.h"
#include "gui/screens/mainwindow/main_window.h"
#include "gui/screens/mainwindow/my_home_page.h"
#include "panel_rig.h"
#include "platform/shared_library.h"
#include "tests/gui/support/event_loop_wait.h"

using namespace vrlgui;
using namespace vrlgui::test;

namespace {

// Every file check in this test goes through the platform's writable Downloads location, the
// folder the panel saves into when the rig has no saver of its own.
QString downloads() { return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation); }

// Only CSV files whose names begin with the prefix, sorted by name. The result tests expect an
// empty list before a save and exactly one name after it, so a leftover file with the same prefix
// would break them.
QStringList downloadsStartingWith(const QString& prefix) {
    return QDir(downloads()).entryList({prefix + "*.csv"}, QDir::Files, QDir::Name);
}

// Removes every plain file in Downloads, CSV or not, so that the later file counts start from
// zero. Subfolders are left in place.
void clearDownloads() {
    QDir dir(downloads());
    for (const QString& name : dir.entryList(QDir::Files)) dir.remove(name);
}

// A missing or unreadable file reads as an empty array. The caller's content checks then fail on
// it rather than the test stopping here.
QByteArray readDownload(const QString& name) {
    QFile file(QDir(downloads()).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True as soon as one value differs from zero, so an empty vector gives false.
bool anyNonZero(const std::vector<double>& values) {
    return std::any_of(values.begin(), values.end(), [](double v) { return v != 0.0; });
}

// The spectrum's fundamental and harmonic markers follow its trace, the input and signal
// spectra and the noise floor.
bool marksTones(const ChartView& spectrum) {
    // Any series from this index on that has at least one point counts as a marked tone. A view
    // with three or fewer series gives false.
    constexpr std::size_t firstTone = 3;
    for (std::size_t k = firstTone; k < spectrum.seriesCount(); ++k) {
        if (!spectrum.xValues[k].empty()) return true;
    }
    return false;
}

// No acquisition of any kind is going on in the real library, which the program has loaded.
bool libraryIsIdle() {
    // The handle and both bindings are static, so they are made once per process on the first call
    // and reused by every poll of a waitFor.
    static const auto library = vrl::platform::SharedLibrary::Open(VRL_QVTR_DAL_PATH);
    if (!library) return false;
    static const auto ongoing = library->Bind<ApiErrorCode (*)(bool*)>("QVTR_DAL_IsAcquisitionOngoing");
    static const auto singleShot = library->Bind<ApiErrorCode (*)(bool*)>("QVTR_DAL_IsSingleShotAcquisition");
    // The result is idle only when both queries return 0 and both report false. A failed open, a
    // missing symbol or a nonzero return counts as busy, so a waiting caller keeps polling until
    // its timeout.
    bool acquiring = true;
    bool shooting = true;
    return ongoing != nullptr && singleShot != nullptr && ongoing(&acquiring) == 0 && !acquiring &&
           singleShot(&shooting) == 0 && !shooting;
}

// This static is separate from the one in libraryIsIdle and is also opened only on the first call.
// Callers get null when that open failed.
const vrl::platform::SharedLibrary* loadedLibrary() {
    static const auto library = vrl::platform::SharedLibrary::Open(VRL_QVTR_DAL_PATH);
    return library ? &*library : nullptr;
}

// The engine's own metrics of the last histogram or INL/DNL analysis, read from the library.
struct EngineMetrics {
    double offset = 0;
    double range = 0;
    double maxCode = 0;
    double minCode = 0;
    double maxInl = 0;
    double maxDnl = 0;
};

// The fractional metrics below are integers divided by this multiplier. A missing symbol, a
// failing call or a multiplier of zero or less gives none, so no later division is by zero or by a
// negative value.
std::optional<double> idnlMultiplier() {
    const auto* library = loadedLibrary();
    if (library == nullptr) return std::nullopt;
    const auto multiplier = library->Bind<ApiErrorCode (*)(int32_t*)>("QVTR_DAL_IDNL_GetRealOutputValuesMultiplier");
    int32_t m = 0;
    if (multiplier == nullptr || multiplier(&m) != 0 || m <= 0) return std::nullopt;
    return m;
}

// Reads the histogram's code limits, data range and offset. If any symbol is missing or any call
// fails, the whole result is none rather than partly filled. The INL and DNL fields stay zero, and
// compareCard skips them for a histogram.
std::optional<EngineMetrics> engineHistogram() {
    const auto* library = loadedLibrary();
    const std::optional<double> m = idnlMultiplier();
    if (library == nullptr || !m) return std::nullopt;
    using Scalar = ApiErrorCode (*)(int32_t*);
    const auto minCode = library->Bind<Scalar>("QVTR_DAL_IDNL_GetHistMinCode");
    const auto maxCode = library->Bind<Scalar>("QVTR_DAL_IDNL_GetHistMaxCode");
    const auto range = library->Bind<Scalar>("QVTR_DAL_IDNL_GetHistDataRange");
    const auto offset = library->Bind<ApiErrorCode (*)(int32_t*, int32_t*)>("QVTR_DAL_IDNL_GetHistOffset");
    int32_t lo = 0, hi = 0, span = 0, whole = 0, fraction = 0;
    // The null checks come first in the chain, so short-circuiting keeps every call away from an
    // unbound pointer.
    if (minCode == nullptr || maxCode == nullptr || range == nullptr || offset == nullptr || minCode(&lo) != 0 ||
        maxCode(&hi) != 0 || range(&span) != 0 || offset(&whole, &fraction) != 0)
        return std::nullopt;
    EngineMetrics e;
    e.minCode = lo;
    e.maxCode = hi;
    e.range = span;
    // The multiplier is a double, so the fraction divides in floating point. For example, a
    // multiplier of 1000 with whole 3 and fraction 250 gives 3 + 0.25 = 3.25.
    e.offset = whole + fraction / *m;
    return e;
}

// Reads the metrics block of the last INL analysis and uses only its first entry.
std::optional<EngineMetrics> engineInl() {
    const auto* library = loadedLibrary();
    const std::optional<double> m = idnlMultiplier();
    if (library == nullptr || !m) return std::nullopt;
    const auto metrics = library->Bind<ApiErrorCode (*)(const IdnlMetrics**, int32_t*)>("QVTR_DAL_IDNL_GetMetrics");
    const IdnlMetrics* block = nullptr;
    int32_t count = 0;
    // A call that fails, hands back no block, or reports fewer entries than
    // QVTR_IDNL_METRICS_COUNT is treated as no result.
    if (metrics == nullptr || metrics(&block, &count) != 0 || block == nullptr || count < QVTR_IDNL_METRICS_COUNT)
        return std::nullopt;
    EngineMetrics e;
    // The offset is scaled as in the histogram reader, and the maximum INL and DNL get the same
    // division. All three then compare directly with the card's decimal texts.
    e.offset = block->offsetIdealInteger + block->offsetIdealFraction / *m;
    e.range = block->dataRange;
    e.minCode = block->minCode;
    e.maxCode = block->maxCode;
    e.maxInl = block->maxInl / *m;
    e.maxDnl = block->maxDnl / *m;
    return e;
}

// Builds the event at a floating-point widget position and derives the global position from it.
// sendEvent delivers it at once, so the chart has handled the press or release when the call
// returns. The button argument is the one that changed; held is the buttons still down after the
// event.
void sendMouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

}  // namespace

// Qt Test runs the private slots in declaration order, all on the one rig made in initTestCase.
// Later slots depend on what earlier ones leave behind: the connected board, the emptied Downloads
// folder, the zoom mode and the last results. Reordering or removing a slot can therefore break
// the ones after it.
class PanelSimTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PanelRig> rig_;

    AnalysisPanel* panel() const { return rig_->panel; }
    AppContext& app() const { return *rig_->context; }
    // Goes through whichever tab is current, so after a tap it must be read again rather than
    // kept.
    AnalysisToolbar* toolbar() const { return panel()->currentTab()->toolbar(); }

    // Clicks the centre of the tab's rectangle as a user would, so both the tab bar's own handling
    // and the window's tab handler run. It then repaints so the panel shows the models the tap
    // changed.
    void tapTab(int index) {
        const QRect rect = panel()->tabBar()->tabRect(index);
        QTest::mouseClick(panel()->tabBar(), Qt::LeftButton, Qt::NoModifier, rect.center());
        rig_->repaint();
    }

    // A single shot of the current tab's analysis, until its completion has been handled.
    bool singleShot() {
        // The repaint comes first so the button's enabled state matches the models. A disabled
        // button means no shot is tried and the call returns false.
        rig_->repaint();
        if (!toolbar()->singleButton()->isEnabled()) return false;
        AnalysisController& analysis = app().analysisController;
        // This copy lets the bit analysis, which posts no completion status, be recognised as done
        // by a change in its sample bytes.
        const std::vector<int> bytesBefore = analysis.sampleBytes;
        QTest::mouseClick(toolbar()->singleButton(), Qt::LeftButton);
        // The release of the acquisition may end the single-shot flag before the result arrives:
        // wait for the completion's status text, or the bits when the bit analysis has none.
        const bool done = waitFor(
            [&] {
                // As long as the single-shot flag is up the shot counts as running, whatever else
                // has already changed.
                if (analysis.singleShot) return false;
                if (analysis.analysis == Analysis::byte) return analysis.sampleBytes != bytesBefore;
                return !QString::fromStdString(app().analysisModel.statusText).startsWith("Started analysis");
            },
            60000);
        // The final repaint lets callers read plots and cards that already show the result.
        rig_->repaint();
        return done;
    }

    // Gives one value text per card row, in row order. The list is empty when the current tab has
    // no card, so two such lists compare equal.
    QStringList metricTexts() const {
        QStringList texts;
        MetricsCard* card = panel()->currentTab()->metricsCard();
        for (int row = 0; card != nullptr && row < card->rowCount(); ++row) texts << card->valueText(row);
        return texts;
    }

    // The current card's value of a metric, read back as a number; none when the row is missing
    // or its text is no number.
    std::optional<double> cardValue(const QString& name) const {
        // The first row with a matching name decides. A value such as " 12.50 " trims and reads as
        // 12.5, while a text that is no number gives none without looking at later rows.
        MetricsCard* card = panel()->currentTab()->metricsCard();
        for (int row = 0; card != nullptr && row < card->rowCount(); ++row) {
            if (card->nameText(row) != name) continue;
            bool ok = false;
            const double value = card->valueText(row).trimmed().toDouble(&ok);
            return ok ? std::optional<double>(value) : std::nullopt;
        }
        return std::nullopt;
    }

    // Every metric of the card equals the engine's, to the card's decimals.
    void compareCard(const EngineMetrics& engine, bool inl) {
        // The whole card, joined by bars, goes into every failure message, so one mismatch shows
        // all the values on display.
        const QString shown = metricTexts().join(" | ");
        // A failing check returns from this lambda only, not from compareCard. That is why the
        // linearity slot asks QTest::currentTestFailed after each shot.
        const auto near = [&](const QString& name, double expected, double tolerance) {
            const std::optional<double> value = cardValue(name);
            QVERIFY2(value.has_value(), qPrintable(name + ": " + shown));
            QVERIFY2(std::abs(*value - expected) <= tolerance,
                     qPrintable(QStringLiteral("%1 %2, engine %3: %4").arg(name).arg(*value).arg(expected).arg(shown)));
        };
        // The offset may differ by 1e-6. The code limits and the data range must match exactly,
        // and INL and DNL may differ by 0.005.
        near("Offset", engine.offset, 1e-6);
        near("Data Range", engine.range, 0);
        near("Maximum Code", engine.maxCode, 0);
        near("Minimum Code", engine.minCode, 0);
        if (inl) {
            near("Maximum INL", engine.maxInl, 0.005);
            near("Maximum DNL", engine.maxDnl, 0.005);
        }
        // An unfilled engine result and an unfilled card would agree on every zero above, so a
        // zero range is refused here.
        QVERIFY2(engine.range > 0, qPrintable(shown));
    }

    // The folder comes from the build's VRL_SCREENSHOT_DIR and is created on demand. A repaint and
    // one round of pending events let layout and painting settle before the grab. A failed save
    // fails the test.
    void saveShot(const QString& name) {
        QDir().mkpath(QStringLiteral(VRL_SCREENSHOT_DIR));
        rig_->repaint();
        QApplication::processEvents();
        QVERIFY(rig_->window->grab().save(QStringLiteral(VRL_SCREENSHOT_DIR "/") + name + ".png"));
    }

    // The settings model, the colour set, the home page frame and the widget styling all take the
    // theme, and then the shown window gets the matching background.
    void setTheme(int theme) {
        app().settingsModel.theme = theme;
        app().appColors.setTheme(theme);
        // As the settings panel's theme choice does it; the window's background is the frame's.
        const uint32_t background = theme == AppColors::kLightTheme ? 0xFFFFFFFF : 0xFF424242;
        app().homePageController.updateColor(background);
        applyTheme(app().appColors, background);
        QPalette palette;
        // With the resolve mask cleared, only the window role set just below overrides anything;
        // every other role still follows the inherited palette.
        palette.setResolveMask(0);
        palette.setColor(QPalette::Window, QColor::fromRgba(background));
        rig_->window->setPalette(palette);
        // Without auto-fill the window role is not painted behind the children, and the
        // screenshots would not show the background.
        rig_->window->setAutoFillBackground(true);
        rig_->repaint();
    }

private slots:
    // If the rig cannot be built, its error text becomes the failure message and Qt Test skips
    // every slot after this one.
    void initTestCase() {
        rig_ = std::make_unique<PanelRig>();
        QVERIFY2(rig_->ok(), qPrintable(rig_->error));
        app().settingsModel.samplesPerBin = 16;  // a linearity shot of 16 x 2^16 samples
        // Downloads is emptied before any slot saves, so the file counts in the result slots start
        // from zero.
        clearDownloads();
        setTheme(0);
        rig_->makePanel();  // built under the program's palette, as the window builds it
        rig_->repaint();
    }

    // The rig, and with it the window and the application context, is destroyed while QTEST_MAIN's
    // application object still exists.
    void cleanupTestCase() { rig_.reset(); }

    void tabLabelsFollowTheMode() {
        // The four labels for a SAR part, in tab order. The panel must open on the time-domain
        // tab.
        const QStringList sar{"Time Domain", "Spectral Analysis", "Linearity Analysis", "Bit Analysis"};
        QTabBar* tabs = panel()->tabBar();
        QCOMPARE(tabs->count(), 4);
        for (int i = 0; i < 4; ++i) QCOMPARE(tabs->tabText(i), sar[i]);
        QCOMPARE(panel()->currentIndex(), 0);
        // The mode is read at every repaint.
        OperationMode& mode = app().device.info.family.opMode;
        const OperationMode before = mode;
        // The mode is written straight into the device info, with no board change, to show that
        // the label comes from the repaint alone.
        mode = OperationMode::dop_gen_spi;
        rig_->repaint();
        QCOMPARE(tabs->tabText(2), QString("Histogram"));
        QVERIFY(panel()->tab(2)->histogramPlot() != nullptr);
        // The earlier mode is restored so that the later slots see SAR tabs again.
        mode = before;
        rig_->repaint();
        QCOMPARE(tabs->tabText(2), QString("Linearity Analysis"));
        // The zoom help text and the tooltip are only checked by how they begin.
        QVERIFY(panel()->zoomHelpText().startsWith("To zoom in dbl click"));
        QVERIFY(panel()->tab(1)->zoomModeRow()->horizontalButton()->toolTip().startsWith(
            "This is horizontal zoom!\nTo zoom in dbl click"));
    }

    void refusalsWithoutABoard_data() {
        QTest::addColumn<bool>("continuous");
        QTest::addColumn<QString>("notice");
        // Each button has its own refusal text, and each is compared in full.
        QTest::newRow("single") << false << "To acquire data connect to a host and an MCU first";
        QTest::newRow("continuous") << true << "To acquire data connect to a host and an Device first";
    }
    void refusalsWithoutABoard() {
        QFETCH(bool, continuous);
        QFETCH(QString, notice);
        rig_->repaint();
        // Without a board both buttons stay enabled, so the click reaches the handler and the
        // refusal comes from there.
        QToolButton* button = continuous ? toolbar()->continuousButton() : toolbar()->singleButton();
        QVERIFY(button->isEnabled());
        // The status is taken before the click so the test can show that the refusal leaves it
        // untouched.
        const QString status = QString::fromStdString(app().analysisModel.statusText);
        QTest::mouseClick(button, Qt::LeftButton);
        // A refusal is an informational notice, not an error, and it starts neither kind of
        // acquisition.
        QCOMPARE(rig_->lastNotice(), notice);
        QVERIFY(!rig_->lastNoticeWasError());
        QVERIFY(!app().analysisController.continuous);
        QVERIFY(!app().analysisController.singleShot);
        QCOMPARE(QString::fromStdString(app().analysisModel.statusText), status);
    }

    // Repaints keep the icons of the panel's buttons. An icon made afresh at every repaint takes
    // a new entry in the process's pixmap cache each time it is drawn: over a long continuous
    // analysis that grows the program by half a megabyte a minute.
    void repaintsKeepTheButtonIcons() {
        // The continuous flag is set by hand below, with no acquisition behind it, only to drive
        // the toolbar's play and stop looks. It must be false at the start.
        AnalysisController& analysis = app().analysisController;
        QVERIFY(!analysis.continuous);
        // A new QIcon object carries a new cache key, so equal maps mean each button kept the very
        // icon it had.
        const auto iconKeys = [this] {
            QMap<const QAbstractButton*, qint64> keys;
            for (const QAbstractButton* button : panel()->findChildren<QAbstractButton*>())
                keys.insert(button, button->icon().cacheKey());
            return keys;
        };
        rig_->repaint();
        const auto idle = iconKeys();
        // Three repaints in a row must each give the idle baseline again.
        for (int i = 0; i < 3; ++i) {
            rig_->repaint();
            QCOMPARE(iconKeys(), idle);
        }
        // The continuous button's two icons, play and stop, are each made once.
        analysis.continuous = true;
        rig_->repaint();
        const auto running = iconKeys();
        // Only the continuous button's icon changes between the two states; the set of buttons
        // stays the same.
        QCOMPARE(running.size(), idle.size());
        QVERIFY(running.value(toolbar()->continuousButton()) != idle.value(toolbar()->continuousButton()));
        rig_->repaint();
        QCOMPARE(iconKeys(), running);
        analysis.continuous = false;
        rig_->repaint();
        // Returning to idle must bring back the first icon object, not a fresh one that merely
        // looks the same.
        QCOMPARE(iconKeys(), idle);
        analysis.continuous = true;
        rig_->repaint();
        QCOMPARE(iconKeys(), running);
        // The flag is left false so later slots start from an idle toolbar.
        analysis.continuous = false;
        rig_->repaint();
    }

    void tappingATabSwitchesTheAnalysis_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("analysis");
        QTest::addColumn<QString>("status");
        // The rows run in order on one panel, so each tap starts from the tab the row before left.
        // The last row taps tab 0 while it is already current.
        QTest::newRow("spectrum") << 1 << int(Analysis::fft) << "Switched to analysis: FFT ";
        QTest::newRow("linearity") << 2 << int(Analysis::inl) << "Switched to analysis: INL ";
        QTest::newRow("bits") << 3 << int(Analysis::byte) << "Switched to analysis: Bit Analysis ";
        QTest::newRow("time again") << 0 << int(Analysis::codes) << "Switched to analysis: Codes ";
        QTest::newRow("time tapped twice") << 0 << int(Analysis::codes) << "Switched to analysis: Codes ";
    }
    void tappingATabSwitchesTheAnalysis() {
        QFETCH(int, index);
        QFETCH(int, analysis);
        QFETCH(QString, status);
        // Each row must add exactly one entry to the window's tap record, the repeated tap on tab
        // 0 included.
        const std::size_t taps = rig_->tabsTapped.size();
        // A leakage of 7 before every tap tells the spectral tab's reset to 2 apart from the other
        // tabs, which must leave it at 7.
        app().settingsModel.dcLeakage = 7;
        tapTab(index);
        QCOMPARE(rig_->tabsTapped.size(), taps + 1);
        QCOMPARE(rig_->tabsTapped.back(), index);
        QCOMPARE(panel()->currentIndex(), index);
        QCOMPARE(int(app().analysisController.analysis), analysis);
        QVERIFY2(QString::fromStdString(app().analysisModel.statusText).startsWith(status),
                 app().analysisModel.statusText.c_str());
        // The spectral tab resets both leakages to 2 kHz outside generic-SPI mode.
        QCOMPARE(app().settingsModel.dcLeakage, index == 1 ? 2.0 : 7.0);
        // Only the time tab saves raw data; the other three save processed data.
        QCOMPARE(toolbar()->saveButton()->toolTip(),
                 QString(index == 0 ? "Save single shot data" : "Save single shot processed data"));
    }

    // With a board and no shot, no tab has a result of its own: each Save says so and writes no
    // file (the models hold zeros, which would read as a perfect converter), and the histogram
    // tab draws no bars of the buffer's zeros.
    void savesWithNothingMeasuredWriteNoFile() {
        // This is the first slot to connect the board. The listing taken here is compared at the
        // end to show that no file appeared.
        QVERIFY(rig_->connectBoard());
        const QStringList before = QDir(downloads()).entryList(QDir::Files);
        // A refusal must add exactly one error notice and leave the save worker with no pending
        // job, so no file work is ever queued.
        const auto saveIsRefused = [&](const QString& tab) {
            const int notices = rig_->noticeCount();
            QTest::mouseClick(toolbar()->saveButton(), Qt::LeftButton);
            QCOMPARE(rig_->noticeCount(), notices + 1);
            QVERIFY2(rig_->lastNotice() == QString("Nothing was measured to save! No file was written."),
                     qPrintable(tab + ": " + rig_->lastNotice()));
            QVERIFY(rig_->lastNoticeWasError());
            QCOMPARE(panel()->actions().worker().pending(), 0);
        };
        // Each of the four SAR tabs is tried in turn, and its label names it in any failure
        // message.
        for (const int index : {0, 1, 2, 3}) {
            tapTab(index);
            saveIsRefused(panel()->tabBar()->tabText(index));
        }
        // With the delta-sigma board in generic-SPI mode, the third tab becomes the histogram tab.
        QVERIFY(rig_->pickBoard(PanelRig::kDeltaSigmaSerial));
        tapTab(2);
        QCOMPARE(panel()->tabBar()->tabText(2), QString("Histogram"));
        const ChartView& bars = panel()->currentTab()->histogramPlot()->data();
        // Either no series at all or an empty first series counts as no bars.
        QVERIFY(bars.seriesCount() == 0 || bars.xValues[0].empty());
        saveShot("histogram_before_a_shot");
        saveIsRefused("Histogram");
        QCOMPARE(QDir(downloads()).entryList(QDir::Files), before);
        // The SAR board and the time tab are restored for the single-shot slot that follows.
        QVERIFY(rig_->pickBoard(PanelRig::kSarSerial));
        tapTab(0);
    }

    void singleShotOfEachAnalysisFillsItsPlot_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("status");
        // The bit row leaves the expected status empty because that analysis posts none, so the
        // status check is skipped for it.
        QTest::newRow("codes") << 0 << "Sucessfully completed Code Acq.";
        QTest::newRow("FFT") << 1 << "Sucessfully completed FFT Analysis.";
        QTest::newRow("INL") << 2 << "Sucessfully completed INL Analysis.";
        QTest::newRow("bits") << 3 << "";
    }
    void singleShotOfEachAnalysisFillsItsPlot() {
        QFETCH(int, index);
        QFETCH(QString, status);
        // A board left connected by an earlier slot is reused; otherwise this slot connects one.
        if (!rig_->connectionModel->mcuConnected) QVERIFY(rig_->connectBoard());
        tapTab(index);
        // From cleared results, so the card must show the shot's own.
        app().connectionPeers.clearResults();
        rig_->repaint();
        const QStringList metricsBefore = metricTexts();
        QVERIFY(singleShot());
        if (!status.isEmpty()) {
            QVERIFY2(QString::fromStdString(app().analysisModel.statusText).startsWith(status),
                     app().analysisModel.statusText.c_str());
        }
        // The tab's metrics card shows the new result.
        QVERIFY(panel()->currentTab()->metricsCard() != nullptr);
        QVERIFY(panel()->currentTab()->settingsView() != nullptr);
        QVERIFY2(metricTexts() != metricsBefore, qPrintable(metricTexts().join(" | ")));
        AnalysisTabBody* tab = panel()->currentTab();
        const ChartView& plot = tab->plot()->data();
        QVERIFY(plot.seriesCount() > 0);
        switch (index) {
            case 0:
                // Both the displayed codes and the first series hold one value per configured
                // sample.
                QCOMPARE(int(app().analysisController.displayedCodes.size()), app().settingsModel.sampleCount);
                QCOMPARE(int(plot.yValues[0].size()), app().settingsModel.sampleCount);
                QVERIFY(anyNonZero(plot.yValues[0]));
                break;
            case 1:
                // The spectrum view carries ten series, and the fundamental power must be above
                // -20.
                QCOMPARE(plot.seriesCount(), std::size_t{10});
                QVERIFY(anyNonZero(plot.yValues[0]));
                QVERIFY(app().analysisController.getFFT().fundPower > -20.0);
                break;
            case 2:
                // One point per code of the 2^16 codes. The DNL plot must be filled as well as the
                // INL plot.
                QCOMPARE(int(plot.yValues[0].size()), 65536);
                QVERIFY(anyNonZero(plot.yValues[0]));
                QVERIFY(anyNonZero(tab->dnlPlot()->data().yValues[0]));
                break;
            default:
                QCOMPARE(plot.yValues[0].size(), std::size_t{18});  // two edges and 16 bits
                // The 16 bits come as two sample bytes.
                QCOMPARE(int(app().analysisController.sampleBytes.size()), 2);
                QVERIFY(anyNonZero(plot.yValues[0]));
                break;
        }
        // Each tab is captured in both themes, and theme 0 is set again before the next row.
        saveShot(QStringLiteral("tab%1_dark").arg(index));
        setTheme(1);
        saveShot(QStringLiteral("tab%1_light").arg(index));
        setTheme(0);
    }

    void resultFilesOfEachTab_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QByteArray>("head");
        // The codes file has no header, so its head is empty and it is checked by its lines
        // instead. The INL file's name counts 1M samples, the 16 x 2^16 of the linearity shot.
        QTest::newRow("codes") << 0 << "DataProcessing_Codes_16kSamples_" << QByteArray();
        QTest::newRow("FFT") << 1 << "DataProcessing_FFT_16kSamples_" << QByteArray("Freq(kHz),Input_PSD(dBFS),");
        QTest::newRow("INL") << 2 << "DataProcessing_INL_1MSamples_" << QByteArray("Code,INL(LSB),DNL(LSB),");
        QTest::newRow("bits") << 3 << "DataProcessing_Bit Analysis_16kSamples_" << QByteArray("Bit,Value\r\n15,");
    }
    void resultFilesOfEachTab() {
        QFETCH(int, index);
        QFETCH(QString, prefix);
        QFETCH(QByteArray, head);
        // Relies on the board that the earlier slots left connected.
        QVERIFY(rig_->connectionModel->mcuConnected);
        tapTab(index);
        // The tab's own shot: the shots before cleared the other tabs' results.
        QVERIFY(singleShot());
        // Downloads was emptied at the start and no earlier slot saved under this prefix, so no
        // such file may exist yet.
        QCOMPARE(downloadsStartingWith(prefix).size(), 0);
        const int notices = rig_->noticeCount();
        QTest::mouseClick(toolbar()->saveButton(), Qt::LeftButton);
        // The save finishes off the UI thread, so its notice is awaited rather than read straight
        // after the click.
        QVERIFY(waitFor([&] { return rig_->noticeCount() > notices; }));
        QCOMPARE(rig_->lastNotice(), QString("Succesfully saved data in Downloads"));
        QVERIFY(!rig_->lastNoticeWasError());
        const QStringList files = downloadsStartingWith(prefix);
        QCOMPARE(files.size(), 1);
        const QByteArray content = readDownload(files[0]);
        if (index == 0) {
            // One CR LF per sample, and the first line's number is the first displayed code, so
            // the file holds the codes as shown.
            QCOMPARE(content.count("\r\n"), app().settingsModel.sampleCount);
            QCOMPARE(content.left(content.indexOf("\r\n")).toInt(), app().analysisController.displayedCodes[0]);
        } else {
            // For the other tabs only the start of the header is compared; on failure its first 60
            // bytes are printed.
            QVERIFY2(content.startsWith(head), content.left(60).constData());
        }
        if (index == 3) {
            // The header and 16 bits, each row ended by CR LF.
            QCOMPARE(content.count("\r\n"), 17);
            QVERIFY(content.endsWith("\r\n"));
        }
    }

    void failedSaveIsAnErrorNotice() {
        // A saver that returns no path makes the save report failure.
        rig_->saver = [](const QString&, const QString&, const QByteArray&) -> std::optional<QString> {
            return std::nullopt;
        };
        // The panel takes the saver when it is made, so it is rebuilt for the new saver to apply.
        rig_->makePanel();
        rig_->repaint();
        tapTab(1);
        const int notices = rig_->noticeCount();
        QTest::mouseClick(toolbar()->saveButton(), Qt::LeftButton);
        QVERIFY(waitFor([&] { return rig_->noticeCount() > notices; }));
        QCOMPARE(rig_->lastNotice(), QString("Error when saving data"));
        QVERIFY(rig_->lastNoticeWasError());
        // Resetting the saver and rebuilding again sends saves back into Downloads for the slots
        // after this one.
        rig_->saver.reset();
        rig_->makePanel();
        tapTab(0);
    }

    void continuousButtonWaitsForOtherExchanges() {
        QVERIFY(rig_->connectionModel->mcuConnected);
        tapTab(1);
        AnalysisController& analysis = app().analysisController;
        QToolButton* continuous = toolbar()->continuousButton();
        QVERIFY(continuous->isEnabled());
        // Checked twice over: the disabled button swallows the click, and the handler called
        // directly refuses with an error notice.
        const auto refusedWhileBusy = [&] {
            // Repainted without running the event loop, so the exchange is still going on.
            panel()->refresh();
            QVERIFY(!continuous->isEnabled());
            QTest::mouseClick(continuous, Qt::LeftButton);
            QVERIFY(!analysis.continuous);
            // The handler, if reached anyway, refuses too.
            panel()->actions().continuousAcquisition();
            QVERIFY(!analysis.continuous);
            QCOMPARE(rig_->lastNotice(), QString("Refused: a data exchange is going on"));
            QVERIFY(rig_->lastNoticeWasError());
        };
        // A single shot: its completion is handled only once the event loop runs.
        QTest::mouseClick(toolbar()->singleButton(), Qt::LeftButton);
        // The flag is up before any event is processed, which keeps the exchange busy for the
        // checks that follow.
        QVERIFY(analysis.singleShot);
        refusedWhileBusy();
        // The button may be enabled again only after the exchange has ended in the event loop.
        QVERIFY(waitFor([&] { return !rig_->connectionController->isDataExchGoingOn(); }, 60000));
        rig_->repaint();
        QVERIFY(continuous->isEnabled());
        // Another exchange that is no continuous acquisition: a configuration change.
        rig_->connectionController->configChangeRunning = true;
        refusedWhileBusy();
        rig_->connectionController->configChangeRunning = false;
        rig_->repaint();
        QVERIFY(continuous->isEnabled());
    }

    void continuousStartedAndStopped() {
        QVERIFY(rig_->connectionModel->mcuConnected);
        // The single shots before may still be releasing the board in the library for a moment
        // after the program took their results; a start then would be refused.
        QVERIFY(waitFor([] { return libraryIsIdle(); }, 20000));
        tapTab(1);
        // The tooltip names the action a click will take: start while idle, stop while running.
        QCOMPARE(toolbar()->continuousButton()->toolTip(), QString("Start continuous acquisition"));
        QTest::mouseClick(toolbar()->continuousButton(), Qt::LeftButton);
        QVERIFY(app().analysisController.continuous);
        rig_->repaint();
        QCOMPARE(toolbar()->continuousButton()->toolTip(), QString("Stop continuous acquisition"));
        QVERIFY(toolbar()->continuousButton()->isEnabled());
        // While continuous acquisition runs, the single button is disabled, the save becomes a
        // one-sample save, and the left column ignores the mouse.
        QVERIFY(!toolbar()->singleButton()->isEnabled());
        QCOMPARE(toolbar()->saveButton()->toolTip(), QString("Save one sample of processed data"));
        QVERIFY(panel()->currentTab()->leftColumn()->testAttribute(Qt::WA_TransparentForMouseEvents));
        // Continuous FFT results arrive.
        const double before = app().analysisController.getFFT().fundFreq;
        app().analysisController.getFFT();
        // Waits, with waitFor's default limit, until a continuous FFT result with fundamental
        // power above -20 arrives.
        QVERIFY(waitFor([&] { return app().analysisController.getFFT().fundPower > -20.0; }));
        (void)before;
        // The single button ignores input; its handler refuses if reached anyway.
        QTest::mouseClick(toolbar()->singleButton(), Qt::LeftButton);
        QVERIFY(!app().analysisController.singleShot);
        // Called directly to show that the handler refuses too, with an error notice, and starts
        // no single shot.
        panel()->actions().singleAcquisition();
        QCOMPARE(rig_->lastNotice(), QString("Refused: a data exchange is going on"));
        QVERIFY(rig_->lastNoticeWasError());
        QVERIFY(!app().analysisController.singleShot);

        // A second click on the same button stops the acquisition. The flag drops at once, but the
        // exchange ends only in the event loop, hence the wait before the buttons are checked.
        QTest::mouseClick(toolbar()->continuousButton(), Qt::LeftButton);
        QVERIFY(!app().analysisController.continuous);
        QVERIFY(waitFor([&] { return !rig_->connectionController->isDataExchGoingOn(); }));
        rig_->repaint();
        QCOMPARE(toolbar()->continuousButton()->toolTip(), QString("Start continuous acquisition"));
        QVERIFY(toolbar()->singleButton()->isEnabled());
        QVERIFY(!panel()->currentTab()->leftColumn()->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    void recordingSavedIntoDownloads() {
        QVERIFY(rig_->connectionModel->mcuConnected);
        // One second keeps the recording short, and the save tooltip shows that value.
        app().settingsModel.secondsToSave = 1;
        tapTab(0);
        QTest::mouseClick(toolbar()->continuousButton(), Qt::LeftButton);
        QVERIFY(app().analysisController.continuous);
        rig_->repaint();
        QCOMPARE(toolbar()->saveButton()->toolTip(), QString("Save 1 seconds of data"));
        const int notices = rig_->noticeCount();
        QTest::mouseClick(toolbar()->saveButton(), Qt::LeftButton);
        // Saving starts on the click itself, and the save button stays disabled until the
        // recording ends.
        QVERIFY(app().settingsModel.savingCodes);
        rig_->repaint();
        QVERIFY(!toolbar()->saveButton()->isEnabled());
        // The number of codes the recording aims at, read while it runs. The written file must
        // have more CR LF-ended lines than this.
        const int toSave = app().settingsModel.codesToSave;
        // Up to sixty seconds for the recording and its write to end in a notice.
        QVERIFY(waitFor([&] { return rig_->noticeCount() > notices; }, 60000));
        QCOMPARE(rig_->lastNotice(), QString("Succesfully saved data in Downloads"));
        QVERIFY(!rig_->lastNoticeWasError());
        QVERIFY(!app().settingsModel.savingCodes);
        rig_->repaint();
        QVERIFY(toolbar()->saveButton()->isEnabled());
        // Exactly one file with the recording prefix, since none existed before.
        const QStringList files = downloadsStartingWith("Continuous_acq_16kSamples_");
        QCOMPARE(files.size(), 1);
        const QByteArray content = readDownload(files[0]);
        QVERIFY(content.count("\r\n") > toSave);
        // Stopped here so that the next slot starts idle.
        QTest::mouseClick(toolbar()->continuousButton(), Qt::LeftButton);
        QVERIFY(!app().analysisController.continuous);
    }

    void recordingCutShortByAStop() {
        QVERIFY(rig_->connectionModel->mcuConnected);
        // Sixty seconds ensures the stop arrives long before the recording could finish.
        app().settingsModel.secondsToSave = 60;
        tapTab(0);
        QTest::mouseClick(toolbar()->continuousButton(), Qt::LeftButton);
        QTest::mouseClick(toolbar()->saveButton(), Qt::LeftButton);
        QVERIFY(app().settingsModel.savingCodes);
        // Stopping in the middle of a recording ends the saving at once and reports an error
        // notice.
        QTest::mouseClick(toolbar()->continuousButton(), Qt::LeftButton);
        QVERIFY(!app().analysisController.continuous);
        QVERIFY(!app().settingsModel.savingCodes);
        QVERIFY(rig_->lastNotice().startsWith("Error when saving data"));
        QVERIFY(rig_->lastNoticeWasError());
        rig_->repaint();
        QVERIFY(toolbar()->saveButton()->isEnabled());
        // The seconds go back to 5, and the wait lets the stopped exchange finish so the next slot
        // is not refused.
        app().settingsModel.secondsToSave = 5;
        QVERIFY(waitFor([&] { return !rig_->connectionController->isDataExchGoingOn(); }));
    }

    void zoomModeButtons() {
        tapTab(1);
        ZoomModeRow* row = panel()->currentTab()->zoomModeRow();
        ChartModel& chart = app().chartModel;
        // Puts a saved range under indices 1 and 0, which the autoscale click must clear.
        app().chartController.set(1, 0, 0.0, -50.0, 200.0, 100.0);
        QTest::mouseClick(row->autoscaleButton(), Qt::LeftButton);
        QVERIFY(chart.autoscale);
        QVERIFY(!app().chartController.savedMaxX[1][0].has_value());
        rig_->repaint();
        QVERIFY(row->autoscaleButton()->isChecked());
        // Choosing vertical zoom turns horizontal zoom off, and after a repaint the two buttons
        // show that choice exclusively.
        QTest::mouseClick(row->verticalButton(), Qt::LeftButton);
        QVERIFY(!chart.horizontalZoom);
        rig_->repaint();
        QVERIFY(row->verticalButton()->isChecked());
        QVERIFY(!row->horizontalButton()->isChecked());
        // Leaves horizontal zoom on and autoscale off, the state the next slot starts from.
        QTest::mouseClick(row->horizontalButton(), Qt::LeftButton);
        QTest::mouseClick(row->autoscaleButton(), Qt::LeftButton);
        QVERIFY(chart.horizontalZoom);
        QVERIFY(!chart.autoscale);
    }

    // An assistive tool's toggle acts as a click does; the repaint's own updates do not act, and
    // the zoom mode that is on cannot be turned off, only replaced.
    void zoomButtonsActOnTheirCheckedState() {
        tapTab(1);
        rig_->repaint();
        ZoomModeRow* row = panel()->currentTab()->zoomModeRow();
        ChartModel& chart = app().chartModel;
        // Toggles through the accessibility action interface, as an assistive tool would, instead
        // of with a mouse click.
        const auto toggle = [](QToolButton* button) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
            QVERIFY(iface && iface->actionInterface());
            iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        };
        QVERIFY(!chart.autoscale);
        toggle(row->autoscaleButton());
        QVERIFY(chart.autoscale);
        // Two repaints must not flip the model back: a repaint sets the checked state without
        // acting on it.
        rig_->repaint();
        rig_->repaint();
        QVERIFY(chart.autoscale);
        QVERIFY(row->autoscaleButton()->isChecked());
        // A programmatic toggle of the checked autoscale button acts like a click and turns
        // autoscale off.
        row->autoscaleButton()->toggle();
        QVERIFY(!chart.autoscale);

        // Horizontal zoom is on as zoomModeButtons left it.
        QVERIFY(chart.horizontalZoom);
        QVERIFY(row->horizontalButton()->isChecked());
        toggle(row->verticalButton());
        QVERIFY(!chart.horizontalZoom);
        QVERIFY(!row->horizontalButton()->isChecked());
        rig_->repaint();
        QVERIFY(!chart.horizontalZoom);
        QVERIFY(row->verticalButton()->isChecked());
        // Toggling the mode that is already on changes nothing: the button stays checked and the
        // model stays vertical.
        toggle(row->verticalButton());
        QVERIFY(!chart.horizontalZoom);
        QVERIFY(row->verticalButton()->isChecked());
        toggle(row->horizontalButton());
        QVERIFY(chart.horizontalZoom);
        rig_->repaint();
        QVERIFY(row->horizontalButton()->isChecked());
        QVERIFY(!row->verticalButton()->isChecked());
    }

    void hiddenMetricsGiveThePlotTheWidth() {
        rig_->repaint();
        AnalysisTabBody* tab = panel()->currentTab();
        // The left column starts visible; hiding the metrics must give its width to the plot.
        QVERIFY(tab->leftColumn()->isVisible());
        const int withColumn = tab->plot()->width();
        app().homePageController.toggleVisibleMetrics();
        rig_->repaint();
        // Processing events lets the layout resize the plot before the widths are compared.
        QApplication::processEvents();
        QVERIFY(!tab->leftColumn()->isVisible());
        QVERIFY(tab->plot()->width() > withColumn);
        // The second toggle brings the column back for the slots after this one.
        app().homePageController.toggleVisibleMetrics();
        rig_->repaint();
    }

    void libraryEndingContinuousFreesTheButtons() {
        QVERIFY(rig_->connectionModel->mcuConnected);
        tapTab(0);
        QTest::mouseClick(toolbar()->continuousButton(), Qt::LeftButton);
        QVERIFY(app().analysisController.continuous);
        // A running continuous acquisition holds a timer; -1 means there is none.
        QVERIFY(app().analysisController.timerId != -1);
        // The library ends the acquisition by itself; the settings poll tells the analysis flow.
        QVERIFY(app().analysisModel.stopContinuousAquisition());
        QVERIFY(waitFor([&] { return !app().analysisController.continuous; }, 5000));
        // Once the flow has seen the end, the timer is released as well.
        QCOMPARE(app().analysisController.timerId, -1);
        QVERIFY(waitFor([&] { return !rig_->connectionController->isDataExchGoingOn(); }));
        rig_->repaint();
        QCOMPARE(toolbar()->continuousButton()->toolTip(), QString("Start continuous acquisition"));
        QVERIFY(toolbar()->singleButton()->isEnabled());
    }

    void homePageMountsThePanelForAnAdcPart() {
        // Destroyed without closing: closing is the program's exit request.
        auto window = std::make_unique<MainWindow>(app());
        window->show();
        // The home page mounts an AnalysisPanel as its main panel. A refresh must keep that same
        // widget rather than build a new one.
        auto* mounted = qobject_cast<AnalysisPanel*>(window->homePage()->mainPanel());
        QVERIFY(mounted != nullptr);
        QCOMPARE(mounted->tabBar()->tabText(2), QString("Linearity Analysis"));
        window->homePage()->refresh();
        QCOMPARE(window->homePage()->mainPanel(), static_cast<QWidget*>(mounted));
    }

    void partChangeResizesTheLinearityPlot() {
        QVERIFY(rig_->connectionModel->mcuConnected);
        const OperationMode mode = app().device.info.family.opMode;
        // The part change keeps the current mode. The 12-bit part gives 2^12 = 4096 linearity
        // points on the tap that follows.
        QVERIFY(app().connectionModel.createDeviceAndSettings("TQS7410-10", mode));
        QCOMPARE(app().device.info.resolution, 12);
        tapTab(2);
        QCOMPARE(panel()->currentTab()->plot()->data().yValues[0].size(), std::size_t{4096});
        QCOMPARE(panel()->currentTab()->plot()->data().xValues[0].front(), 0.0);  // straight binary
        // Back on the 16-bit part, the plot grows to 65536 points on the next repaint, with no
        // tap.
        QVERIFY(app().connectionModel.createDeviceAndSettings("TQS7430D-10", mode));
        rig_->repaint();
        QCOMPARE(panel()->currentTab()->plot()->data().yValues[0].size(), std::size_t{65536});
    }

    // A spectral shot that fails says so in a notice and leaves the card empty and marked,
    // not with the earlier shot's metrics.
    void failedSpectralShotIsToldAndLeavesTheCardEmpty() {
        if (!rig_->connectionModel->mcuConnected) QVERIFY(rig_->connectBoard());
        QVERIFY(rig_->pickBoard(PanelRig::kSarSerial));
        tapTab(1);
        QVERIFY(singleShot());
        // A successful shot fills every card row, hides the failed mark, and marks tones on a
        // non-zero spectrum.
        QVERIFY(!metricTexts().contains(QString()));
        MetricsCard* card = panel()->currentTab()->metricsCard();
        QVERIFY(card->failedMark()->isHidden());
        QVERIFY(anyNonZero(panel()->currentTab()->plot()->data().yValues[0]));
        QVERIFY(marksTones(panel()->currentTab()->plot()->data()));
        // At the least window height the card scrolls; it was left at its last rows.
        rig_->window->resize(1230, 560);
        // The repaint lays the card out at the smaller height, where it must scroll. Its scroll
        // bar is then moved to the end, and the mark must still be in view later.
        rig_->repaint();
        QVERIFY(card->verticalScrollBar()->maximum() > 0);
        card->verticalScrollBar()->setValue(card->verticalScrollBar()->maximum());
        // A leakage that no rate can take, as the fields once let through.
        app().settingsModel.spectralLeakage = 100000;
        // The library accepts this leakage, and the shot that follows fails.
        QVERIFY(app().genericComm.setSpectralLeakage());
        // singleShot still returns true: the shot completed, only with an error status.
        QVERIFY(singleShot());
        QVERIFY2(QString::fromStdString(app().analysisModel.statusText).startsWith("Error on FFT Analysis."),
                 app().analysisModel.statusText.c_str());
        QCOMPARE(rig_->lastNotice(), QString("Error on FFT Analysis. No metrics for this shot."));
        QVERIFY(rig_->lastNoticeWasError());
        // After the failure every value text is blank, not the earlier shot's.
        for (const QString& text : metricTexts()) QVERIFY2(text.trimmed().isEmpty(), qPrintable(text));
        QVERIFY(!card->failedMark()->isHidden());
        // The mark's rectangle, mapped into viewport coordinates, must lie wholly inside the
        // visible viewport even though the card was scrolled to its end.
        const QRect mark(card->failedMark()->mapTo(card->viewport(), QPoint()), card->failedMark()->size());
        QVERIFY2(
            card->viewport()->rect().contains(mark),
            qPrintable(
                QStringLiteral("mark at %1,%2 in %3 px").arg(mark.x()).arg(mark.y()).arg(card->viewport()->height())));
        // The plot shows the empty trace, not the earlier spectrum with its tones marked.
        const ChartView& spectrum = panel()->currentTab()->plot()->data();
        QCOMPARE(spectrum.seriesCount(), std::size_t{10});
        for (const std::vector<double>& series : spectrum.yValues) QVERIFY(!anyNonZero(series));
        QVERIFY(!marksTones(spectrum));
        // The empty trace has half as many points as the configured sample count.
        QCOMPARE(int(spectrum.xValues[0].size()), app().settingsModel.sampleCount / 2);
        // The models still hold the earlier shot's result: saving refuses it for this shot's.
        const int files = QDir(downloads()).entryList(QDir::Files).size();
        // The earlier result still in the models is refused for this failed shot, with an error
        // notice.
        QTest::mouseClick(toolbar()->saveButton(), Qt::LeftButton);
        QCOMPARE(rig_->lastNotice(), QString("Error when saving data"));
        QTest::qWait(300);  // a save runs off the UI thread
        // No file is added, even after the wait for the worker.
        QCOMPARE(QDir(downloads()).entryList(QDir::Files).size(), files);
        saveShot("tab1_failed_dark");
        setTheme(1);
        saveShot("tab1_failed_light");
        setTheme(0);
        // The window goes back to a size at which the card does not scroll.
        rig_->window->resize(1600, 1000);
        // A part change ends the mark as it ends the card's result: nothing ran on the new part.
        const QString part = app().device.info.partNumber;
        const OperationMode mode = app().device.info.family.opMode;
        QVERIFY(app().connectionModel.createDeviceAndSettings("TQS7410-10", mode));
        rig_->repaint();
        QVERIFY(card->failedMark()->isHidden());
        // Nothing was measured on this part yet: no tone is marked at 0 kHz.
        QVERIFY(!marksTones(panel()->currentTab()->plot()->data()));
        QTest::mouseClick(toolbar()->saveButton(), Qt::LeftButton);
        // On the new part nothing has been measured, so Save gives the no-measurement refusal.
        QCOMPARE(rig_->lastNotice(), QString("Nothing was measured to save! No file was written."));
        QVERIFY(app().connectionModel.createDeviceAndSettings(part, mode));
        rig_->repaint();
        const int notices = rig_->noticeCount();
        // The leakage goes back to 2 in both models and in the library. The shot after must then
        // succeed and add no notice.
        app().connectionModel.setSpectralLeakage(2);
        app().settingsModel.spectralLeakage = 2;
        QVERIFY(app().genericComm.setSpectralLeakage());
        QVERIFY(singleShot());
        QVERIFY(!metricTexts().contains(QString()));
        QVERIFY(card->failedMark()->isHidden());
        QCOMPARE(rig_->noticeCount(), notices);
    }

    // Going offline puts the fall-back part in place, as a part change does: the bit card shows
    // that part's empty sample, not the last word read again at the fall-back's width.
    void fallBackPartClearsTheBitCard() {
        if (!rig_->connectionModel->mcuConnected) QVERIFY(rig_->connectBoard());
        QVERIFY(rig_->pickBoard(PanelRig::kSarSerial));
        tapTab(3);
        QVERIFY(singleShot());
        // Returns the raw-word row's value text, or an empty text when no such row exists.
        const auto rawText = [&] {
            MetricsCard* card = panel()->currentTab()->metricsCard();
            for (int row = 0; row < card->rowCount(); ++row) {
                if (card->nameText(row) == "Digital Output(raw)") return card->valueText(row);
            }
            return QString();
        };
        // A real shot has at least one 1 in its raw word.
        QVERIFY2(rawText().contains('1'), qPrintable(rawText()));
        // Going offline installs the fall-back part, which the next repaint shows.
        rig_->connectionController->disconnectDevice();
        rig_->repaint();
        const std::vector<int>& bytes = app().analysisController.sampleBytes;
        // The sample bytes take the fall-back part's byte count, and each of them is zero.
        QCOMPARE(int(bytes.size()), app().settingsModel.getNoBytes());
        QVERIFY2(std::all_of(bytes.begin(), bytes.end(), [](int b) { return b == 0; }), qPrintable(rawText()));
        // The raw row is still shown but holds no 1.
        QVERIFY2(!rawText().isEmpty() && !rawText().contains('1'), qPrintable(rawText()));
        saveShot("bits_after_going_offline");
        // Back to the SAR board and the time tab for the next slot.
        QVERIFY(rig_->pickBoard(PanelRig::kSarSerial));
        tapTab(0);
    }

    // The linearity tab's INL and histogram cards share one metrics model, and a board change
    // switches the tab's analysis without a tap: each card must still show its own analysis's
    // last shot, in either order, and the histogram plot must not take the INL plot's zoom.
    void linearityAndHistogramCardsFollowTheirOwnShots() {
        if (!rig_->connectionModel->mcuConnected) QVERIFY(rig_->connectBoard());
        QVERIFY(rig_->pickBoard(PanelRig::kSarSerial));
        tapTab(2);
        QCOMPARE(app().analysisController.analysis, Analysis::inl);
        // Picking the delta-sigma board turns the linearity tab into the histogram tab without a
        // tap. The card is then checked against the engine's own histogram figures.
        const auto histogramShot = [&](const QString& shot) {
            QVERIFY(rig_->pickBoard(PanelRig::kDeltaSigmaSerial));
            rig_->repaint();
            QCOMPARE(panel()->tabBar()->tabText(2), QString("Histogram"));
            QVERIFY(singleShot());
            QVERIFY2(
                QString::fromStdString(app().analysisModel.statusText).startsWith("Sucessfully completed Histogram."),
                app().analysisModel.statusText.c_str());
            const std::optional<EngineMetrics> engine = engineHistogram();
            QVERIFY(engine.has_value());
            compareCard(*engine, false);
            saveShot("linearity_tab_" + shot);
        };
        // The same for the SAR board's INL shot, where INL and DNL are compared too.
        const auto inlShot = [&](const QString& shot) {
            QVERIFY(rig_->pickBoard(PanelRig::kSarSerial));
            rig_->repaint();
            QCOMPARE(panel()->tabBar()->tabText(2), QString("Linearity Analysis"));
            QVERIFY(singleShot());
            QVERIFY2(QString::fromStdString(app().analysisModel.statusText)
                         .startsWith("Sucessfully completed INL Analysis."),
                     app().analysisModel.statusText.c_str());
            const std::optional<EngineMetrics> engine = engineInl();
            QVERIFY(engine.has_value());
            compareCard(*engine, true);
            saveShot("linearity_tab_" + shot);
        };

        histogramShot("histogram_after_linearity");
        // A failed check inside a lambda returns only from the lambda, so after each shot the slot
        // asks whether anything failed and stops there.
        if (QTest::currentTestFailed()) return;
        inlShot("linearity_after_histogram");
        if (QTest::currentTestFailed()) return;

        // A drag over the INL plot zooms it.
        ZoomableChart* inlChart = panel()->currentTab()->plot()->chart();
        // The plot must be wider than 100 px so that the drag below spans a real distance.
        const double w = inlChart->logic().geometry().plotWidth();
        QVERIFY(w > 100);
        // A left-button press and release at different x positions inside the plot zooms the x
        // axis to the dragged span.
        sendMouse(inlChart, QEvent::MouseButtonPress, {90 + w / 4, 60}, Qt::LeftButton, Qt::LeftButton);
        sendMouse(inlChart, QEvent::MouseButtonRelease, {90 + w / 2, 80}, Qt::LeftButton, Qt::NoButton);
        rig_->repaint();
        const QCPRange inlZoom = inlChart->xAxis->range();
        const ChartView& inlData = panel()->currentTab()->plot()->data();
        // The zoom must lie strictly inside the data's x range.
        QVERIFY2(inlZoom.lower > inlData.minX && inlZoom.upper < inlData.maxX,
                 qPrintable(QStringLiteral("%1 .. %2").arg(inlZoom.lower).arg(inlZoom.upper)));

        histogramShot("histogram_after_linearity_zoom");
        if (QTest::currentTestFailed()) return;
        ChartViewState* histogram = panel()->currentTab()->histogramPlot();
        const ChartView& bars = histogram->data();
        QVERIFY(bars.seriesCount() > 0 && !bars.xValues[0].empty());
        // The histogram's axes must equal its own data bounds exactly, so it has not taken the INL
        // plot's zoom.
        const QCPRange x = histogram->chart()->xAxis->range();
        const QCPRange y = histogram->chart()->yAxis->range();
        QCOMPARE(x.lower, bars.minX);
        QCOMPARE(x.upper, bars.maxX);
        QCOMPARE(y.lower, bars.minY);
        QCOMPARE(y.upper, bars.maxY);
        // A positive top shows that the histogram counted samples.
        QVERIFY(bars.maxY > 0);

        // Back on the INL plot its own zoom is kept.
        inlShot("linearity_zoomed_after_histogram");
        if (QTest::currentTestFailed()) return;
        // The INL chart's x range is exactly the dragged zoom, kept across the histogram shot.
        QCOMPARE(panel()->currentTab()->plot()->chart()->xAxis->range().lower, inlZoom.lower);
        QCOMPARE(panel()->currentTab()->plot()->chart()->xAxis->range().upper, inlZoom.upper);
    }
};

// QTEST_MAIN makes the QApplication that the widgets need and runs every private slot of
// PanelSimTest in declaration order.
QTEST_MAIN(PanelSimTest)
#include "panel_sim_test.moc"
