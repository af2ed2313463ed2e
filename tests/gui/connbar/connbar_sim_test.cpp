// The connection bar through the real library against the simulator, driven by pointer and key
// events: connecting the host (and its failures), the board list, boards of each kind, family,
// part, mode and slot choices, what a data exchange blocks, an unknown serial, the firmware mode
// with its picker and uploads, the notices and their form, going offline, and a board whose link
// the service closes.
#include <QtTest>

#include <sys/stat.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <functional>

#include <sys/stat.h>

#include "gui/backend/connection/board_entry.h"
#include "gui/screens/connection/connection_status_row.h"
#include "gui/screens/controls/drop_down_custom_widget.h"
#include "gui/screens/controls/notice_bar.h"
#include "sim/sim_server.h"
#include "tests/gui/connbar/connbar_rig.h"
#include "tests/gui/support/event_loop_wait.h"

using namespace vrlgui;
using namespace vrlgui::test;

namespace {

// Opens the list and clicks the item, as the user picks it.
bool choose(DropDownCustomWidget* list, const QString& text) {
    // An exact match is needed; a missing text returns false, so the caller's QVERIFY fails
    // instead of a wrong item being clicked.
    const int index = list->findText(text, Qt::MatchExactly);
    if (index < 0) return false;
    static_cast<QComboBox*>(list)->showPopup();  // public in the base
    QAbstractItemView* items = list->view();
    // Item rectangles are only valid once the popup is shown, so the click waits until the popup
    // window is exposed.
    if (!QTest::qWaitForWindowExposed(items->window())) return false;
    const QRect rect = items->visualRect(items->model()->index(index, 0));
    // Clicking the centre of the item selects it and closes the popup as a user would;
    // processEvents then delivers the signals the selection raised.
    QTest::mouseClick(items->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QApplication::processEvents();
    return true;
}

QAccessibleInterface* accessible(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); }

// The accessible toggle action, as an assistive tool checks or unchecks a button.
void toggleAccessibly(QWidget* button) {
    QAccessibleInterface* iface = accessible(button);
    // A failing QVERIFY here only returns from this helper, but the failure is still recorded
    // against the running test.
    QVERIFY(iface && iface->actionInterface());
    QVERIFY(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
}

// Borders are compared as colour names, the #rrggbb form that borderColor().name() also gives.
QString greenName() { return QColor(0x4C, 0xAF, 0x50).name(); }
QString redName() { return QColor(0xF4, 0x43, 0x36).name(); }

}  // namespace

// Every slot shares one rig and runs in declaration order, so each test starts from the state the
// earlier ones left: the host connected, a board chosen, a mode set.
class ConnBarSimTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ConnBarRig> rig_;
    ConnectionView* view() const { return rig_->view; }
    ConnectionController& controller() const { return rig_->context->connectionController; }
    ConnectionModel& model() const { return rig_->context->connectionModel; }
    AppContext& context() const { return *rig_->context; }
    // Looked up on each call, so every helper that uses it sees the bar that exists now and gives
    // an empty or zero answer when there is none.
    NoticeBar* bar() const { return rig_->window->findChild<NoticeBar*>(); }
    QString notice() const { return bar() ? bar()->lastText() : QString(); }
    bool noticeIsError() const { return bar() && bar()->lastWasError(); }
    int notices() const { return bar() ? bar()->noticeCount() : 0; }
    QString stateText() const { return view()->statusRow()->stateLabel()->text(); }

    void clickConnect() {
        QTest::mouseClick(view()->connectButton(), Qt::LeftButton);
        QApplication::processEvents();  // the notices come after the event
        // The view is refreshed by hand after the events, so the checks read it after it has
        // caught up with the model.
        view()->refresh();
    }
    void typeHost(const QString& host) {
        // Selecting all and deleting clears the field before typing, so an empty host leaves it
        // empty rather than keeping the last one.
        view()->hostController()->selectAll();
        QTest::keyClick(view()->hostController(), Qt::Key_Delete);
        QTest::keyClicks(view()->hostController(), host);
    }
    void pickBoard(const QString& serial) {
        // The list holds full entry texts, so the serial is turned into its entry first.
        QVERIFY(choose(view()->boardList(), rig_->entryOf(serial)));
        view()->refresh();
    }
    QString borderOf(DropDownCustomWidget* list) const { return list->borderColor().name(); }

    void setExchange(bool on) {
        // The single-shot flag stands for a running data exchange; the refresh lets the view
        // enable or disable its groups from it.
        context().analysisController.singleShot = on;
        view()->refresh();
    }
    QString writeImage(const QString& name) {
        const QString path = rig_->sim.home().filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return {};
        // Writes a 2004-byte file: a four-byte header followed by 2000 bytes of 'f'. An open
        // failure returns an empty path, which callers check.
        file.write(QByteArray("PK\x03\x04") + QByteArray(2000, 'f'));
        return path;
    }

private slots:
    void initTestCase() {
        rig_ = std::make_unique<ConnBarRig>();
        // A rig that failed to start stops the whole test case with the simulator's error text.
        QVERIFY2(rig_->ok(), rig_->error.c_str());
        // The later pointer clicks need the widgets mapped on screen.
        QVERIFY(QTest::qWaitForWindowExposed(rig_->window.get()));
    }

