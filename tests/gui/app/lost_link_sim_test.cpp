// The main window against the simulator run as its own program, whose board links the service
// closes or resets or whose process is killed while the program exchanges data with a board: a
// continuous analysis on the delta-sigma board in generic-SPI mode and a DAC injection end in the
// program as a stop would end them, the connection bar comes back, and once the service is up
// again a reconnect and a shot or a Play reach the board. A service lost while no board is chosen
// is shown as with a board.
#include <QtTest>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

#include "gui/backend/app/app_context.h"
#include "gui/screens/analysis/panel/analysis_panel.h"
#include "gui/screens/analysis/panel/analysis_tab_body.h"
#include "gui/screens/analysis/panel/analysis_toolbar.h"
#include "gui/screens/charts/chart_view_state.h"
#include "gui/screens/connection/connection_status_row.h"
#include "gui/screens/connection/connection_view.h"
#include "gui/screens/controls/drop_down_custom_widget.h"
#include "gui/screens/controls/input_field_custom_widget.h"
#include "gui/screens/controls/notice_bar.h"
#include "gui/screens/dac/channel_widget.h"
#include "gui/screens/dac/channels_screen.h"
#include "gui/screens/dac/config_channel.h"
#include "gui/screens/dac/config_dac.h"
#include "gui/screens/dac/dac_digipot_view.h"
#include "gui/screens/mainwindow/main_window.h"
#include "gui/screens/mainwindow/my_home_page.h"
#include "tests/gui/support/event_loop_wait.h"
#include "tests/support/environment_scope.h"
#include "tests/support/sim_process.h"

using namespace vrlgui;
using vrlgui::test::waitFor;

namespace {

// The library's home holds no start script, so the simulator alone serves the host.
const QString kHost = QStringLiteral("127.0.0.1");
const QString kDeltaSigmaSerial = QStringLiteral("SNDS1");
const QString kSarSerial = QStringLiteral("SNSAR3");
const QString kDacSerial = QStringLiteral("SNDAC2");
const QString kLostNotice = QStringLiteral("Error occured! Please check connectivity and that the service is running!");
// The loss is to show, and the bar to come back, within a few seconds: the settings poll runs
// every half second and the library notices a dead link at its next keep-alive.
constexpr int kBackWithinMs = 5000;

enum class Loss { boardClosed, boardReset, serviceKilled };

constexpr int kTimeTab = 0;
constexpr int kSpectralTab = 1;
// The spectrum's series after its input and signal traces and noise floor: the tones.
constexpr std::size_t kFirstToneSeries = 3;
constexpr int kHistogramTab = 2;

// A helper's failed check ends the test too.
#define STEP(call)                              \
    do {                                        \
        call;                                   \
        if (QTest::currentTestFailed()) return; \
    } while (false)

}  // namespace

Q_DECLARE_METATYPE(Loss)

class LostLinkSimTest : public QObject {
    Q_OBJECT

    QTemporaryDir home_;  // holds no start script
    qvtr::test::SimProcess sim_;
    qvtr::test::EnvironmentScope environment_;
    std::unique_ptr<AppContext> context_;
    std::unique_ptr<MainWindow> window_;
    // The notice on show right after each loss that the connection flow told the bar of (an
    // analysis failure of the run that the loss cut may be told after it).
    QStringList lossNotices_;

    MyHomePage* page() const { return window_->homePage(); }
    ConnectionView* bar() const { return page()->connectionView(); }
    ConnectionModel& model() const { return context_->connectionModel; }
    // The notice bar is made with the first notice.
    NoticeBar* noticeBar() const { return window_->findChild<NoticeBar*>(); }
    int noticeCount() const { return noticeBar() ? noticeBar()->noticeCount() : 0; }
    QString lastNotice() const { return noticeBar() ? noticeBar()->lastText() : QString(); }
    QString stateText() const { return bar()->statusRow()->stateLabel()->text(); }
    AnalysisPanel* panel() const { return window_->findChild<AnalysisPanel*>(); }
    AnalysisToolbar* toolbar() const { return panel()->currentTab()->toolbar(); }

