// The main window against the simulator, in each connection state and both themes, saved as PNG
// files in the build folder. The window is driven through the connection bar as the user would.
#include <QtTest>

#include <QAbstractButton>
#include <QAccessible>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QTabBar>
#include <QDir>
#include <QLineEdit>

#include <memory>

#include "gui/backend/app/app_context.h"
#include "gui/backend/app/licence_entries.h"
#include "gui/screens/connection/connection_view.h"
#include "gui/screens/controls/notice_bar.h"
#include "gui/screens/mainwindow/main_window.h"
#include "gui/screens/mainwindow/my_home_page.h"
#include "tests/gui/support/event_loop_wait.h"
#include "tests/gui/support/sim_rig.h"

using namespace vrlgui;
using vrlgui::test::SimRig;

namespace {

const QString kHost = QStringLiteral("127.0.0.2");  // not the local host: no start script

}  // namespace

class MainWindowShots : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SimRig> sim_;
    std::unique_ptr<AppContext> context_;
    std::unique_ptr<MainWindow> window_;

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

    void pickBoard(const QString& serial) {
        const QString entry = entryOf(serial);
        QVERIFY(!entry.isEmpty());
        bar()->onBoardSelected(entry);
        QVERIFY(context_->connectionModel.mcuConnected);
        repaint();
    }

private slots:
    void initTestCase() {
        sim_ = std::make_unique<SimRig>(
            std::vector<std::string>{"--address", kHost.toStdString(), "--verbose", "0", "--fast", "--board",
                                     "id=1,part=TQS7430D-10,serial=SNSAR1,fw=25.05.001", "--board",
                                     "id=2,part=TQD824R,serial=SNDS2,fw=25.05.001,mode=3", "--board",
                                     "id=3,part=TQV6KMB24,serial=SNDAC3,fw=25.05.001,mode=3"});
        QVERIFY2(sim_->ok(), sim_->error().c_str());
        context_ = std::make_unique<AppContext>(
            AppContextSetup{.paths = BindingPaths{VRL_QVTR_DAL_PATH, QStringLiteral(VRL_STAGE_DIR)}});
        initMyLibrary(context_->licences);
        HomePageServices services;
        services.installPrefix = QStringLiteral("/opt/varnello");
        services.fwMode = [this] { return context_->connectionController.fwMode; };
        services.isDataExchGoingOn = [this] { return context_->connectionController.isDataExchGoingOn(); };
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

    void deltaSigmaPartWithRegisters() {
        pickBoard(QStringLiteral("SNDS2"));
        QCOMPARE(context_->device.info.family.deviceType, DeviceType::mdt_DS_ADC);
        if (!context_->homePageController.registerViewVisible) context_->homePageController.toggleVisibleRegisterView();
        shoot(QStringLiteral("ds_part_registers"));
        context_->homePageController.closeVisibleRegisterView();
    }

    void dacPart() {
        pickBoard(QStringLiteral("SNDAC3"));
        // The board's mode is shared by the delta-sigma and DAC families: the user picks the family.
        for (const QString& family : context_->settingsModel.deviceFamilies) {
            if (family.startsWith(QStringLiteral("TQV6"))) bar()->onFamilySelected(family);
        }
        repaint();
        QCOMPARE(context_->device.info.family.deviceType, DeviceType::mdt_DAC);
        shoot(QStringLiteral("dac_part"));
    }

    void firmwareUpdateMode() {
        bar()->onModeToggled(1);
        QVERIFY(context_->connectionController.fwMode);
        context_->connectionController.fwVersion = QStringLiteral("25.04.000");
        shoot(QStringLiteral("firmware_mode_old_firmware"));
        bar()->onModeToggled(0);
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
};

QTEST_MAIN(MainWindowShots)
#include "main_window_shots.moc"
