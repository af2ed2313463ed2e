// The main window against the simulator, in each connection state and both themes, saved as PNG
// files in the build folder. The window is driven through the connection bar as the user would.
// The bit analysis tab of a 12-, 16- and 24-bit part is shot with the register view open and
// closed, and its raw output and bit numbers are checked to fit.
#include <QtTest>

#include <QAbstractButton>
#include <QAction>
#include <QAccessible>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QTabBar>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <qcustomplot.h>

#include <memory>
#include <optional>

#include "gui/backend/app/app_context.h"
#include "gui/backend/app/licence_entries.h"
#include "gui/screens/analysis/metrics_card.h"
#include "gui/screens/analysis/panel/analysis_panel.h"
#include "gui/screens/analysis/panel/analysis_tab_body.h"
#include "gui/screens/charts/chart_view_state.h"
#include "gui/screens/charts/zoomable_chart.h"
#include "gui/screens/connection/connection_view.h"
#include "gui/screens/controls/notice_bar.h"
#include "gui/screens/mainwindow/main_window.h"
#include "gui/screens/mainwindow/my_home_page.h"
#include "gui/screens/mainwindow/ui_menu.h"
#include "tests/gui/support/event_loop_wait.h"
#include "tests/gui/support/sim_rig.h"

using namespace vrlgui;
using vrlgui::test::SimRig;

namespace {

const QString kHost = QStringLiteral("127.0.0.2");  // not the local host: no start script
constexpr int kBitTab = 3;

// The labelled positions of an axis as drawn: each label's left and right pixel.
struct DrawnLabel {
    QString text;
    double left = 0.0;
    double right = 0.0;
};

QList<DrawnLabel> drawnLabels(QCPAxis& axis) {
    const QFontMetricsF metrics(axis.tickLabelFont());
    const QVector<double> ticks = axis.tickVector();
    const QVector<QString> texts = axis.tickVectorLabels();
    QList<DrawnLabel> labels;
    for (qsizetype i = 0; i < ticks.size() && i < texts.size(); ++i) {
        if (texts[i].isEmpty()) continue;
        const double centre = axis.coordToPixel(ticks[i]);
        const double half = metrics.horizontalAdvance(texts[i]) / 2;
        labels.append({texts[i], centre - half, centre + half});
    }
    std::sort(labels.begin(), labels.end(), [](const DrawnLabel& a, const DrawnLabel& b) { return a.left < b.left; });
    return labels;
}

}  // namespace