    // The rig is destroyed here, while the application object still exists.
    void cleanupTestCase() { rig_.reset(); }

    void offlineBarOffersTheServiceControlsOnly() {
        QCOMPARE(view()->height(), 80);
        QCOMPARE(view()->hostController()->text(), QStringLiteral("localhost"));
        QCOMPARE(view()->hostController()->size(), QSize(200, 35));
        QCOMPARE(view()->connectButton()->toolTip(), QStringLiteral("Connect"));
        QVERIFY(!view()->modeToggle()->isEnabled());
        QVERIFY(view()->connectionModeButton()->isChecked());
        QCOMPARE(view()->firmwareModeButton()->toolTip(), QStringLiteral("FW update mode"));
        // Before a host is connected the board list holds only "Offline", and the board, family
        // and slot borders are all red.
        QCOMPARE(view()->boardList()->value().value_or(QString()), QStringLiteral("Offline"));
        QCOMPARE(borderOf(view()->boardList()), redName());
        QCOMPARE(borderOf(view()->familyList()), redName());
        QCOMPARE(borderOf(view()->slotList()), redName());
        QVERIFY(view()->deviceGroup()->isVisible());
        QVERIFY(!view()->firmwareGroup()->isVisible());
        QCOMPARE(stateText(), QStringLiteral("Disconnected"));
    }

    void connectFailureNotice_data() {
        QTest::addColumn<QString>("host");
        QTest::newRow("empty host") << "";
        // Both rows end in the same notice, with its clause about an empty host name.
        QTest::newRow("nothing listens") << "127.0.0.9";
    }
    void connectFailureNotice() {
        QFETCH(QString, host);
        // The second row leaves this address in the field; the next tests type the simulator's
        // host again.
        typeHost(host);
        clickConnect();
        QCOMPARE(notice(), QStringLiteral("Error occured! Please check connectivity and that the service is running! "
                                          "Also check host name is not empty!"));
        QVERIFY(noticeIsError());
        QCOMPARE(view()->connectButton()->toolTip(), QStringLiteral("Connect"));
        QVERIFY(!model().hostConnected);
    }

    // The notice is chosen after the event: the exchange may have ended by then.
    void connectDuringAnExchangeIsRefused() {
        typeHost(kSimHost);
        // The flag is set before a direct call to the handler, which reaches it even though the
        // bar's groups would be disabled.
        context().analysisController.singleShot = true;
        view()->onConnectPressed();
        QApplication::processEvents();
        QCOMPARE(notice(), QStringLiteral("Disconnect failed! Data Exchange is going on."));
        QVERIFY(noticeIsError());
        // The flag is cleared before the deferred notice is chosen, so this press does not get the
        // exchange refusal, and the host still stays disconnected.
        view()->onConnectPressed();
        context().analysisController.singleShot = false;
        QApplication::processEvents();
        QCOMPARE(notice(), QStringLiteral("Error occured! Please check connectivity and that the service is running!"));
        QVERIFY(!model().hostConnected);
    }

    void connectingTheHostListsTheBoards() {
        typeHost(kSimHost);
        const int before = notices();
        clickConnect();
        // A successful connect shows no notice.
        QCOMPARE(notices(), before);
        QVERIFY(model().hostConnected);
        QCOMPARE(view()->connectButton()->toolTip(), QStringLiteral("Disconnect"));
        QVERIFY(view()->modeToggle()->isEnabled());
        QCOMPARE(stateText(), QStringLiteral("Connected to service"));
        // Five entries: "Offline" plus the four simulated boards.
        QCOMPARE(view()->boardList()->count(), 5);
        QCOMPARE(view()->boardList()->itemText(0), QStringLiteral("Offline"));
        QVERIFY(!rig_->entryOf(kBootSerial).isEmpty());
        QVERIFY(rig_->entryOf(kBootSerial).endsWith(QStringLiteral(" Bootloader Mode")));
        QCOMPARE(borderOf(view()->boardList()), redName());  // no board yet
        QCOMPARE(borderOf(view()->familyList()), greenName());
        QCOMPARE(borderOf(view()->partList()), greenName());
        QVERIFY(view()->familyList()->findText(QStringLiteral("TQD82xR")) >= 0);
    }