    void repaint() {
        QApplication::processEvents();
        page()->refresh();
    }

    QString entryOf(const QString& serial) const {
        for (const QString& entry : context_->connectionController.deviceList) {
            if (entry.contains(QStringLiteral("SN:") + serial + QLatin1Char(' '))) return entry;
        }
        return {};
    }

    // The host typed and connected, unless the program still has it.
    void connectHost() {
        if (!sim_.Started()) QVERIFY2(sim_.Restart(), sim_.Error().c_str());
        repaint();
        if (!model().hostConnected) {
            QVERIFY(bar()->connectButton()->isEnabled());
            bar()->hostController()->setText(kHost);
            QTest::mouseClick(bar()->connectButton(), Qt::LeftButton);
            repaint();
        }
        QVERIFY(model().hostConnected);
        QCOMPARE(stateText(), QStringLiteral("Connected to service"));
    }

    void pickBoard(const QString& serial) {
        const QString entry = entryOf(serial);
        QVERIFY2(!entry.isEmpty(), qPrintable(serial));
        QVERIFY(bar()->boardList()->isEnabled());
        bar()->onBoardSelected(entry);
        repaint();
        QVERIFY(model().mcuConnected);
        QCOMPARE(stateText(), QStringLiteral("Connected to MCU"));
    }

    void pickDacPart() {
        for (const QString& family : context_->settingsModel.deviceFamilies) {
            if (family.startsWith(QStringLiteral("TQV6"))) bar()->onFamilySelected(family);
        }
        bar()->onPartSelected(QStringLiteral("TQV6KMB24"));
        repaint();
        QCOMPARE(context_->device.info.partNumber, QStringLiteral("TQV6KMB24"));
        QCOMPARE(context_->device.info.family.deviceType, DeviceType::mdt_DAC);
        QVERIFY(window_->findChild<DACDigipotView*>() != nullptr);
    }

    void typeAndCommit(InputFieldCustomWidget* field, const QString& text) {
        field->field()->setFocus();
        field->field()->selectAll();
        QTest::keyClicks(field->field(), text);
        QTest::keyClick(field->field(), Qt::Key_Return);
    }

    // The data row's tag as a file name.
    static QString shotName() {
        return QString::fromLatin1(QTest::currentDataTag())
            .replace(QStringLiteral(", "), QStringLiteral("_"))
            .replace(QLatin1Char(' '), QLatin1Char('_'));
    }