class MainWindowShots : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SimRig> sim_;
    std::unique_ptr<AppContext> context_;
    std::unique_ptr<MainWindow> window_;
    QList<QPair<QString, QByteArray>> saved_;  // what went to Downloads: name and bytes

    ConnectionView* bar() const { return window_->homePage()->connectionView(); }

    void repaint() {
        window_->homePage()->refresh();
        QApplication::processEvents();
    }

    void setTheme(bool light) {
        SettingsModel& settings = context_->settingsModel;
        settings.theme = light ? AppColors::kLightTheme : 0;
        context_->appColors.setTheme(settings.theme);
        context_->homePageController.updateTheme(light ? Brightness::light : Brightness::dark);
        context_->homePageController.updateColor(light ? argb::white : argb::grey800);
        repaint();
    }

    void shoot(const QString& state) {
        for (const bool light : {false, true}) {
            setTheme(light);
            repaint();
            QTest::qWait(100);  // style sheets and palettes are applied by posted events
            QDir().mkpath(QStringLiteral(VRL_SCREENSHOT_DIR));
            const QString path = QStringLiteral(VRL_SCREENSHOT_DIR "/") + state +
                                 (light ? QStringLiteral("_light.png") : QStringLiteral("_dark.png"));
            QVERIFY2(window_->grab().save(path), qPrintable(path));
        }
        setTheme(false);
        QCOMPARE(controlsWithoutAccessibleName(), QStringList());
        const QStringList unexplained = dropDownsWithoutPurpose();
        QVERIFY2(unexplained.isEmpty(), qPrintable(unexplained.join(QStringLiteral(", "))));
    }

    // Assistive tools on Linux name a drop-down by its value, so each visible one says what it is
    // for through a label or a description.
    QStringList dropDownsWithoutPurpose() const {
        QStringList unexplained;
        for (QComboBox* box : window_->findChildren<QComboBox*>()) {
            if (!box->isVisible()) continue;
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
            const bool labelled = iface && !iface->relations(QAccessible::Label).isEmpty();
            if (labelled || !box->accessibleDescription().isEmpty()) continue;
            unexplained << box->accessibleName() + QLatin1Char(' ') + box->parentWidget()->metaObject()->className();
        }
        return unexplained;
    }

    // Every visible control is found by assistive tools, and by tests from outside, by its name.
    QStringList controlsWithoutAccessibleName() const {
        QStringList unnamed;
        for (QWidget* widget : window_->findChildren<QWidget*>()) {
            const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                                 qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
                                 qobject_cast<QTabBar*>(widget);
            if (!control || !widget->isVisible() || !widget->accessibleName().isEmpty()) continue;
            // A field inside a named composite (a spin box's or an editable drop-down's line edit) is named by it.
            if (qobject_cast<QLineEdit*>(widget) && widget->parentWidget() &&
                (qobject_cast<QAbstractSpinBox*>(widget->parentWidget()) ||
                 qobject_cast<QComboBox*>(widget->parentWidget())))
                continue;
            unnamed << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') +
                           widget->objectName() + QLatin1Char(' ') + widget->parentWidget()->metaObject()->className();
        }
        return unnamed;
    }

    QString entryOf(const QString& serial) const {
        for (const QString& entry : context_->connectionController.deviceList) {
            if (entry.contains(QStringLiteral("SN:") + serial + QLatin1Char(' '))) return entry;
        }
        return {};
    }

    AnalysisPanel* panel() const { return window_->findChild<AnalysisPanel*>(); }

    void showTab(int index) {
        AnalysisPanel* shown = panel();
        QVERIFY(shown);
        const QRect rect = shown->tabBar()->tabRect(index);
        QTest::mouseClick(shown->tabBar(), Qt::LeftButton, Qt::NoModifier, rect.center());
        repaint();
        QCOMPARE(shown->currentIndex(), index);
    }

    void setRegisterView(bool open) {
        if (context_->homePageController.registerViewVisible != open) {
            context_->homePageController.toggleVisibleRegisterView();
        }
        repaint();
    }

    // The bit tab of a `resolution`-bit part: the raw output on one line of 8 bits per byte,
    // inside the card with no horizontal scroll bar, and bit numbers that stand apart.
    void checkBitTab(int resolution, int bytesPerSample) {
        AnalysisTabBody* tab = panel()->tab(kBitTab);
        MetricsCard* card = tab->metricsCard();
        QVERIFY(card && card->isVisible());
        int raw = -1;
        for (int row = 0; row < card->rowCount(); ++row) {
            if (card->nameText(row) == QStringLiteral("Digital Output(raw)")) raw = row;
        }
        QVERIFY(raw >= 0);
        QCOMPARE(card->valueText(raw).size(), 8 * bytesPerSample);
        QVERIFY2(!card->valueText(raw).contains(QLatin1Char('\n')), qPrintable(card->valueText(raw)));
        QVERIFY(!card->horizontalScrollBar()->isVisible());
        for (QLabel* part : {card->valueLabel(raw), card->extraBitsLabel(raw)}) {
            if (!part->isVisible() || part->text().isEmpty()) continue;
            const QRect inViewport(part->mapTo(card->viewport(), QPoint(0, 0)), part->size());
            QVERIFY2(card->viewport()->rect().contains(inViewport),
                     qPrintable(QStringLiteral("%1 outside the card").arg(part->text())));
            QVERIFY(part->width() >= part->sizeHint().width());
        }

        ZoomableChart* chart = tab->plot()->chart();
        chart->replot(QCustomPlot::rpImmediateRefresh);
        const QList<DrawnLabel> labels = drawnLabels(*chart->xAxis);
        QVERIFY(!labels.isEmpty());
        QCOMPARE(labels.back().text, QStringLiteral("0"));
        for (qsizetype i = 1; i < labels.size(); ++i) {
            QVERIFY2(labels[i].left - labels[i - 1].right >= 2.0,
                     qPrintable(labels[i - 1].text + QStringLiteral(" runs into ") + labels[i].text));
        }
        // The most significant bit keeps its number where the plot has the room.
        if (!context_->homePageController.registerViewVisible) {
            QCOMPARE(labels.front().text, QString::number(resolution - 1));
        }
    }

    // The register panel opens only for a part with registers: a part without them is shot with
    // the panel closed alone.
    void shootBitTab(const QString& name, int resolution, int bytesPerSample) {
        const bool registers = context_->genericComm.hasRegisters();
        for (const bool open : {false, true}) {
            if (open && !registers) break;
            setRegisterView(open);
            checkBitTab(resolution, bytesPerSample);
            if (QTest::currentTestFailed()) break;
            shoot(name + (open ? QStringLiteral("_registers_open") : QStringLiteral("_registers_closed")));
        }
        setRegisterView(false);
    }

    void pickBoard(const QString& serial) {
        const QString entry = entryOf(serial);
        QVERIFY(!entry.isEmpty());
        bar()->onBoardSelected(entry);
        QVERIFY(context_->connectionModel.mcuConnected);
        repaint();
    }

    void showDacPart() {
        pickBoard(QStringLiteral("SNDAC3"));
        // The board's mode is shared by the delta-sigma and DAC families: the user picks the family.
        for (const QString& family : context_->settingsModel.deviceFamilies) {
            if (family.startsWith(QStringLiteral("TQV6"))) bar()->onFamilySelected(family);
        }
        repaint();
        QCOMPARE(context_->device.info.family.deviceType, DeviceType::mdt_DAC);
    }

    // A single shot of the current analysis, until its completion has run (its listener is gone).
    void singleShot() {
        AnalysisController& analysis = context_->analysisController;
        analysis.continuous = false;
        analysis.singleShot = true;
        QVERIFY(analysis.startAnalysis());
        QVERIFY(vrlgui::test::waitFor([this, &analysis] {
            return !analysis.singleShot && context_->genericComm.dllComm.listeners().openRequestCount() == 0;
        }));
        repaint();
    }

