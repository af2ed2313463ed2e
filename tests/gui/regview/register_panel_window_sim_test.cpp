// The register panel in the main window against the simulator: opened from the ribbon on a board
// whose part has registers, it closes with every way of losing them (another board, Offline, a
// disconnect, a family without registers, a lost service), and the plot gets its width back.
// The window after each is saved as PNG in the build folder.
#include <QtTest>

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QToolButton>

#include <functional>
#include <memory>

#include "gui/backend/app/app_context.h"
#include "gui/backend/app/licence_entries.h"
#include "gui/screens/connection/connection_view.h"
#include "gui/screens/controls/notice_bar.h"
#include "gui/screens/mainwindow/main_window.h"
#include "gui/screens/mainwindow/my_home_page.h"
#include "gui/screens/mainwindow/ribbon.h"
#include "tests/gui/support/event_loop_wait.h"
#include "tests/gui/support/sim_rig.h"

using namespace vrlgui;
using vrlgui::test::SimRig;

namespace {

const QString kHost = QStringLiteral("127.0.0.2");  // not the local host: no start script
const QString kDsSerial = QStringLiteral("SNDS2");
const QString kSarSerial = QStringLiteral("SNSAR1");

enum class Loss { otherBoard, offline, disconnect, familyWithoutRegisters };

}  // namespace

class RegisterPanelWindowSimTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SimRig> sim_;
    std::unique_ptr<AppContext> context_;
    std::unique_ptr<MainWindow> window_;

    MyHomePage* page() const { return window_->homePage(); }
    ConnectionView* bar() const { return page()->connectionView(); }
    HomePageController& home() const { return context_->homePageController; }
    int plotWidth() const { return page()->screenshotFrame()->width(); }

    void repaint() {
        page()->refresh();
        QApplication::processEvents();  // layouts follow shown and hidden panels by posted events
    }

    QString entryOf(const QString& serial) const {
        for (const QString& entry : context_->connectionController.deviceList) {
            if (entry.contains(QStringLiteral("SN:") + serial + QLatin1Char(' '))) return entry;
        }
        return {};
    }

    void pickBoard(const QString& serial) {
        const QString entry = entryOf(serial);
        QVERIFY2(!entry.isEmpty(), qPrintable(serial));
        bar()->onBoardSelected(entry);
        QVERIFY(context_->connectionModel.mcuConnected);
        repaint();
    }

    // Host and the delta-sigma board, whose part has registers, with the register panel closed.
    void connectBoardWithRegisters() {
        if (!context_->connectionModel.hostConnected) {
            bar()->hostController()->setText(kHost);
            bar()->onConnectPressed();
            QVERIFY(context_->connectionModel.hostConnected);
        }
        // From Offline, so the board is described afresh whatever the last case made of it.
        if (context_->connectionModel.mcuConnected) bar()->onBoardSelected(QStringLiteral("Offline"));
        pickBoard(kDsSerial);
        // A family picked in an earlier case may have left the board in another family's mode.
        if (context_->settingsModel.familyName != QStringLiteral("TQD82xR")) {
            bar()->onFamilySelected(QStringLiteral("TQD82xR"));
        }
        QCOMPARE(context_->device.info.partNumber, QStringLiteral("TQD824R"));
        QVERIFY(!context_->device.registerAddresses.isEmpty());
        repaint();
        QVERIFY(!home().registerViewVisible);
    }

    // Opens the panel from the ribbon as the user does; answers the plot's width before.
    int openPanel() {
        const int closedWidth = plotWidth();
        QToolButton* button = page()->ribbon()->registerViewButton();
        if (!button->isVisible()) {
            QTest::qFail("the ribbon offers no Register View", __FILE__, __LINE__);
            return closedWidth;
        }
        QTest::mouseClick(button, Qt::LeftButton);
        repaint();
        if (!home().registerViewVisible || !page()->registerPanel()->isVisible()) {
            QTest::qFail("the register panel did not open", __FILE__, __LINE__);
        } else if (plotWidth() >= closedWidth) {  // the panel narrows to leave the plot its least width
            QTest::qFail("the panel took no room from the plot", __FILE__, __LINE__);
        }
        return closedWidth;
    }

    void expectPanelGone(int closedWidth) {
        repaint();
        repaint();  // the close asks for one more repaint
        QVERIFY(!home().registerViewVisible);
        QVERIFY(!page()->registerPanel()->isVisible());
        QVERIFY(!page()->ribbon()->registerViewButton()->isVisible());
        QCOMPARE(plotWidth(), closedWidth);
    }

    void shoot(const QString& name) {
        QTest::qWait(100);  // style sheets and palettes are applied by posted events
        QDir().mkpath(QStringLiteral(VRL_SCREENSHOT_DIR));
        const QString path = QStringLiteral(VRL_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
        QVERIFY2(window_->grab().save(path), qPrintable(path));
    }

private slots:
    void initTestCase() {
        sim_ = std::make_unique<SimRig>(
            std::vector<std::string>{"--address", kHost.toStdString(), "--verbose", "0", "--fast", "--board",
                                     "id=1,part=TQS7430D-10,serial=SNSAR1,fw=25.05.001", "--board",
                                     "id=2,part=TQD824R,serial=SNDS2,fw=25.05.001,mode=3"});
        QVERIFY2(sim_->ok(), sim_->error().c_str());
        context_ = std::make_unique<AppContext>(
            AppContextSetup{.paths = BindingPaths{VRL_QVTR_DAL_PATH, QStringLiteral(VRL_STAGE_DIR)}});
        initMyLibrary(context_->licences);
        HomePageServices services;
        services.installPrefix = QStringLiteral(VRL_STAGE_DIR);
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

    void panelClosesWithItsRegisters_data() {
        QTest::addColumn<Loss>("loss");
        QTest::addColumn<QString>("shot");
        QTest::newRow("another board") << Loss::otherBoard << "register_panel_closed_other_board";
        QTest::newRow("Offline") << Loss::offline << "register_panel_closed_offline";
        QTest::newRow("disconnect") << Loss::disconnect << "register_panel_closed_disconnect";
        QTest::newRow("family without registers")
            << Loss::familyWithoutRegisters << "register_panel_closed_family_without_registers";
    }
    void panelClosesWithItsRegisters() {
        QFETCH(Loss, loss);
        QFETCH(QString, shot);
        connectBoardWithRegisters();
        if (QTest::currentTestFailed()) return;
        const int closedWidth = openPanel();
        if (QTest::currentTestFailed()) return;
        switch (loss) {
            case Loss::otherBoard: pickBoard(kSarSerial); break;
            case Loss::offline: bar()->onBoardSelected(QStringLiteral("Offline")); break;
            case Loss::disconnect:
                bar()->onConnectPressed();
                QVERIFY(!context_->connectionModel.hostConnected);
                break;
            case Loss::familyWithoutRegisters: bar()->onFamilySelected(QStringLiteral("TQS74x0")); break;
        }
        expectPanelGone(closedWidth);
        if (QTest::currentTestFailed()) return;
        shoot(shot);
    }

    // Last: takes the service away. The settings poll finds the board and the host gone.
    void panelClosesWithALostService() {
        connectBoardWithRegisters();
        if (QTest::currentTestFailed()) return;
        const int closedWidth = openPanel();
        if (QTest::currentTestFailed()) return;
        sim_->stop();
        QVERIFY(vrlgui::test::waitFor([this] { return !context_->connectionModel.mcuConnected; }));
        expectPanelGone(closedWidth);
        if (QTest::currentTestFailed()) return;
        shoot(QStringLiteral("register_panel_closed_lost_service"));
    }
};

QTEST_MAIN(RegisterPanelWindowSimTest)
#include "register_panel_window_sim_test.moc"
