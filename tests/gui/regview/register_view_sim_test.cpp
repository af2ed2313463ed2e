// The register panel over the real library against the simulator, with a delta-sigma board whose
// chip follows the part's register map: the rows of both views, editing a field and saving it to
// the chip, the register editor, reading from the chip, reverting, the export and import round
// trip with their notices, the refusals during a data exchange, and the error notices once the
// board is gone. Screenshots of both views in both themes go to the build folder.
#include "connection_fixture.h"

#include <QtTest>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QStandardPaths>
#include <QToolButton>

#include "gui/backend/app/app_colors.h"
#include "gui/backend/app/home_page_controller.h"
#include "gui/backend/app/monotonic_clock.h"
#include "gui/backend/app/refresh_state_controller.h"
#include "gui/backend/registers/register_access.h"
#include "gui/backend/registers/register_controller.h"
#include "gui/screens/controls/drop_down_custom_widget.h"
#include "gui/screens/controls/notice_bar.h"
#include "gui/screens/controls/repeat_spin_control.h"
#include "gui/screens/mainwindow/app_theme.h"
#include "gui/screens/registers/register_actions.h"
#include "gui/screens/registers/register_view.h"
#include "gui/screens/registers/register_view_drop_down.h"
#include "gui/screens/registers/register_view_spin_box.h"
#include "gui/screens/registers/register_view_spin_box4_register.h"
#include "tests/gui/support/sim_rig.h"

using namespace vrlgui;
using namespace vrlgui::test;

namespace {

// The same address is given to the simulator and to the host connect in initTestCase.
const QString kHost = QStringLiteral("127.0.0.2");  // not the local host: no start script
// Matches the serial of the one simulated board; its device id is looked up by this serial.
const QString kSerial = QStringLiteral("SNDS7");

constexpr int kConfig1 = 0x02;  // PRE [7:6], OSR [5:2], unimplemented [1:0]
constexpr int kIrq = 0x08;      // IRQ_MODE [3:2] among others
constexpr int kChipId = 0x0E;   // read-only

// The panel as the main window holds it: 500 pixels wide on the panel's surface colour.
struct Panel {
    // Builds the panel the way the main window does: register and main-panel refreshes go to the
    // home controller, the saver writes to Downloads unless saverFails is set, and the picker
    // answers picked. Members are built in declaration order, so access, home and the saver flags
    // exist before the controller.
    explicit Panel(ConnectionFixture& f)
        : fixture(f),
          controller(
              f.device, access, f.errors,
              RegisterHooks{[this] { home.refreshRegisters(); }, [this] { home.refreshMainPanel(); }},
              [this](const QString& base, const QString& ext, const QByteArray& bytes) -> std::optional<QString> {
                  // Lets the export test make saving fail without touching the file system.
                  if (saverFails) return std::nullopt;
                  return saveToDownloadsFolder(base, ext, bytes);
              },
              [this](const QString&) { return picked; }, {}) {
        // The host and the view share 500 by 720, so screenshots show just the panel.
        host.resize(500, 720);
        // The theme is applied before the view exists and again by each test that switches theme.
        paint();
        // The exchange check asks the fixture's connection controller; the refusal test sets
        // peers.continuousFlag and expects the view to treat that as a running exchange.
        view = new RegisterView(
            RegisterViewContext{f.device, controller, home, colors, [&f] { return f.controller->isDataExchGoingOn(); }},
            &host);
        view->setGeometry(0, 0, 500, 720);
        host.show();
    }

    // Applies the theme to the colours, then fills the host with the surface colour so grabbed
    // images show the panel's background rather than the default window colour.
    void paint() {
        applyTheme(colors, colors.surfaceColor);
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, QColor::fromRgba(colors.surfaceColor));
        host.setPalette(palette);
        host.setAutoFillBackground(true);
    }