private slots:
    void initTestCase() {
        sim_ = std::make_unique<SimRig>(
            std::vector<std::string>{"--address", kHost.toStdString(), "--verbose", "0", "--fast", "--board",
                                     "id=1,part=TQS7430D-10,serial=SNSAR1,fw=25.05.001", "--board",
                                     "id=2,part=TQD824R,serial=SNDS2,fw=25.05.001,mode=3", "--board",
                                     "id=3,part=TQV6KMB24,serial=SNDAC3,fw=25.05.001,mode=3", "--board",
                                     "id=4,part=TQS7410D-10,serial=SNSAR12,fw=25.05.001"});
        QVERIFY2(sim_->ok(), sim_->error().c_str());
        context_ = std::make_unique<AppContext>(
            AppContextSetup{.paths = BindingPaths{VRL_QVTR_DAL_PATH, QStringLiteral(VRL_STAGE_DIR)}});
        initMyLibrary(context_->licences);
        HomePageServices services;
        services.installPrefix = QStringLiteral("/opt/varnello");
        services.fwMode = [this] { return context_->connectionController.fwMode; };
        services.isDataExchGoingOn = [this] { return context_->connectionController.isDataExchGoingOn(); };
        services.saveToDownloads = [this](const QString& name, const QString& extension,
                                          const QByteArray& bytes) -> std::optional<QString> {
            saved_.append({name + QLatin1Char('.') + extension, bytes});
            return name;
        };
        services.utcClock = [] {
            return std::chrono::system_clock::time_point(std::chrono::milliseconds(1741083330123));
        };
        window_ = std::make_unique<MainWindow>(*context_, services);
        window_->resize(1400, 850);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    void cleanupTestCase() {
        window_.reset();
        if (context_) context_->genericComm.cleanupResources();
        context_.reset();
        sim_.reset();
    }

    void offline() { shoot(QStringLiteral("offline")); }

    void connectedToTheService() {
        bar()->hostController()->setText(kHost);
        bar()->onConnectPressed();
        QVERIFY(context_->connectionModel.hostConnected);
        shoot(QStringLiteral("service"));
    }

    void sarPart() {
        pickBoard(QStringLiteral("SNSAR1"));
        QCOMPARE(context_->device.info.family.deviceType, DeviceType::mdt_SAR_ADC);
        shoot(QStringLiteral("sar_part"));
    }

    // The part is picked while the bit tab is shown, so the tab first shows the reset sample,
    // then a single shot's.
    void bitAnalysisOfEachWidth_data() {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("part");  // empty: the family's default part
        QTest::addColumn<int>("resolution");
        QTest::addColumn<int>("bytesPerSample");
        QTest::newRow("12-bit") << "SNSAR12"
                                << "TQS7410D-10" << 12 << 2;
        QTest::newRow("16-bit") << "SNSAR1"
                                << "" << 16 << 2;
        QTest::newRow("24-bit") << "SNDS2"
                                << "" << 24 << 3;
    }
    void bitAnalysisOfEachWidth() {
        QFETCH(QString, serial);
        QFETCH(QString, part);
        QFETCH(int, resolution);
        QFETCH(int, bytesPerSample);
        showTab(kBitTab);
        pickBoard(serial);
        if (!part.isEmpty()) {
            bar()->onPartSelected(part);
            repaint();
        }
        QCOMPARE(context_->device.info.resolution, resolution);
        const QString name = QStringLiteral("bits_%1").arg(resolution);
        shootBitTab(name + QStringLiteral("_reset"), resolution, bytesPerSample);
        if (QTest::currentTestFailed()) return;

        singleShot();
        if (QTest::currentTestFailed()) return;
        AnalysisController& analysis = context_->analysisController;
        QCOMPARE(int(analysis.sampleBytes.size()), bytesPerSample);
        shootBitTab(name, resolution, bytesPerSample);
        if (QTest::currentTestFailed()) return;
        showTab(0);
    }

    void deltaSigmaPartWithRegisters() {
        pickBoard(QStringLiteral("SNDS2"));
        QCOMPARE(context_->device.info.family.deviceType, DeviceType::mdt_DS_ADC);
        if (!context_->homePageController.registerViewVisible) context_->homePageController.toggleVisibleRegisterView();
        shoot(QStringLiteral("ds_part_registers"));
        context_->homePageController.closeVisibleRegisterView();
    }

    void dacPart() {
        showDacPart();
        if (QTest::currentTestFailed()) return;
        shoot(QStringLiteral("dac_part"));
    }

    void firmwareUpdateMode() {
        bar()->onModeToggled(1);
        QVERIFY(context_->connectionController.fwMode);
        context_->connectionController.fwVersion = QStringLiteral("25.04.000");
        shoot(QStringLiteral("firmware_mode_old_firmware"));
        bar()->onModeToggled(0);
    }

    // File > Export writes the codes of the last acquisition whichever screen shows: after a
    // time-domain shot also from the DAC screen of another board (reached through going offline,
    // which clears the shown results) and in firmware-update mode.
    void exportHoldsTheShotFromEveryScreen() {
        pickBoard(QStringLiteral("SNSAR1"));
        showTab(0);
        singleShot();
        if (QTest::currentTestFailed()) return;
        AnalysisController& analysis = context_->analysisController;
        const std::vector<int> shot = analysis.displayedCodes;
        QCOMPARE(int(shot.size()), context_->settingsModel.sampleCount);
        const auto exportHoldsTheShot = [&](const QString& screen) {
            saved_.clear();
            window_->homePage()->menu()->exportAction()->trigger();
            auto* notice = window_->findChild<NoticeBar*>();
            QVERIFY(notice);
            QCOMPARE(saved_.size(), 1);
            QCOMPARE(saved_[0].first, QStringLiteral("Periodogram_CSV.csv"));
            QList<QByteArray> rows = saved_[0].second.split('\n');
            QVERIFY2(rows.size() == qsizetype(shot.size()) + 1,
                     qPrintable(screen + QStringLiteral(": %1 bytes").arg(saved_[0].second.size())));
            rows.removeLast();  // after the last CR LF
            for (qsizetype i = 0; i < rows.size(); ++i) {
                if (rows[i].trimmed().toInt() != shot[std::size_t(i)])
                    QFAIL(qPrintable(screen + QStringLiteral(": row %1").arg(i)));
            }
            QCOMPARE(notice->lastText(), QStringLiteral("Sample buffer was saved in a file in Downloads folder!"));
        };
        exportHoldsTheShot(QStringLiteral("analysis panel"));
        showDacPart();
        if (QTest::currentTestFailed()) return;
        exportHoldsTheShot(QStringLiteral("DAC screen"));
        bar()->onModeToggled(1);
        QVERIFY(context_->connectionController.fwMode);
        repaint();
        exportHoldsTheShot(QStringLiteral("firmware-update mode"));
        bar()->onModeToggled(0);
        repaint();
    }

    void collapsedBar() {
        context_->homePageController.toggleVisibleConnectionView();
        shoot(QStringLiteral("bar_collapsed"));
        context_->homePageController.toggleVisibleConnectionView();
    }

    // The service closes the board's link during a continuous analysis; the settings poll finds
    // the board and the host gone, with the error notice.
    void connectionLost() {
        pickBoard(QStringLiteral("SNSAR1"));
        AnalysisController& analysis = context_->analysisController;
        analysis.setAnalysis(Analysis::codes);
        analysis.continuous = true;
        QVERIFY(analysis.startAnalysis());
        QVERIFY(sim_->armFault("board 1 close 0 on=p"));
        QVERIFY(vrlgui::test::waitFor([this] { return !context_->connectionModel.mcuConnected; }));
        shoot(QStringLiteral("connection_lost"));
        // The notice covers the bar until it goes.
        auto* notice = window_->findChild<NoticeBar*>();
        QVERIFY(notice);
        QVERIFY(vrlgui::test::waitFor([notice] { return !notice->isVisible(); }));
        shoot(QStringLiteral("connection_lost_notice_gone"));
    }

    // Last: takes the service away. In firmware-update mode no board's poll runs; the host's
    // poll finds the service gone and the window shows a disconnected program with the notice.
    void firmwareModeServiceLost() {
        if (!context_->connectionModel.hostConnected) {
            bar()->hostController()->setText(kHost);
            bar()->onConnectPressed();
        }
        QVERIFY(context_->connectionModel.hostConnected);
        bar()->onModeToggled(1);
        QVERIFY(context_->connectionController.fwMode);
        repaint();
        sim_->stop();
        QVERIFY(vrlgui::test::waitFor([this] { return !context_->connectionModel.hostConnected; }, 10000));
        repaint();
        QVERIFY(!context_->connectionController.fwMode);
        auto* notice = window_->findChild<NoticeBar*>();
        QVERIFY(notice && notice->isVisible());
        QCOMPARE(notice->lastText(),
                 QStringLiteral("Error occured! Please check connectivity and that the service is running!"));
        shoot(QStringLiteral("firmware_mode_service_lost"));
    }
};

QTEST_MAIN(MainWindowShots)
#include "main_window_shots.moc"