    // The window as it is, for looking at.
    void shoot(const QString& name) {
        repaint();
        QDir().mkpath(QStringLiteral(VRL_SCREENSHOT_DIR));
        const QString path = QStringLiteral(VRL_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
        QVERIFY2(window_->grab().save(path), qPrintable(path));
    }

    // A sine on channel 0 at a typed rate and frequency, prepared as the fields commit; the
    // play button.
    QToolButton* setSineOnChannel0() {
        DACDigipotView* view = window_->findChild<DACDigipotView*>();
        typeAndCommit(view->config()->sampleRateField(), QStringLiteral("2000"));
        view->channels()->cardAt(0, 0)->config()->signalType()->textActivated(QStringLiteral("Sine"));
        repaint();
        typeAndCommit(view->channels()->cardAt(0, 0)->config()->frequencyField(), QStringLiteral("100"));
        repaint();
        return view->config()->playButton();
    }

    void showTab(int index) {
        QVERIFY(panel());
        const QRect rect = panel()->tabBar()->tabRect(index);
        QTest::mouseClick(panel()->tabBar(), Qt::LeftButton, Qt::NoModifier, rect.center());
        repaint();
        QCOMPARE(panel()->currentIndex(), index);
    }

    // The messages the simulator logged as taken by the board (at its log level 3).
    int boardMessages(int id) const {
        QFile log(QString::fromStdString(sim_.LogFile().string()));
        if (!log.open(QIODevice::ReadOnly)) return -1;
        return int(log.readAll().count(QStringLiteral("board %1: binary message").arg(id).toLatin1()));
    }

    // The board's link closed or reset at its next request of the kind (a poll 'p', a write
    // 'w'), or the service killed.
    void loseTheLink(Loss loss, qint64 boardId, const char* request) {
        const std::string board = "fault board " + std::to_string(boardId);
        const std::string on = std::string(" on=") + request;
        const QString armed = QStringLiteral("ok armed board:%1").arg(boardId);
        switch (loss) {
            case Loss::boardClosed: QCOMPARE(QString::fromStdString(sim_.Command(board + " close" + on)), armed); break;
            case Loss::boardReset: QCOMPARE(QString::fromStdString(sim_.Command(board + " reset" + on)), armed); break;
            case Loss::serviceKilled: sim_.Kill(); break;
        }
    }

    // The bar as after a stopped run: the host field, Connect, the board list and the mode
    // switches usable.
    bool barIsBack() const {
        return !context_->connectionController.isDataExchGoingOn() && bar()->serviceGroup()->isEnabled() &&
               bar()->connectButton()->isEnabled() && bar()->hostController()->isEnabled() &&
               bar()->modeToggle()->isEnabled() == model().hostConnected &&
               (!model().hostConnected || bar()->boardList()->isEnabled());
    }

    void expectLossShownAndBarBack(qsizetype lossesBefore) {
        QVERIFY2(waitFor(
                     [&] {
                         repaint();
                         return !model().mcuConnected && barIsBack();
                     },
                     kBackWithinMs),
                 qPrintable(QStringLiteral("state \"%1\", continuous %2, releasing %3, injecting %4")
                                .arg(stateText())
                                .arg(context_->analysisController.continuous)
                                .arg(context_->analysisController.acquisitionBusy)
                                .arg(context_->dacModel.injectionRunning)));
        QCOMPARE(lossNotices_.size(), lossesBefore + 1);
        QCOMPARE(lossNotices_.last(), kLostNotice);
        // As after a stop and "Offline": the default part, on the analysis panel, no Stop.
        QCOMPARE(context_->device.info.partNumber, kOfflinePart);
        QVERIFY(panel() != nullptr);
        QCOMPARE(toolbar()->continuousButton()->accessibleName(), QStringLiteral("Start continuous acquisition"));
        QVERIFY(toolbar()->continuousButton()->isEnabled());
    }

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        qvtr::test::SimProcess::Settings settings;
        settings.verbose = 3;  // the board's messages, to see a Play reach it
        settings.lifetime = std::chrono::minutes(10);
        QVERIFY2(sim_.Start({"--fast", "--board", "id=1,part=TQD824R,serial=SNDS1,fw=25.05.001,mode=3", "--board",
                             "id=2,part=TQV6KMB24,serial=SNDAC2,fw=25.05.001,mode=3", "--board",
                             "id=3,part=TQS7430D-10,serial=SNSAR3,fw=25.05.001"},
                            settings),
                 sim_.Error().c_str());
        // Read by the library when it is loaded, by the context below.
        environment_.Set("QVTR_DAL_CONTROL_PORT", std::to_string(sim_.ControlPort()));
        environment_.Set("QVTR_DAL_HTTP_PORT", std::to_string(sim_.HttpPort()));
        environment_.Set("VARNELLO_HOME", home_.path().toStdString());
        context_ = std::make_unique<AppContext>(
            AppContextSetup{.paths = BindingPaths{VRL_QVTR_DAL_PATH, QStringLiteral(VRL_STAGE_DIR)}});
        QVERIFY(context_->checkApiVersion());
        window_ = std::make_unique<MainWindow>(*context_);
        window_->resize(1400, 850);
        window_->show();
        ConnectionController& connection = context_->connectionController;
        connection.connectionLostListener = [this, shown = connection.connectionLostListener] {
            if (shown) shown();
            lossNotices_.append(lastNotice());
        };
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    void cleanupTestCase() {
        window_.reset();
        // The simulator would wait for the library's links to close before it quits.
        if (context_ && model().hostConnected) context_->connectionController.onConnectHost(kHost);
        if (context_) context_->appState.handleExit();
        context_.reset();
        sim_.Kill();
    }

    // Each case starts with the board list at "Offline", once the last case's shot has
    // released its acquisition (the bar refuses a change while data is exchanged).
    void init() {
        QVERIFY(waitFor([this] { return !context_->connectionController.isDataExchGoingOn(); }));
        if (model().mcuConnected) bar()->onBoardSelected(QStringLiteral("Offline"));
        repaint();
        QVERIFY(!model().mcuConnected);
    }

    void continuousRunEndsWithItsLink_data() {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<int>("tab");
        QTest::addColumn<Loss>("loss");
        QTest::newRow("histogram, link closed") << kDeltaSigmaSerial << kHistogramTab << Loss::boardClosed;
        QTest::newRow("time domain, link closed") << kDeltaSigmaSerial << kTimeTab << Loss::boardClosed;
        QTest::newRow("spectral, link closed") << kDeltaSigmaSerial << kSpectralTab << Loss::boardClosed;
        QTest::newRow("histogram, board reset") << kDeltaSigmaSerial << kHistogramTab << Loss::boardReset;
        QTest::newRow("time domain, service killed") << kDeltaSigmaSerial << kTimeTab << Loss::serviceKilled;
        QTest::newRow("SAR board, spectral, link closed") << kSarSerial << kSpectralTab << Loss::boardClosed;
    }
    void continuousRunEndsWithItsLink() {
        QFETCH(QString, serial);
        QFETCH(int, tab);
        QFETCH(Loss, loss);
        STEP(connectHost());
        STEP(pickBoard(serial));
        QCOMPARE(context_->device.info.family.isGenericSpi(), serial == kDeltaSigmaSerial);
        STEP(showTab(tab));
        AnalysisController& analysis = context_->analysisController;
        QTest::mouseClick(toolbar()->continuousButton(), Qt::LeftButton);
        repaint();
        QVERIFY(analysis.continuous);
        QCOMPARE(toolbar()->continuousButton()->accessibleName(), QStringLiteral("Stop continuous acquisition"));
        const qsizetype lossesBefore = lossNotices_.size();

        STEP(loseTheLink(loss, context_->connectionModel.deviceId, "p"));
        STEP(expectLossShownAndBarBack(lossesBefore));
        QVERIFY(!analysis.continuous);
        QVERIFY(!analysis.acquisitionBusy);
        QCOMPARE(toolbar()->continuousButton()->accessibleName(), QStringLiteral("Start continuous acquisition"));
        QVERIFY(toolbar()->continuousButton()->isEnabled());
        if (tab == kSpectralTab) {
            // The spectrum went with the link: no fundamental or harmonic is marked on its trace.
            const ChartView& spectrum = panel()->currentTab()->plot()->data();
            for (std::size_t k = kFirstToneSeries; k < spectrum.seriesCount(); ++k) {
                QVERIFY2(spectrum.xValues[k].empty(), qPrintable(QString::number(k)));
            }
        }
        STEP(shoot(QStringLiteral("continuous_lost_") + shotName()));

        // Connected again, a shot of the same tab reaches the board and completes.
        STEP(connectHost());
        STEP(pickBoard(serial));
        STEP(showTab(tab));
        QVERIFY(toolbar()->singleButton()->isEnabled());
        QTest::mouseClick(toolbar()->singleButton(), Qt::LeftButton);
        QVERIFY(waitFor([&] {
            repaint();
            return !analysis.singleShot && context_->genericComm.dllComm.listeners().openRequestCount() == 0;
        }));
        const std::string& status = context_->analysisModel.statusText;
        QVERIFY2(status.rfind("Sucessfully completed", 0) == 0, status.c_str());
        QVERIFY(model().mcuConnected);
    }

    void injectionEndsWithItsLink_data() {
        QTest::addColumn<Loss>("loss");
        QTest::newRow("link closed") << Loss::boardClosed;
        QTest::newRow("board reset") << Loss::boardReset;
        QTest::newRow("service killed") << Loss::serviceKilled;
    }
    void injectionEndsWithItsLink() {
        QFETCH(Loss, loss);
        STEP(connectHost());
        STEP(pickBoard(kDacSerial));
        STEP(pickDacPart());
        DACModel& dac = context_->dacModel;
        QToolButton* play = setSineOnChannel0();
        QTest::mouseClick(play, Qt::LeftButton);
        repaint();
        QVERIFY(dac.injectionRunning);
        QVERIFY(context_->genericComm.isInj());
        const qsizetype lossesBefore = lossNotices_.size();

        STEP(loseTheLink(loss, 2, "w"));
        STEP(expectLossShownAndBarBack(lossesBefore));
        QVERIFY(!dac.injectionRunning);
        STEP(shoot(QStringLiteral("injection_lost_") + shotName()));

        // Connected again with the DAC part, Play reaches the board: the simulator takes its writes.
        STEP(connectHost());
        STEP(pickBoard(kDacSerial));
        STEP(pickDacPart());
        // The part's pick gave its channels their defaults; the user sets the sine again.
        play = setSineOnChannel0();
        QVERIFY(play->isEnabled());
        const int messages = boardMessages(2);
        QTest::mouseClick(play, Qt::LeftButton);
        repaint();
        QVERIFY(dac.injectionRunning);
        QVERIFY(waitFor([&] { return boardMessages(2) > messages; }));
        QTest::mouseClick(play, Qt::LeftButton);
        repaint();
        QVERIFY(!dac.injectionRunning);
        QVERIFY(waitFor([&] { return !context_->genericComm.isInj(); }));
    }

    // Connected with the board list at "Offline": the host is followed as with a board.
    void lostServiceWithNoBoardIsShown() {
        STEP(connectHost());
        QCOMPARE(bar()->boardList()->value().value_or(QString()), QStringLiteral("Offline"));
        QVERIFY(!model().mcuConnected);
        const int noticesBefore = noticeCount();
        const qsizetype lossesBefore = lossNotices_.size();
        sim_.Kill();
        QElapsedTimer waited;
        waited.start();
        QVERIFY(waitFor(
            [&] {
                repaint();
                return stateText() == QStringLiteral("Disconnected");
            },
            3 * kBackWithinMs));
        QVERIFY2(waited.elapsed() < kBackWithinMs, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(noticeCount(), noticesBefore + 1);
        QCOMPARE(lossNotices_.size(), lossesBefore + 1);
        QCOMPARE(lastNotice(), kLostNotice);
        QVERIFY(noticeBar()->lastWasError());
        QVERIFY(!model().hostConnected);
        QCOMPARE(bar()->connectButton()->accessibleName(), QStringLiteral("Connect"));
        STEP(shoot(QStringLiteral("service_lost_no_board")));
        noticeBar()->hide();  // the state line below it
        STEP(shoot(QStringLiteral("service_lost_no_board_state")));
        // Nothing more is said of a loss already shown.
        QTest::qWait(3 * kSettingsPollMs);
        QCOMPARE(noticeCount(), noticesBefore + 1);
        QCOMPARE(lossNotices_.size(), lossesBefore + 1);
    }

    // "Refresh device list" right after the service went: the listing's failure shows the loss.
    void refreshWithoutTheServiceShowsTheLoss() {
        STEP(connectHost());
        const int noticesBefore = noticeCount();
        sim_.Kill();
        QTest::mouseClick(bar()->rescanButton(), Qt::LeftButton);
        QApplication::processEvents();
        repaint();
        QCOMPARE(stateText(), QStringLiteral("Disconnected"));
        QVERIFY(!model().hostConnected);
        QCOMPARE(noticeCount(), noticesBefore + 1);
        QCOMPARE(lastNotice(), kLostNotice);
    }
};

QTEST_MAIN(LostLinkSimTest)
#include "lost_link_sim_test.moc"