    // The notice bar is found among the host's children by object name; without one, notices()
    // answers 0 and last() an empty, non-error notice.
    NoticeBar* bar() const { return host.findChild<NoticeBar*>(QStringLiteral("noticeBar")); }
    int notices() const { return bar() ? bar()->noticeCount() : 0; }
    // The last notice and whether it was the error form.
    std::pair<QString, bool> last() const {
        return bar() ? std::pair(bar()->lastText(), bar()->lastWasError()) : std::pair(QString(), false);
    }
    // Casts the view's editor for a field or register name; the answer is null when there is no
    // editor or it is of another type.
    template <typename T>
    T* editor(const QString& name) const {
        return qobject_cast<T*>(view->editorOf(name));
    }
    // Reads the register from the board through the communication object, bypassing the
    // controller's copy, so a test can tell what was really written from what only changed in the
    // program.
    std::optional<int> chip(int address) const { return fixture.comm->getRegisterValue(address); }

    ConnectionFixture& fixture;
    // Register access over the fixture's communication object, which must outlive the panel.
    FacadeRegisterAccess access{*fixture.comm};
    SteadyMonotonicClock clock;
    RefreshStateController refreshState;
    HomePageController home{refreshState, clock};
    AppColors colors;
    bool saverFails = false;
    std::optional<QString> picked;
    // Declared after every member its constructor arguments and lambdas use.
    RegisterController controller;
    QWidget host;
    // Owned by host through its Qt parent, so it goes when the panel goes.
    RegisterView* view = nullptr;
};

// Creates the screenshot folder if needed, lets posted layout and palette events run, then saves
// the widget's image as PNG.
void saveShot(QWidget* widget, const QString& name) {
    QDir().mkpath(QStringLiteral(VRL_SCREENSHOT_DIR));
    QApplication::processEvents();  // layouts and palette changes are posted events
    QVERIFY(widget->grab().save(QStringLiteral(VRL_SCREENSHOT_DIR "/") + name + QStringLiteral(".png")));
}

using Notice = std::pair<QString, bool>;
// A notice as the pair Panel::last() gives: its text and whether it was the error form.
Notice plain(const QString& text) { return {text, false}; }
Notice error(const QString& text) { return {text, true}; }

}  // namespace

// Slots run in declaration order on one connection; the last one stops the simulator, so it must
// stay last.
class RegisterViewSimTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SimRig> sim_;
    std::unique_ptr<ConnectionFixture> f_;