    void pickingABoardConnectsItsPart_data() {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("mode");
        // Only the delta-sigma part is expected to fill the register addresses.
        QTest::addColumn<bool>("registers");
        QTest::newRow("delta-sigma") << kDsSerial << "TQD82xR"
                                     << "TQD824R"
                                     << "Data Exch. via Generic SPI" << true;
        QTest::newRow("SAR") << kSarSerial << "TQS74x0"
                             << "TQS7430D-10"
                             << "FW Data Acq. via SPI" << false;
    }
    void pickingABoardConnectsItsPart() {
        QFETCH(QString, serial);
        QFETCH(QString, family);
        QFETCH(QString, part);
        QFETCH(QString, mode);
        QFETCH(bool, registers);
        pickBoard(serial);
        QVERIFY(model().mcuConnected);
        QCOMPARE(controller().selectedSerial, serial);
        QCOMPARE(view()->boardList()->value().value_or(QString()), rig_->entryOf(serial));
        QCOMPARE(view()->boardList()->toolTip(), rig_->entryOf(serial));
        QCOMPARE(borderOf(view()->boardList()), greenName());
        QCOMPARE(stateText(), QStringLiteral("Connected to MCU"));
        QCOMPARE(view()->familyList()->value().value_or(QString()), family);
        QCOMPARE(view()->partList()->value().value_or(QString()), part);
        QCOMPARE(view()->opModeList()->value().value_or(QString()), mode);
        QCOMPARE(borderOf(view()->opModeList()), greenName());
        QCOMPARE(view()->opModeList()->toolTip(), QString());
        // A newly picked board is expected on "Slot 1" with a green border.
        QCOMPARE(view()->slotList()->value().value_or(QString()), QStringLiteral("Slot 1"));
        QCOMPARE(borderOf(view()->slotList()), greenName());
        QCOMPARE(!context().device.registerAddresses.isEmpty(), registers);
        QVERIFY(!controller().isOldFW());
    }

    void familyChoiceTakesItsDefaultPart() {
        // A visible register view and a saved chart range are set first, so the checks below show
        // the family change resets both.
        context().homePageController.registerViewVisible = true;
        context().chartController.set(chartKindCodes, 0, 10.0, 1.0, 5.0, 0.0);
        QVERIFY(choose(view()->familyList(), QStringLiteral("TQD82xR")));
        view()->refresh();
        QCOMPARE(context().settingsModel.familyName, QStringLiteral("TQD82xR"));
        QCOMPARE(context().device.info.family.deviceType, DeviceType::mdt_DS_ADC);
        // The part list shows whatever part the family chose as its default, and the device takes
        // the same part.
        QCOMPARE(view()->partList()->value().value_or(QString()), context().settingsModel.deviceName);
        QCOMPARE(context().device.info.partNumber, context().settingsModel.deviceName);
        QVERIFY(view()->partList()->findText(QStringLiteral("TQD824R")) >= 0);
        QVERIFY(QString::fromStdString(context().analysisModel.statusText)
                    .startsWith(QStringLiteral("New aquisition is required for plot to be accurate. ")));
        QVERIFY(!context().homePageController.registerViewVisible);
        QVERIFY(!context().chartController.savedMaxY[chartKindCodes][0].has_value());
        // Going back to the SAR family leaves its default part on the device for the next tests.
        QVERIFY(choose(view()->familyList(), QStringLiteral("TQS74x0")));
        view()->refresh();
        QCOMPARE(context().device.info.partNumber, QStringLiteral("TQS7430D-10"));
    }

    void partChoiceRebuildsThePart() {
        const int before = notices();
        QVERIFY(choose(view()->partList(), QStringLiteral("TQS7410-10")));
        view()->refresh();
        QCOMPARE(context().device.info.partNumber, QStringLiteral("TQS7410-10"));
        QCOMPARE(context().device.info.resolution, 12);
        // A part the library builds gives no notice.
        QCOMPARE(notices(), before);
        // A part the library does not know: the error form, the description stays.
        view()->onPartSelected(QStringLiteral("NO-SUCH-PART"));
        QCOMPARE(notice(), QStringLiteral("Failed setting Device! Please reconnect!"));
        QVERIFY(noticeIsError());
        QCOMPARE(context().device.info.partNumber, QStringLiteral("TQS7410-10"));
    }

    // A choice made while an earlier rebuild runs wins; the earlier one is not completed.
    void aLaterPartChoiceDropsTheEarlierCompletion() {
        const int before = notices();
        // The rebuild log is cleared so the comparison below holds just this test's rebuilds.
        rig_->rebuilds.clear();
        // The later choice is made from inside the first rebuild, the point at which the earlier
        // completion is still pending.
        rig_->duringRebuild = [this] { view()->onPartSelected(QStringLiteral("TQS7430D-10")); };
        view()->onPartSelected(QStringLiteral("NO-SUCH-PART"));
        QCOMPARE(rig_->rebuilds, (QStringList{"NO-SUCH-PART", "TQS7430D-10"}));
        QCOMPARE(notices(), before);  // the failed earlier rebuild reports nothing
        QCOMPARE(context().settingsModel.deviceName, QStringLiteral("TQS7430D-10"));
        QCOMPARE(context().device.info.partNumber, QStringLiteral("TQS7430D-10"));
    }