private slots:
    // One simulated delta-sigma board with id 7; the host is connected first, then the board by
    // the id found for its serial.
    void initTestCase() {
        sim_ = std::make_unique<SimRig>(std::vector<std::string>{"--address", kHost.toStdString(), "--verbose", "0",
                                                                 "--fast", "--board",
                                                                 "id=7,part=TQD824R,serial=SNDS7,fw=25.05.001"});
        QVERIFY2(sim_->ok(), sim_->error().c_str());
        f_ = std::make_unique<ConnectionFixture>(VRL_QVTR_DAL_PATH, QStringLiteral(VRL_STAGE_DIR));
        QVERIFY(f_->comm->dllComm.isLibraryCompatible());
        QVERIFY(f_->controller->onConnectHost(kHost));
        QVERIFY(f_->controller->onConnectMCU(f_->controller->deviceIdBySerial.value(kSerial, -1)));
        QCOMPARE(f_->device.info.partNumber, QStringLiteral("TQD824R"));
        // The TQD824R map gives 16 register addresses; the register view test counts 16 rows.
        QCOMPARE(f_->device.registerAddresses.size(), 16);
    }

    // Resources are released while the fixture still exists, and the simulator stops last.
    void cleanupTestCase() {
        if (f_) f_->comm->cleanupResources();
        f_.reset();
        sim_.reset();
    }

    void fieldViewRows() {
        Panel p(*f_);
        // Fills the program's copy from the chip, so editors show chip values.
        QVERIFY(p.controller.refreshRegisterFields());
        p.view->refresh();
        QStringList labels;
        for (QLabel* label : p.view->labels()) labels.append(label->text());
        QVERIFY(!labels.isEmpty());
        QVERIFY(!labels.contains(QStringLiteral("Unimplemented")));
        // Fields with an order come first, in that order; Unimplemented bits get no row.
        QCOMPARE(labels.mid(0, 3), (QStringList{"CLK_SEL", "CS_SEL", "ADC_MODE"}));  // ordered fields first
        QVERIFY(labels.contains(QStringLiteral("SCAN")));  // a register without fields is one field
        struct Case {
            const char* name;
            uint64_t max;
        };
        // Each largest value is 2 to the field width minus 1: IRQ_MODE's 2 bits give 3, TRIM's 8
        // give 255, CHIP_ID's 16 give 65535 and ADCDATA's 24 give 16777215.
        for (const Case& c :
             {Case{"IRQ_MODE", 3}, Case{"TRIM", 255}, Case{"CHIP_ID", 65535}, Case{"ADCDATA", 16777215}}) {
            auto* spin = p.editor<RegisterViewSpinBox>(QString::fromLatin1(c.name));
            QVERIFY2(spin, c.name);
            QCOMPARE(spin->maxValue(), c.max);
            // Each spin editor has a 50 by 50 save button with this tooltip, and a plus button
            // repeating every 100 ms.
            QCOMPARE(spin->saveButton()->toolTip(), QStringLiteral("Save register to chip"));
            QCOMPARE(spin->saveButton()->size(), QSize(50, 50));
            QCOMPARE(spin->spin()->plusButton()->autoRepeatInterval(), 100);
        }
        QCOMPARE(p.editor<RegisterViewSpinBox>(QStringLiteral("CHIP_ID"))->value(),
                 uint64_t{0xB});  // read from the chip
        auto* osr = p.editor<RegisterViewDropDown>(QStringLiteral("OSR"));
        QVERIFY(osr);
        // OSR sits in bits 5 to 2 of CONFIG1; for 0x48, (0x48 >> 2) & 0xF is 2, and that value's
        // name is the one expected.
        const QString chipOsr = f_->device.fieldsByName.value(QStringLiteral("OSR"))
                                    ->enumNameByValue.value((p.chip(kConfig1).value_or(0) >> 2) & 0xF);
        QCOMPARE(osr->valueName(), chipOsr);  // as the chip holds it
        QCOMPARE(osr->dropDown()->value().value_or(QString()), chipOsr);
        // The drop-down is 250 by 30, its menu as wide as the 500-pixel panel, and its first item
        // is "32", OSR's value 0.
        QCOMPARE(osr->dropDown()->size(), QSize(250, 30));
        QCOMPARE(osr->dropDown()->menuWidth(), 500);
        QCOMPARE(osr->dropDown()->itemText(0), QStringLiteral("32"));
        auto* clk = p.editor<RegisterViewDropDown>(QStringLiteral("CLK_SEL"));
        QCOMPARE(clk->toolTip(), QStringLiteral("This field is recommended for modification!"));
        // Advisable fields draw a green border, given as ARGB.
        QCOMPARE(clk->dropDown()->borderColor(), QColor(0xFF4CAF50));
        QCOMPARE(p.editor<RegisterViewDropDown>(QStringLiteral("CS_SEL"))->toolTip(),
                 QStringLiteral("This field is not recommended for modification in current setup!"));
        // The first label is CLK_SEL, and its tooltip is that field's description.
        QCOMPARE(p.view->labels().front()->toolTip(), QStringLiteral("Clock source"));
        saveShot(&p.host, QStringLiteral("register_panel_fields_dark"));
        // The same rows are painted again in the light theme for a second screenshot, then theme 0
        // is set back.
        p.colors.setTheme(AppColors::kLightTheme);
        p.paint();
        p.view->refresh();
        saveShot(&p.host, QStringLiteral("register_panel_fields_light"));
        p.colors.setTheme(0);
    }

    void registerViewRows() {
        Panel p(*f_);
        QVERIFY(p.controller.refreshRegisterFields());
        // The toggle switches the controller to the register view.
        QTest::mouseClick(p.view->toggleButton(), Qt::LeftButton);
        QVERIFY(!p.controller.fieldView);
        p.view->refresh();
        QStringList labels;
        for (QLabel* label : p.view->labels()) labels.append(label->text());
        // One row for each of the 16 register addresses.
        QCOMPARE(labels.size(), 16);
        QCOMPARE(labels.at(14), QStringLiteral("14"));  // 0x0E in decimal
        QCOMPARE(p.view->labels().at(14)->toolTip(), QStringLiteral("CHIP_ID"));
        auto* id = p.editor<RegisterViewSpinBox4Register>(QStringLiteral("CHIP_ID"));
        QVERIFY(id);
        QCOMPARE(id->value(), uint64_t{0xB});
        QCOMPARE(id->spin()->maximum(), uint64_t{65535});
        // CHIP_ID's register editor carries the volatile-memory tooltip.
        QCOMPARE(id->toolTip(), QStringLiteral("This is volatile memory."));
        QCOMPARE(p.editor<RegisterViewSpinBox4Register>(QStringLiteral("ADCDATA"))->spin()->maximum(),
                 uint64_t{16777215});
        // NV_TRIM's spin control marks it with a red sign colour, given as ARGB.
        QCOMPARE(p.editor<RegisterViewSpinBox4Register>(QStringLiteral("NV_TRIM"))->spin()->signColor(),
                 QColor(0xFFF44336));
        saveShot(&p.host, QStringLiteral("register_panel_registers_dark"));
        p.colors.setTheme(AppColors::kLightTheme);
        p.paint();
        p.view->refresh();
        saveShot(&p.host, QStringLiteral("register_panel_registers_light"));
        // Theme 0 is set and painted back before the panel goes.
        p.colors.setTheme(0);
        p.paint();
    }

    void editFieldThenSaveToChip() {
        Panel p(*f_);
        QVERIFY(p.controller.refreshRegisterFields());
        p.view->refresh();
        const std::optional<int> before = p.chip(kConfig1);
        QVERIFY(before);
        // Zero in the program's copy puts both drop-downs on their first item.
        p.controller.importRegisterIntoApp(kConfig1, 0);  // PRE "1 (default)", OSR "32"
        p.view->refresh();
        auto* osr = p.editor<RegisterViewDropDown>(QStringLiteral("OSR"));
        osr->dropDown()->setFocus();
        // One step down moves OSR from item 0 to item 1, so its value becomes 1.
        QTest::keyClick(osr->dropDown(), Qt::Key_Down);  // 32 -> 64
        QCOMPARE(f_->device.fieldsByName.value(QStringLiteral("OSR"))->value, std::optional<qint64>(1));
        QCOMPARE(p.chip(kConfig1), before);  // only the program's copy changed
        // A drop-down change asks for a repaint through the refresh state.
        QVERIFY(p.refreshState.changed);     // a repaint of the panel was asked for
        QTest::mouseClick(osr->saveButton(), Qt::LeftButton);
        QCOMPARE(p.last(), plain(QStringLiteral("Saved register to chip!")));
        // Saving writes the whole register: OSR 1 in bits 5 to 2 is 1 << 2, which is 4, with PRE
        // and the unused bits 0.
        QCOMPARE(p.chip(kConfig1), std::optional<int>(1 << 2));

        auto* irq = p.editor<RegisterViewSpinBox>(QStringLiteral("IRQ_MODE"));
        const int irqBefore = p.chip(kIrq).value_or(-1);
        irq->spin()->field()->setFocus();
        irq->spin()->field()->selectAll();
        // 9 is beyond a 2-bit field, so Return clamps it to 3.
        QTest::keyClicks(irq->spin()->field(), QStringLiteral("9"));  // beyond the field: clamped to 3
        QTest::keyClick(irq->spin()->field(), Qt::Key_Return);
        QCOMPARE(f_->device.fieldsByName.value(QStringLiteral("IRQ_MODE"))->value, std::optional<qint64>(3));
        // Minus takes IRQ_MODE to 2, but the chip stays as before until saved.
        QTest::mouseClick(irq->spin()->minusButton(), Qt::LeftButton);
        QCOMPARE(p.chip(kIrq), std::optional<int>(irqBefore));
        QTest::mouseClick(irq->saveButton(), Qt::LeftButton);
        // Only bits 3 and 2 (mask 0xC) are replaced by 2 << 2, which is 8; for a chip value of
        // 0x03 that gives (0x03 & ~0xC) | 8, which is 0x0B.
        QCOMPARE(p.chip(kIrq), std::optional<int>((irqBefore & ~0xC) | (2 << 2)));
        QCOMPARE(p.last(), plain(QStringLiteral("Saved register to chip!")));

        // A read-only register is not written, and the notice says so.
        auto* id = p.editor<RegisterViewSpinBox>(QStringLiteral("CHIP_ID"));
        // Plus changes the program's copy only; the save is refused and the chip keeps 0xB.
        QTest::mouseClick(id->spin()->plusButton(), Qt::LeftButton);
        QTest::mouseClick(id->saveButton(), Qt::LeftButton);
        QCOMPARE(p.chip(kChipId), std::optional<int>(0xB));
        QCOMPARE(p.last(), error(QStringLiteral("Register is read-only! Nothing was saved to chip.")));
    }

    void registerEditorSplitsIntoFields() {
        Panel p(*f_);
        p.controller.fieldView = false;
        QVERIFY(p.controller.refreshRegisterFields());
        p.view->refresh();
        auto* config1 = p.editor<RegisterViewSpinBox4Register>(QStringLiteral("CONFIG1"));
        QVERIFY(config1);
        // Cleared so the check below sees only what the register editor asks for.
        p.refreshState.changed = false;
        config1->spin()->field()->setFocus();
        config1->spin()->field()->selectAll();
        // 183 is 1011 0111 in binary: bits 7 to 6 give PRE 2, bits 5 to 2 give OSR 13, and bits 1
        // to 0 fall on the unimplemented bits.
        QTest::keyClicks(config1->spin()->field(), QStringLiteral("183"));  // 0b10'1101'11
        QTest::keyClick(config1->spin()->field(), Qt::Key_Return);
        QCOMPARE(f_->device.fieldsByName.value(QStringLiteral("PRE"))->value, std::optional<qint64>(2));
        QCOMPARE(f_->device.fieldsByName.value(QStringLiteral("OSR"))->value, std::optional<qint64>(13));
        // Typing into the register editor updates the fields without asking for a repaint.
        QVERIFY(!p.refreshState.changed);  // no repaint asked for
        QTest::mouseClick(config1->saveButton(), Qt::LeftButton);
        // Saving writes the whole typed value, including the unimplemented bits.
        QCOMPARE(p.chip(kConfig1), std::optional<int>(183));
        QCOMPARE(p.last(), plain(QStringLiteral("Saved register to chip!")));
    }

    void readRevertExportImport() {
        Panel p(*f_);
        p.view->refresh();
        // Written to the chip directly, so only a read brings it into the panel: 0x48 puts 1 in
        // PRE's bits 7 to 6, which the map names "2".
        f_->comm->saveRegisterValue(kConfig1, 0x48);  // changed behind the panel's back
        QTest::mouseClick(p.view->readButton(), Qt::LeftButton);
        QCOMPARE(p.last(), plain(QStringLiteral("Got registers from the device!")));
        QCOMPARE(p.controller.getRegValueFromApp(kConfig1), std::int64_t{0x48});
        p.view->refresh();
        QCOMPARE(p.editor<RegisterViewDropDown>(QStringLiteral("PRE"))->valueName(), QStringLiteral("2"));

        QTest::mouseClick(p.view->exportButton(), Qt::LeftButton);
        QCOMPARE(p.last(), plain(QStringLiteral("Saved registers to file in Downloads!")));
        const QDir downloads(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
        // Sorted newest first, so front() is the file just exported.
        const QStringList files = downloads.entryList({QStringLiteral("Registers_*.csv")}, QDir::Files, QDir::Time);
        QVERIFY(!files.isEmpty());
        const QString exported = downloads.filePath(files.front());

        // Revert resets the program's copy to defaults, 0 for CONFIG1, and writes nothing to the
        // chip.
        QTest::mouseClick(p.view->revertButton(), Qt::LeftButton);
        QCOMPARE(p.last(), plain(QStringLiteral("Reverted registers values to default!")));
        QCOMPARE(p.controller.getRegValueFromApp(kConfig1), std::int64_t{0});
        QCOMPARE(p.chip(kConfig1), std::optional<int>(0x48));  // nothing written

        struct Case {
            std::optional<QString> picked;
            std::optional<Notice> notice;
            std::int64_t config1;
        };
        // A one-line file whose value 1000 does not fit the 8-bit register at address 2, so the
        // import must reject it.
        QTemporaryDir dir;
        const QString broken = dir.filePath(QStringLiteral("broken.csv"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("2,1000\r\n");  // beyond 8 bits
        file.close();
        // Run in order on one panel: a cancelled pick changes nothing and shows no notice; the
        // broken file is refused and CONFIG1 stays 0; the exported file brings back 0x48. The
        // success text ends in a space.
        const Case cases[] = {
            {std::nullopt, std::nullopt, 0},  // dialog cancelled: no notice
            {broken,
             error(QStringLiteral("Failure reading the file, the file is not in required format or the number of "
                                  "registers doesn't match!")),
             0},
            {exported, plain(QStringLiteral("Imported registers from file! ")), 0x48},
        };
        for (const Case& c : cases) {
            p.picked = c.picked;
            const int before = p.notices();
            QTest::mouseClick(p.view->importButton(), Qt::LeftButton);
            // A notice is added only when one is expected, checked by the count and not just the
            // last text.
            QCOMPARE(p.notices(), before + (c.notice ? 1 : 0));
            if (c.notice) QCOMPARE(p.last(), *c.notice);
            QCOMPARE(p.controller.getRegValueFromApp(kConfig1), c.config1);
        }
        // With the saver failing, export shows the error form.
        p.saverFails = true;
        QTest::mouseClick(p.view->exportButton(), Qt::LeftButton);
        QCOMPARE(p.last(), error(QStringLiteral("Saving registers to file in Downloads failed!")));
    }

    void refusedDuringADataExchange() {
        Panel p(*f_);
        QVERIFY(p.controller.refreshRegisterFields());
        p.view->refresh();
        auto* trim = p.editor<RegisterViewSpinBox>(QStringLiteral("TRIM"));
        // Plus changes TRIM in the program's copy only, before the exchange starts.
        QTest::mouseClick(trim->spin()->plusButton(), Qt::LeftButton);
        const std::optional<int> chipTrim = p.chip(0x0A);
        const std::int64_t shownTrim = p.controller.getRegValueFromApp(0x0A);
        // The exchange starts after the last repaint: the buttons are still enabled, the
        // handlers refuse.
        f_->peers.continuousFlag = true;
        const Notice refused = error(QStringLiteral("Registers are not accessible while a data exchange is going on!"));
        // Save, read and revert each give exactly one refusal notice.
        for (QToolButton* button : {trim->saveButton(), p.view->readButton(), p.view->revertButton()}) {
            const int before = p.notices();
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(p.notices(), before + 1);
            QCOMPARE(p.last(), refused);
        }
        // Neither the chip nor the program's copy moved, so neither the read nor the revert was
        // applied.
        QCOMPARE(p.chip(0x0A), chipTrim);
        QCOMPARE(p.controller.getRegValueFromApp(0x0A), shownTrim);
        // At the next repaint they are disabled and ignore the pointer.
        p.view->refresh();
        // The TRIM editor is looked up again after the refresh, and its save button is checked
        // with the panel's read and revert buttons.
        trim = p.editor<RegisterViewSpinBox>(QStringLiteral("TRIM"));
        for (QToolButton* button : {trim->saveButton(), p.view->readButton(), p.view->revertButton()}) {
            // Disabled buttons ignore the click and add no notice.
            QVERIFY(!button->isEnabled());
            const int before = p.notices();
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(p.notices(), before);
        }
        // Toggle, export and import stay enabled while an exchange runs.
        QVERIFY(p.view->toggleButton()->isEnabled());
        QVERIFY(p.view->exportButton()->isEnabled());
        QVERIFY(p.view->importButton()->isEnabled());
        // Clearing the flag and repainting enables the buttons again.
        f_->peers.continuousFlag = false;
        p.view->refresh();
        QVERIFY(p.view->readButton()->isEnabled());
    }

    // Offline the part has no registers: reading them is a failure with its report line, and
    // saving them writes no file; neither says it succeeded.
    void withoutABoardNothingIsReadOrSaved() {
        // The id is read while the board is still connected and used to reconnect at the end.
        ConnectionController& controller = *f_->controller;
        const int id = controller.deviceIdBySerial.value(kSerial, -1);
        controller.disconnectDevice();
        // Without a board the device has no register addresses.
        QVERIFY(f_->device.registerAddresses.isEmpty());
        const QDir downloads(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
        // The Downloads listing before the clicks, to prove that export adds no file.
        const QStringList filesBefore = downloads.entryList({QStringLiteral("Registers_*")}, QDir::Files);
        {
            // The panel lives only in this block, so it is gone before the board is reconnected.
            Panel p(*f_);
            // Cleared so the exact report line can be compared.
            f_->errors.message.clear();
            QTest::mouseClick(p.view->readButton(), Qt::LeftButton);
            QCOMPARE(p.last(), error(QStringLiteral("Failed reading registers from the device!")));
            QCOMPARE(f_->errors.message, QStringLiteral("Failed reading registers! \n"));
            saveShot(&p.host, QStringLiteral("register_view_read_without_board"));
            // With no registers, export shows an error and writes no file.
            QTest::mouseClick(p.view->exportButton(), Qt::LeftButton);
            QCOMPARE(p.last(), error(QStringLiteral("No registers to save! No file was written.")));
            QCOMPARE(downloads.entryList({QStringLiteral("Registers_*")}, QDir::Files), filesBefore);
            saveShot(&p.host, QStringLiteral("register_view_save_without_board"));
        }
        f_->errors.message.clear();
        // Reconnecting brings the 16 registers back for the last slot.
        QVERIFY(controller.onConnectMCU(id));
        QCOMPARE(f_->device.registerAddresses.size(), 16);
    }

    // Last: stops the simulator.
    void failuresOnceTheBoardIsGone() {
        // Built while the simulator still runs, so the rows are filled from the chip first.
        Panel p(*f_);
        QVERIFY(p.controller.refreshRegisterFields());
        p.view->refresh();
        f_->errors.message.clear();
        sim_->stop();
        QTest::mouseClick(p.view->readButton(), Qt::LeftButton);
        QCOMPARE(p.last(), error(QStringLiteral("Failed reading registers from the device!")));
        // A contains check, as the report may hold more than this one line.
        QVERIFY(f_->errors.message.contains(QStringLiteral("Failed reading registers! \n")));
        saveShot(&p.host, QStringLiteral("register_view_read_failed"));
        // Saving TRIM with the board gone gives the error form.
        QTest::mouseClick(p.editor<RegisterViewSpinBox>(QStringLiteral("TRIM"))->saveButton(), Qt::LeftButton);
        QCOMPARE(p.last(), error(QStringLiteral("Saving register to chip failed!")));
    }
};

// Runs the slots in declaration order under a QApplication.
QTEST_MAIN(RegisterViewSimTest)
#include "register_view_sim_test.moc"