    void opModeChoice_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mode");
        QTest::newRow("MCU simulation") << "MCU Simulation" << int(OperationMode::dop_mcu_sim);
        QTest::newRow("firmware acquisition") << "FW Data Acq. via SPI" << int(OperationMode::dop_fw_acq_spi);
    }
    void opModeChoice() {
        QFETCH(QString, name);
        QFETCH(int, mode);
        QVERIFY(choose(view()->opModeList(), name));
        // The description takes the mode at once, while the library may apply it later, so that
        // side is polled for up to 5000 ms.
        QCOMPARE(int(context().device.info.family.opMode), mode);
        QTRY_COMPARE_WITH_TIMEOUT(int(context().genericComm.getOpMode()), mode, 5000);
        view()->refresh();
        QCOMPARE(view()->opModeList()->value().value_or(QString()), name);
    }

    void unknownOpModeNameChangesNothing() {
        const OperationMode before = context().device.info.family.opMode;
        // An unknown name leaves both the description and the library on the earlier mode.
        view()->onOpModeSelected(QStringLiteral("Turbo mode"));
        QCOMPARE(context().device.info.family.opMode, before);
        QCOMPARE(context().genericComm.getOpMode(), before);
    }

    // Assistive tools name a drop-down by its value; the description says what it is for.
    void dropDownsSayWhatTheyAre() {
        const QList<std::pair<DropDownCustomWidget*, QString>> lists{{view()->boardList(), "Board"},
                                                                     {view()->familyList(), "Family"},
                                                                     {view()->partList(), "Part"},
                                                                     {view()->opModeList(), "Operation mode"},
                                                                     {view()->slotList(), "Slot"}};
        for (const auto& [list, purpose] : lists) {
            QAccessibleInterface* iface = accessible(list);
            QVERIFY(iface);
            QCOMPARE(iface->role(), QAccessible::ComboBox);
            QCOMPARE(iface->text(QAccessible::Description), purpose);
            // A non-empty text keeps the value comparison from passing as empty against empty.
            QVERIFY(!list->currentText().isEmpty());
            QCOMPARE(iface->text(QAccessible::Value), list->currentText());
        }
        // The warning of an unsupported mode is read with it, as the tooltip shows it.
        QList<OperationMode>& offered = context().device.info.family.opModes;
        // A copy is kept so the offered modes can be restored for the later tests.
        const QList<OperationMode> offeredBefore = offered;
        // Removing the current mode from the offered ones makes it unsupported without changing
        // it.
        offered.removeAll(context().device.info.family.opMode);
        view()->refresh();
        QCOMPARE(accessible(view()->opModeList())->text(QAccessible::Description),
                 QStringLiteral("Operation mode. Unsupported mode! Please set operation mode!"));
        offered = offeredBefore;
        view()->refresh();
        QCOMPARE(accessible(view()->opModeList())->text(QAccessible::Description), QStringLiteral("Operation mode"));
    }

    // The drop-down keeps the old slot until the settings poll reads the new one.
    void slotChoiceShowsAfterThePoll() {
        QVERIFY(choose(view()->slotList(), QStringLiteral("Slot 2")));
        // The slot choice leaves no configuration change running once it returns.
        QVERIFY(!controller().configChangeRunning);
        // The list shows the polled slot, not the choice: the old one until the settings poll
        // has read the new one, which may already have happened while the choice was made.
        view()->refresh();
        QCOMPARE(view()->slotList()->value().value_or(QString()),
                 QStringLiteral("Slot %1").arg(context().settingsModel.slot));
        // The comma operator refreshes the view before each read, so each retry sees the latest
        // polled slot.
        QTRY_COMPARE_WITH_TIMEOUT((view()->refresh(), view()->slotList()->value().value_or(QString())),
                                  QStringLiteral("Slot 2"), 5000);
        // Slot 1 is chosen again, because the later tests compare against the slot they find and
        // expect the starting one.
        QVERIFY(choose(view()->slotList(), QStringLiteral("Slot 1")));
        QTRY_COMPARE_WITH_TIMEOUT(context().settingsModel.slot, 1, 5000);
    }

    void anExchangeBlocksTheControls() {
        setExchange(true);
        // The groups stay visible but are disabled while the exchange runs.
        for (QWidget* group : {view()->serviceGroup(), view()->boardGroup(), view()->deviceGroup()}) {
            QVERIFY(group->isVisible());
            QVERIFY(!group->isEnabled());
        }
        // Pointer input is ignored.
        const QString part = context().device.info.partNumber;
        QTest::mouseClick(view()->slotList(), Qt::LeftButton);
        // A click on connect that got through would disconnect the host, so a host still connected
        // shows it was ignored.
        QTest::mouseClick(view()->connectButton(), Qt::LeftButton);
        QApplication::processEvents();
        QVERIFY(model().hostConnected);
        setExchange(false);
        QVERIFY(view()->deviceGroup()->isEnabled());
        QCOMPARE(context().device.info.partNumber, part);
    }

    // Handlers reached while an exchange runs test again and refuse.
    void handlersRefuseDuringAnExchange_data() {
        // The handler index picks the call in the switch below; the board and slot handlers have
        // texts of their own, the others share one.
        QTest::addColumn<int>("handler");
        QTest::addColumn<QString>("text");
        const QString board = QStringLiteral("Disconnect failed! Data exchange is going on.");
        const QString other = QStringLiteral("Data exchange is going on.");
        QTest::newRow("board") << 0 << board;
        QTest::newRow("slot") << 1 << "Disconnect failed! Data exchange going on.";
        QTest::newRow("family") << 2 << other;
        QTest::newRow("part") << 3 << other;
        QTest::newRow("operation mode") << 4 << other;
        QTest::newRow("rescan") << 5 << other;
        QTest::newRow("mode toggle") << 6 << other;
        QTest::newRow("firmware update") << 7 << other;
    }
    void handlersRefuseDuringAnExchange() {
        QFETCH(int, handler);
        QFETCH(QString, text);
        // The state is read before the call so the checks below can show the refused call changed
        // nothing.
        const QString part = context().device.info.partNumber;
        const QString selected = controller().selectedDevice;
        const int slot = context().settingsModel.slot;
        // The flag is set only around the direct call, so the refusal comes from the handler's own
        // test and not from disabled widgets.
        context().analysisController.singleShot = true;
        switch (handler) {
            case 0: view()->onBoardSelected(QStringLiteral("Offline")); break;
            case 1: view()->onSlotSelected(QStringLiteral("Slot 2")); break;
            case 2: view()->onFamilySelected(QStringLiteral("TQD82xR")); break;
            case 3: view()->onPartSelected(QStringLiteral("TQS7410-10")); break;
            case 4: view()->onOpModeSelected(QStringLiteral("MCU Simulation")); break;
            case 5: view()->onRescanPressed(); break;
            case 6: view()->onModeToggled(1); break;
            default: view()->onFwUpdatePressed(); break;
        }
        context().analysisController.singleShot = false;
        QCOMPARE(notice(), text);
        QVERIFY(noticeIsError());
        QCOMPARE(context().device.info.partNumber, part);
        QCOMPARE(controller().selectedDevice, selected);
        QVERIFY(!controller().fwMode);
        QVERIFY(model().mcuConnected);
        QCOMPARE(context().settingsModel.slot, slot);
        QVERIFY(!controller().configChangeRunning);
    }

    void unknownSerialConnectsNothing() {
        // The entry has the "SN:" form the list uses, but with a serial no simulated board has.
        view()->onBoardSelected(QStringLiteral("Zemkor Tarvik Data Capture Board SN:NOSUCH "));
        view()->refresh();
        QVERIFY(!model().mcuConnected);
        QCOMPARE(controller().selectedDevice, QStringLiteral("Offline"));
        QCOMPARE(view()->boardList()->value().value_or(QString()), QStringLiteral("Offline"));
        // The host stays connected and only the board falls back to "Offline".
        QCOMPARE(stateText(), QStringLiteral("Connected to service"));
    }

    void firmwareModeOffersThePickerAndTheUpload() {
        QTest::mouseClick(view()->firmwareModeButton(), Qt::LeftButton);
        view()->refresh();
        QVERIFY(controller().fwMode);
        QVERIFY(view()->firmwareGroup()->isVisible());
        QVERIFY(!view()->deviceGroup()->isVisible());
        QVERIFY(view()->firmwareModeButton()->isChecked());
        QCOMPARE(view()->firmwarePathController()->text(),
                 rig_->sim.home().path() + QStringLiteral("/firmware/tb58k11c_zemkor_hslinkr4_25.05.001.zip"));
        QCOMPARE(view()->firmwarePathController()->toolTip(), view()->firmwarePathController()->text());
        // A board picked here is only recorded; the list turns green.
        const int uploads = rig_->sim.server().Service().Uploads().Entries().size();
        pickBoard(kBootSerial);
        QCOMPARE(controller().selectedSerial, kBootSerial);
        QVERIFY(!model().mcuConnected);
        QCOMPARE(borderOf(view()->boardList()), greenName());
        QCOMPARE(int(rig_->sim.server().Service().Uploads().Entries().size()), uploads);

        // The picker opens in the firmware folder; a cancel changes nothing.
        const QString shown = view()->firmwarePathController()->text();
        // An empty answer stands for a cancelled picker.
        rig_->pickedFirmware.reset();
        QTest::mouseClick(view()->firmwarePathController(), Qt::LeftButton);
        // Polled, because the picker may open after the click has returned.
        QTRY_COMPARE(rig_->pickerFolders.size(), 1);
        QCOMPARE(rig_->pickerFolders.first(), rig_->sim.home().path() + QStringLiteral("/firmware/"));
        QCOMPARE(view()->firmwarePathController()->text(), shown);
        // A path to a file that does not exist is still accepted into the field.
        rig_->pickedFirmware = rig_->sim.home().filePath(QStringLiteral("missing.zip"));
        QTest::mouseClick(view()->firmwarePathController(), Qt::LeftButton);
        QTRY_COMPARE(view()->firmwarePathController()->text(), *rig_->pickedFirmware);
        view()->refresh();
        QCOMPARE(view()->firmwarePathController()->toolTip(), *rig_->pickedFirmware);
        // Typed texts stay through refreshes.
        QTRY_VERIFY(view()->firmwarePathController()->hasFocus());
        QTest::keyClick(view()->firmwarePathController(), Qt::Key_End);
        QTest::keyClicks(view()->firmwarePathController(), QStringLiteral("x"));
        view()->refresh();
        QCOMPARE(view()->firmwarePathController()->text(), *rig_->pickedFirmware + QStringLiteral("x"));
        // The host field is also unchanged by the refresh.
        QCOMPARE(view()->hostController()->text(), kSimHost);
    }

    void refusedUploadFailsAndKeepsTheOldMark() {
        // An older version marks the firmware as old, which gives the mode button its update
        // tooltip and the update button its red.
        controller().fwVersion = QStringLiteral("25.04.000");
        view()->refresh();
        QCOMPARE(view()->firmwareModeButton()->toolTip(), QStringLiteral("Update old firmware"));
        QVERIFY(view()->fwUpdateButton()->styleSheet().contains(redName()));
        // The path is still the missing image picked in the previous test, so the upload fails.
        QTest::mouseClick(view()->fwUpdateButton(), Qt::LeftButton);
        QCOMPARE(notice(), QStringLiteral("Update Failed!"));
        QVERIFY(noticeIsError());
        QVERIFY(controller().isOldFW());
        QVERIFY(!controller().fwUpdateRunning);
    }

    // An image that cannot be uploaded whole is refused at once with the failure notice, and no
    // request reaches the service: a folder, an empty file, and a named pipe, whose reader would
    // wait for a writer that never comes.
    void unusableImagesFailAtOnce_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << "folder";
        QTest::newRow("empty file") << "empty";
        QTest::newRow("named pipe") << "pipe";
    }
    void unusableImagesFailAtOnce() {
        QFETCH(QString, kind);
        const QString path = rig_->sim.home().filePath(QStringLiteral("unusable_") + kind + QStringLiteral(".zip"));
        // Whatever is left at the path from earlier, a file or a folder, is removed first, so each
        // kind is created fresh.
        QFile::remove(path);
        QDir().rmdir(path);
        if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == "empty") {
            QFile empty(path);
            QVERIFY(empty.open(QIODevice::WriteOnly));
        } else {
            // The pipe is created with owner read and write only; a non-zero return fails the row.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }
        rig_->pickedFirmware = path;
        QTest::mouseClick(view()->firmwarePathController(), Qt::LeftButton);
        QTRY_COMPARE(view()->firmwarePathController()->text(), path);
        const int uploads = rig_->sim.server().Service().Uploads().Entries().size();
        const int before = notices();
        QTest::mouseClick(view()->fwUpdateButton(), Qt::LeftButton);
        // The failure notice is counted right after the click, with no wait.
        QCOMPARE(notices(), before + 1);
        QCOMPARE(notice(), QStringLiteral("Update Failed!"));
        QVERIFY(noticeIsError());
        QVERIFY(!controller().fwUpdateRunning);
        QCOMPARE(int(rig_->sim.server().Service().Uploads().Entries().size()), uploads);
        // The path is removed again so later rows and runs start clean.
        QFile::remove(path);
        QDir().rmdir(path);
    }

    void uploadCompletions_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("error");
        QTest::addColumn<bool>("oldAfter");
        // A non-empty fault is armed on the simulator before the upload; the empty row uploads
        // without one.
        QTest::newRow("service refuses") << "http status 500 on=upload"
                                         << "Update Failed!" << true << true;
        QTest::newRow("uploaded") << ""
                                  << "Update Succesful!" << false << false;
    }
    void uploadCompletions() {
        QFETCH(QString, fault);
        QFETCH(QString, text);
        QFETCH(bool, error);
        QFETCH(bool, oldAfter);
        controller().fwVersion = QStringLiteral("25.04.000");
        // A fresh image is written for each row and picked through the picker double.
        const QString image = writeImage(QStringLiteral("board_image.zip"));
        QVERIFY(!image.isEmpty());
        rig_->pickedFirmware = image;
        QTest::mouseClick(view()->firmwarePathController(), Qt::LeftButton);
        QTRY_COMPARE(view()->firmwarePathController()->text(), image);
        if (!fault.isEmpty()) QVERIFY(rig_->sim.armFault(fault.toStdString()));
        const int before = notices();
        QTest::mouseClick(view()->fwUpdateButton(), Qt::LeftButton);
        // Existing comment aside, the running flag shows the upload is under way before any
        // completion.
        QCOMPARE(notices(), before);  // nothing until the completion
        QVERIFY(controller().fwUpdateRunning);
        view()->refresh();
        // While the upload runs the button takes its in-progress colour, and the firmware group
        // and rescan are disabled.
        QVERIFY(view()->fwUpdateButton()->styleSheet().contains(QColor(0xFF, 0xC1, 0x07).name()));
        QVERIFY(!view()->firmwareGroup()->isEnabled());
        QVERIFY(!view()->rescanButton()->isEnabled());
        QVERIFY(controller().isOldFW());  // until the upload completed
        // Uploads can take a while, so the wait for completion is up to 15 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!controller().fwUpdateRunning, 15000);
        QTRY_COMPARE(notices(), before + 1);
        QCOMPARE(notice(), text);
        QCOMPARE(noticeIsError(), error);
        // Only a successful upload clears the old-firmware mark.
        QCOMPARE(controller().isOldFW(), oldAfter);
        view()->refresh();
        QVERIFY(view()->firmwareGroup()->isEnabled());
    }

    void backToTheConnectionMode() {
        QTest::mouseClick(view()->connectionModeButton(), Qt::LeftButton);
        view()->refresh();
        QVERIFY(!controller().fwMode);
        QVERIFY(view()->deviceGroup()->isVisible());
        QVERIFY(!view()->firmwareGroup()->isVisible());
    }

    // The mode that comes on acts, however it came on; the refresh's own updates do not act; a
    // refused change leaves the buttons as the mode is.
    void modeButtonsActOnTheirCheckedState() {
        QVERIFY(view()->modeToggle()->isEnabled());
        // The accessible toggle stands for an assistive tool; the mode change comes from it, not
        // from a pointer click.
        toggleAccessibly(view()->firmwareModeButton());
        QVERIFY(controller().fwMode);
        QVERIFY(!view()->connectionModeButton()->isChecked());
        // A refresh that sets the buttons to match the mode does not change the mode again.
        view()->refresh();
        QVERIFY(controller().fwMode);
        QVERIFY(view()->firmwareGroup()->isVisible());
        toggleAccessibly(view()->firmwareModeButton());  // the one mode on cannot be turned off
        QVERIFY(controller().fwMode);
        QVERIFY(view()->firmwareModeButton()->isChecked());
        toggleAccessibly(view()->connectionModeButton());
        QVERIFY(!controller().fwMode);
        view()->refresh();
        QVERIFY(view()->deviceGroup()->isVisible());
        // A press on the mode already on repeats its branch.
        controller().fwMode = true;
        QTest::mouseClick(view()->connectionModeButton(), Qt::LeftButton);
        QVERIFY(!controller().fwMode);
        // Refused during an exchange: the buttons go back to the mode.
        setExchange(true);
        // A programmatic toggle works even while the group is disabled, so the handler's own
        // refusal puts the buttons back.
        view()->firmwareModeButton()->toggle();
        QVERIFY(!controller().fwMode);
        QVERIFY(view()->connectionModeButton()->isChecked());
        QVERIFY(!view()->firmwareModeButton()->isChecked());
        QCOMPARE(notice(), QStringLiteral("Data exchange is going on."));
        setExchange(false);
        view()->refresh();
    }

    void lightThemeTextsAreReadable() {
        context().appColors.setTheme(AppColors::kLightTheme);
        view()->refresh();
        // In the light theme both status labels use black text.
        QVERIFY(view()->statusRow()->stateLabel()->styleSheet().contains(QColor(Qt::black).name()));
        QVERIFY(view()->statusRow()->statusLabel()->styleSheet().contains(QColor(Qt::black).name()));
        // After switching back with setTheme(0), the state label uses white text.
        context().appColors.setTheme(0);
        view()->refresh();
        QVERIFY(view()->statusRow()->stateLabel()->styleSheet().contains(QColor(Qt::white).name()));
    }

    void disconnectingTheHostGoesOffline() {
        // A board is connected first, so disconnecting the host also has to drop it.
        pickBoard(kSarSerial);
        QVERIFY(model().mcuConnected);
        clickConnect();
        QVERIFY(!model().hostConnected);
        QVERIFY(!model().mcuConnected);
        QCOMPARE(view()->connectButton()->toolTip(), QStringLiteral("Connect"));
        QCOMPARE(stateText(), QStringLiteral("Disconnected"));
        // Only "Offline" is left in the list once the host is gone.
        QCOMPARE(view()->boardList()->count(), 1);
        QVERIFY(!view()->modeToggle()->isEnabled());
    }

    // The service closes the board's link during a continuous analysis: the library drops the
    // board and the host without telling the program. The settings poll finds it out within
    // three polls of the library showing it, the bar goes to the state the library is in with an
    // error notice, and the user connects again from the bar.
    void lostBoardLinkIsFollowedByTheBar() {
        typeHost(kSimHost);
        clickConnect();
        QVERIFY(model().hostConnected);
        pickBoard(kSarSerial);
        QVERIFY(model().mcuConnected);
        QCOMPARE(stateText(), QStringLiteral("Connected to MCU"));

        int polls = 0;
        int pollsOfALostBoard = 0;
        // The original poll is kept so the wrapper can still call it and the guard can restore it.
        const std::function<void(int, int)> poll = model().settingsCallback;
        // The wrapper counts every poll, and the polls made while the library reports no
        // connection, then hands on to the original poll, so polling behaves as before.
        model().settingsCallback = [&, poll](int timerId, int userValue) {
            ++polls;
            if (!context().genericComm.getConnectionStatus()) ++pollsOfALostBoard;
            poll(timerId, userValue);
        };
        // The wrapper refers to local counters, so it is put back on any exit, a failed check
        // included, before those counters go out of scope.
        const auto restorePoll = qScopeGuard([&] { model().settingsCallback = poll; });
        AnalysisController& analysis = context().analysisController;
        analysis.setAnalysis(Analysis::codes);
        analysis.continuous = true;
        // A continuous analysis keeps an exchange running while the link closes.
        QVERIFY(analysis.startAnalysis());
        // The notice count is read before the fault is armed, so the one notice below is the loss.
        const int before = notices();
        QVERIFY(rig_->sim.armFault("board 1 close 0 on=p"));

        // The wait also ends once more than three polls have seen the loss, so a missed loss fails
        // quickly instead of waiting out the timeout.
        QVERIFY(waitFor([&] { return !model().mcuConnected || pollsOfALostBoard > 3; }));
        QVERIFY(!model().mcuConnected);
        QVERIFY2(pollsOfALostBoard <= 3, qPrintable(QString::number(pollsOfALostBoard)));
        QCOMPARE(notices(), before + 1);
        QCOMPARE(notice(), QStringLiteral("Error occured! Please check connectivity and that the service is running!"));
        QVERIFY(noticeIsError());
        // The poll timer is stopped once the loss is found.
        QCOMPARE(model().settingsTimerId, -1);
        view()->refresh();
        // The host may or may not survive the loss, so the bar is checked against whichever state
        // the model ends in.
        const bool host = model().hostConnected;
        QCOMPARE(stateText(), host ? QStringLiteral("Connected to service") : QStringLiteral("Disconnected"));
        QCOMPARE(view()->connectButton()->toolTip(), host ? QStringLiteral("Disconnect") : QStringLiteral("Connect"));
        QCOMPARE(view()->boardList()->value().value_or(QString()), QStringLiteral("Offline"));
        QCOMPARE(borderOf(view()->boardList()), redName());
        QCOMPARE(borderOf(view()->opModeList()), redName());

        // Connecting again, as usual; the polls then keep the board.
        QVERIFY(waitFor([&] { return !controller().isDataExchGoingOn(); }));
        view()->refresh();
        QVERIFY(view()->serviceGroup()->isEnabled());
        if (!model().hostConnected) clickConnect();
        QVERIFY(model().hostConnected);
        pickBoard(kSarSerial);
        QVERIFY(model().mcuConnected);
        QCOMPARE(stateText(), QStringLiteral("Connected to MCU"));
        QCOMPARE(borderOf(view()->boardList()), greenName());
        const int pollsBefore = polls;
        // Two more polls are awaited to show that the board stays connected and that no new notice
        // comes.
        QVERIFY(waitFor([&] { return polls >= pollsBefore + 2; }));
        QVERIFY(model().mcuConnected);
        QCOMPARE(notices(), before + 1);
    }

    // The board closes its link at the first metadata request of the connect: the poll that ends
    // the connect finds it gone, and the list shows "Offline" as after a failed connect.
    void boardLostDuringTheConnectIsAFailedConnect() {
        // The host is connected first if needed, and the board list set to "Offline", so the pick
        // below is a fresh connect.
        if (!model().hostConnected) clickConnect();
        QVERIFY(model().hostConnected);
        QVERIFY(choose(view()->boardList(), QStringLiteral("Offline")));
        QVERIFY(!model().mcuConnected);
        const int before = notices();
        // The fault is armed before the pick, so it hits the connect itself.
        QVERIFY(rig_->sim.armFault("board 1 close 0 on=m"));
        pickBoard(kSarSerial);
        QVERIFY(!model().mcuConnected);
        QCOMPARE(controller().selectedDevice, QStringLiteral("Offline"));
        QCOMPARE(view()->boardList()->value().value_or(QString()), QStringLiteral("Offline"));
        QCOMPARE(borderOf(view()->boardList()), redName());
        // The failed connect shows exactly one error notice.
        QCOMPARE(notices(), before + 1);
        QCOMPARE(notice(), QStringLiteral("Error occured! Please check connectivity and that the service is running!"));
        // The home page's own flag is expected to be cleared as well.
        QVERIFY(!context().homePageController.mcuConnected);
    }
};

// Creates the application object and runs the private slots in declaration order.
QTEST_MAIN(ConnBarSimTest)
#include "connbar_sim_test.moc"
