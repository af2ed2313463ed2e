// The main window over the real library without a board: menus, ribbon buttons per part type,
// panels and their toggles, themes, the about box, the user guide, the sample-buffer export and
// import, and the screenshot. Screenshots of the window go to the build folder.
#include <QtTest>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>

#include <memory>

#include "gui/backend/app/app_context.h"
#include "gui/backend/app/licence_entries.h"
#include "gui/backend/results/import_file.h"
#include "gui/screens/analysis/panel/result_files.h"
#include "gui/screens/controls/notice_bar.h"
#include "gui/screens/mainwindow/about_box.h"
#include "gui/screens/mainwindow/main_window.h"
#include "gui/screens/mainwindow/my_home_page.h"
#include "gui/screens/mainwindow/ribbon.h"
#include "gui/screens/mainwindow/sample_buffer_csv.h"
#include "gui/screens/mainwindow/ui_menu.h"
#include "gui/screens/registers/register_view.h"
#include "gui/screens/settings/settings_view.h"

using namespace vrlgui;

namespace {

struct Screen {
    // Built over the library at the path the build defines. Members are destroyed in reverse
    // order, so window, declared last and made from context, is destroyed before it.
    AppContext context{AppContextSetup{.paths = BindingPaths{VRL_QVTR_DAL_PATH, {}}}};
    // The fields from here to picked are read or written by the service lambdas below, so a test
    // steers the window by setting them. exchange stands for a running data exchange, registers
    // for whether the part has registers, launcherOpens for the opener's answer and picked for the
    // file dialog's answer. registerReads and opened record the calls.
    bool exchange = false;
    bool registers = true;
    int registerReads = 0;
    QList<QUrl> opened;
    bool launcherOpens = false;
    std::optional<QString> picked;
    std::unique_ptr<MainWindow> window;

    Screen() {
        initMyLibrary(context.licences);
        HomePageServices services;
        // Each service captures this, so a Screen must stay where it was built; the tests only
        // make it as a local.
        services.isDataExchGoingOn = [this] { return exchange; };
        services.hasRegisters = [this] { return registers; };
        services.refreshRegisterFields = [this] { ++registerReads; };
        services.openDocument = [this](const QUrl& url) {
            opened.append(url);
            return launcherOpens;
        };
        // The user guide address is built under this prefix, as userGuideOpensThroughTheLauncher
        // checks.
        services.installPrefix = QStringLiteral("/opt/varnello");
        services.pickFileToOpen = [this](const QString&) { return picked; };
        // A fixed clock keeps time-stamped file names repeatable; the screenshot test expects the
        // name this instant gives.
        services.utcClock = [] {
            return std::chrono::system_clock::time_point(std::chrono::milliseconds(1741083330123));
        };
        window = std::make_unique<MainWindow>(context, services);
        window->show();
    }
    // The window is closed before the unique_ptr deletes it.
    ~Screen() { window->close(); }

    MyHomePage* page() const { return window->homePage(); }
    // Changes to the fields or the context reach the page only through a refresh, so the tests
    // call this after each change.
    void repaint() { page()->refresh(); }
    NoticeBar* bar() const { return window->findChild<NoticeBar*>(QStringLiteral("noticeBar")); }
    // Both helpers allow for a missing bar: with none yet, they give an empty text and false.
    QString lastNotice() const { return bar() ? bar()->lastText() : QString(); }
    bool lastWasError() const { return bar() && bar()->lastWasError(); }
};

// The accessible toggle action, as an assistive tool checks or unchecks a button.
void toggleAccessibly(QWidget* button) {
    // The button must offer the toggle action through its accessible interface; a failing QVERIFY
    // returns from this helper without acting.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
    QVERIFY(iface && iface->actionInterface());
    QVERIFY(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    // This acts without any mouse event, so only the button's handling of its checked state can
    // open or close the panel.
    iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
}

// The writable download location; two tests remove it with all its contents before they write.
QString downloads() { return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation); }

void saveShot(QWidget* window, const QString& name) {
    // The target folder comes from the build and is created if it is missing.
    QDir().mkpath(QStringLiteral(VRL_SCREENSHOT_DIR));
    QApplication::processEvents();  // layouts and palette changes are posted events
    // grab renders the widget into a pixmap, which is saved as PNG because of the file extension.
    QVERIFY(window->grab().save(QStringLiteral(VRL_SCREENSHOT_DIR "/") + name + QStringLiteral(".png")));
}

}  // namespace

class MainWindowScreenTest : public QObject {
    Q_OBJECT

private slots:
    void menusCarryTheirTexts() {
        Screen s;
        QStringList texts;
        for (QAction* menuAction : s.window->menuBar()->actions()) {
            texts.append(menuAction->text());
            for (QAction* action : menuAction->menu()->actions()) texts.append(QStringLiteral("  ") + action->text());
        }
        // Menu texts in order, each item indented by two spaces under its menu; & marks a mnemonic
        // letter.
        QCOMPARE(texts, (QStringList{"&File", "  &Export sample buffer", "  &Import sample buffer",
                                     "  &Save GUI screenshot", "&Help", "  &GUI Help", "  &About"}));
        // The window title and the page title differ only in the separator before Version.
        QCOMPARE(s.window->windowTitle(), QStringLiteral("Varnello GUI Version:1.0.0"));
        QCOMPARE(s.page()->title(), QStringLiteral("Varnello GUI - Version:1.0.0"));
    }

    // With no registers and a mdt_DAC part, both buttons hide; mdt_DS_ADC brings the results
    // button back, and the main panel follows the part type.
    void ribbonButtonsPerPart() {
        Screen s;
        Ribbon* ribbon = s.page()->ribbon();
        QCOMPARE(ribbon->width(), 40);
        QCOMPARE(ribbon->settingsButton()->toolTip(), QStringLiteral("Settings"));
        QCOMPARE(ribbon->registerViewButton()->accessibleName(), QStringLiteral("Register View"));
        QCOMPARE(ribbon->resultsButton()->toolTip(), QStringLiteral("Results"));
        QVERIFY(ribbon->registerViewButton()->isVisible());
        QVERIFY(ribbon->resultsButton()->isVisible());
        // The part type and the register answer are changed in place; nothing shows until the
        // repaint.
        s.registers = false;
        s.context.device.info.family.deviceType = DeviceType::mdt_DAC;
        s.repaint();
        QVERIFY(!ribbon->registerViewButton()->isVisible());
        QVERIFY(!ribbon->resultsButton()->isVisible());
        QCOMPARE(s.page()->mainPanel()->objectName(), QStringLiteral("dacPanel"));
        s.context.device.info.family.deviceType = DeviceType::mdt_DS_ADC;
        s.repaint();
        QVERIFY(ribbon->resultsButton()->isVisible());
        QCOMPARE(s.page()->mainPanel()->objectName(), QStringLiteral("analysisPanel"));
        // The main panel sits inside the screenshot frame whatever the part type.
        QVERIFY(s.page()->mainPanel()->parentWidget() == s.page()->screenshotFrame());
    }

    void panelsFollowTheirToggles() {
        Screen s;
        // Wide enough for both panels at their full widths beside the plot.
        s.window->resize(1800, 800);
        HomePageController& home = s.context.homePageController;
        QVERIFY(!s.page()->settingsPanel()->isVisible());
        QVERIFY(!s.page()->registerPanel()->isVisible());
        QVERIFY(s.page()->connectionBar()->isVisible());
        // The click sets the controller flag at once; the panel appears only after the repaint.
        QTest::mouseClick(s.page()->ribbon()->settingsButton(), Qt::LeftButton);
        QVERIFY(home.settingsVisible);
        s.repaint();
        QVERIFY(s.page()->settingsPanel()->isVisible());
        QCOMPARE(s.page()->settingsPanel()->width(), 450);
        QVERIFY(s.page()->settingsView() != nullptr);
        QVERIFY(s.page()->ribbon()->settingsButton()->isChecked());
        QTest::mouseClick(s.page()->ribbon()->registerViewButton(), Qt::LeftButton);
        QVERIFY(home.registerViewVisible);
        // Opening the register view asks for exactly one register read.
        QCOMPARE(s.registerReads, 1);
        s.repaint();
        QCOMPARE(s.page()->registerPanel()->width(), 500);
        QVERIFY(s.page()->registerView() != nullptr && s.page()->registerView()->isVisible());
        QTest::mouseClick(s.page()->ribbon()->resultsButton(), Qt::LeftButton);
        // After this click, metricsVisible is expected to be off.
        QVERIFY(!home.metricsVisible);
        QTest::mouseClick(s.page()->ribbon()->settingsButton(), Qt::LeftButton);
        s.repaint();
        QVERIFY(s.page()->settingsView() == nullptr);  // dropped when hidden
        QVERIFY(!s.page()->ribbon()->settingsButton()->isChecked());
        // The connection bar is toggled through the controller, not through a button.
        home.toggleVisibleConnectionView();
        s.repaint();
        QVERIFY(!s.page()->connectionBar()->isVisible());
    }

    // While an exchange runs, the button shows but is disabled, and even a direct click that
    // reaches it opens nothing and reads no registers.
    void registerViewIgnoresClicksDuringAnExchange() {
        Screen s;
        s.exchange = true;
        s.repaint();
        QToolButton* button = s.page()->ribbon()->registerViewButton();
        QVERIFY(button->isVisible());
        QVERIFY(!button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!s.context.homePageController.registerViewVisible);
        s.exchange = false;
        s.repaint();
        s.exchange = true;  // started after the repaint: the click's handler tests again
        // click() runs the handler because the button was enabled at the last repaint; the handler
        // checks exchange again and refuses.
        button->click();
        QVERIFY(!s.context.homePageController.registerViewVisible);
        QCOMPARE(s.registerReads, 0);
    }

    void registerPanelTakesNoPointerInputDuringAnExchange() {
        Screen s;
        QTest::mouseClick(s.page()->ribbon()->registerViewButton(), Qt::LeftButton);
        s.repaint();
        QVERIFY(s.page()->registerView() && s.page()->registerView()->isVisible());
        QToolButton* toggle = s.page()->registerView()->toggleButton();
        // A reference to the controller's field-view state, so the compares see each flip.
        bool& fieldView = s.context.registerController.fieldView;
        const bool before = fieldView;
        // Through the window, as a pointer reaches it: the widget under the pointer gets the click.
        const auto clickToggle = [&] {
            // The button's centre in window coordinates. Clicking the window handle lets Qt
            // deliver the press to whichever widget is on top at that point.
            const QPoint at = toggle->mapTo(s.window.get(), toggle->rect().center());
            QTest::mouseClick(s.window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        };
        s.exchange = true;
        s.repaint();
        QVERIFY(s.page()->registerPanel()->isVisible());
        QVERIFY(toggle->isEnabled());  // enabled, yet out of the pointer's reach
        clickToggle();
        // During the exchange, the click does not flip the view.
        QCOMPARE(fieldView, before);
        s.exchange = false;
        s.repaint();
        clickToggle();
        // Once the exchange is over, the same click flips it.
        QCOMPARE(fieldView, !before);
    }

    // An assistive tool's toggle checks a button without a click: the panel follows the checked
    // state, and the repaint that shows it does not act again.
    void ribbonButtonsActOnTheirCheckedState() {
        Screen s;
        HomePageController& home = s.context.homePageController;
        Ribbon* ribbon = s.page()->ribbon();
        toggleAccessibly(ribbon->settingsButton());
        QVERIFY(home.settingsVisible);
        // Two repaints: syncing the button to the controller's state must not run the toggle
        // again, so settingsVisible stays true.
        s.repaint();
        s.repaint();
        QVERIFY(home.settingsVisible);
        QVERIFY(ribbon->settingsButton()->isChecked());
        QVERIFY(s.page()->settingsPanel()->isVisible());
        toggleAccessibly(ribbon->resultsButton());
        QVERIFY(!home.metricsVisible);
        toggleAccessibly(ribbon->registerViewButton());
        QVERIFY(home.registerViewVisible);
        QCOMPARE(s.registerReads, 1);
        s.repaint();
        QVERIFY(s.page()->registerView() != nullptr && s.page()->registerView()->isVisible());
        // A toggle from code acts the same way and closes the settings.
        ribbon->settingsButton()->toggle();
        QVERIFY(!home.settingsVisible);
        // Refused once an exchange has started: the button goes back to the panel's state.
        s.exchange = true;
        ribbon->registerViewButton()->toggle();
        // The toggle is refused: the flag stays true, the button is checked again and no register
        // read is asked for.
        QVERIFY(home.registerViewVisible);
        QVERIFY(ribbon->registerViewButton()->isChecked());
        QCOMPARE(s.registerReads, 1);
    }

    // The Fusion style with the dark palette is the default. The theme is switched through the
    // settings view, which exists only while the settings panel is shown.
    void themesComeFromTheColourTable() {
        Screen s;
        QCOMPARE(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor::fromRgba(argb::grey800));
        QCOMPARE(QApplication::palette().color(QPalette::WindowText), QColor(Qt::white));
        saveShot(s.window.get(), QStringLiteral("main_window_offline_dark"));
        // Opens the settings panel so that settingsView below is not null.
        s.context.homePageController.toggleVisibleSettings();
        s.repaint();
        s.page()->settingsView()->changeTheme(QStringLiteral("Light"));
        s.repaint();
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(QApplication::palette().color(QPalette::WindowText), QColor(Qt::black));
        saveShot(s.window.get(), QStringLiteral("main_window_offline_light_settings"));
        s.page()->settingsView()->changeTheme(QStringLiteral("Dark"));
        s.repaint();
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor::fromRgba(argb::grey800));
        saveShot(s.window.get(), QStringLiteral("main_window_offline_dark_settings"));
    }

    void aboutBoxShowsVersionsAndLicences() {
        Screen s;
        s.page()->menu()->aboutAction()->trigger();
        auto* box = s.window->findChild<AboutBox*>(QStringLiteral("aboutBox"));
        QVERIFY(box);
        QCOMPARE(box->versionLine(), QStringLiteral("Version:1.0.0"));
        // The legal text is the module name and description, then a newline, then the service
        // version, all taken from the library.
        QCOMPARE(box->legalText(), s.context.genericComm.getModuleNameandDescription() + QStringLiteral("\n") +
                                       s.context.genericComm.getServiceVersion());
        QTest::mouseClick(box->licencesButton(), Qt::LeftButton);
        QVERIFY(box->showsLicencePage());
        // There is one list row per licence entry, at least 8 of them, with QCustomPlot last.
        QCOMPARE(box->licenceList()->count(), s.context.licences.entries().size());
        QVERIFY(box->licenceList()->count() >= 8);
        QCOMPARE(box->licenceList()->item(box->licenceList()->count() - 1)->text(), QStringLiteral("QCustomPlot"));
        QVERIFY(!box->licenceText()->toPlainText().isEmpty());
        saveShot(box, QStringLiteral("about_box_licences"));
        box->close();
    }

    // The user guide is a PDF under the install prefix, handed to the opener. A refusal gives a
    // plain notice with the address, and a success gives none.
    void userGuideOpensThroughTheLauncher() {
        Screen s;
        const QString address = QStringLiteral("file:///opt/varnello/doc/Varnello-GUI-User-Guide.pdf");
        s.page()->menu()->helpAction()->trigger();
        QCOMPARE(s.opened.size(), 1);
        QCOMPARE(s.opened.front().toString(), address);
        QCOMPARE(s.lastNotice(), QStringLiteral("Could not open ") + address);
        QVERIFY(!s.lastWasError());
        s.launcherOpens = true;
        s.page()->menu()->helpAction()->trigger();
        // The opener now succeeds, so the count stays at the one refusal notice.
        QCOMPARE(s.bar()->noticeCount(), 1);
    }

    void exportAndImportTheSampleBuffer() {
        Screen s;
        // Starts from an empty Downloads folder so that the file names and counts below hold.
        QDir(downloads()).removeRecursively();
        // With no codes, the export still writes Periodogram_CSV.csv, and the file is empty.
        s.context.analysisController.displayedCodes = {};
        s.page()->menu()->exportAction()->trigger();
        QCOMPARE(s.lastNotice(), QStringLiteral("Sample buffer was saved in a file in Downloads folder!"));
        QFile empty(downloads() + QStringLiteral("/Periodogram_CSV.csv"));
        QVERIFY(empty.exists());
        QCOMPARE(empty.size(), 0);

        // Four codes, one per line ended by CR LF, go into a new file beside the empty one.
        s.context.settingsModel.sampleCount = 4;
        s.context.analysisController.displayedCodes = {-32768, -1, 0, 32767};
        s.page()->menu()->exportAction()->trigger();
        const QStringList files = QDir(downloads()).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 2);  // the earlier file is kept
        QString written;
        for (const QString& f : files)
            if (f != QStringLiteral("Periodogram_CSV.csv")) written = downloads() + "/" + f;
        QFile file(written);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("-32768\r\n-1\r\n0\r\n32767\r\n"));

        s.picked = std::nullopt;  // cancelled: nothing happens
        const int before = s.bar()->noticeCount();
        s.page()->menu()->importAction()->trigger();
        QCOMPARE(s.bar()->noticeCount(), before);

        s.picked = written;
        s.context.analysisController.displayedCodes.clear();
        // importcsv returns whether the import took, and it fills displayedCodes with the four
        // codes.
        QVERIFY(s.page()->menu()->importcsv());
        QCOMPARE(s.context.analysisController.displayedCodes, (std::vector<int>{-32768, -1, 0, 32767}));

        s.context.settingsModel.sampleCount = 5;  // fewer lines than samples
        s.page()->menu()->importAction()->trigger();
        QCOMPARE(s.lastNotice(), QStringLiteral("Error occured!"));
        QVERIFY(s.lastWasError());
        // A failed import leaves the displayed codes as they were.
        QCOMPARE(s.context.analysisController.displayedCodes, (std::vector<int>{-32768, -1, 0, 32767}));
    }

    // A file over kMaxSampleFileBytes, an endless device and a directory are each refused with an
    // error notice and leave the codes alone; a file exactly at the limit is read.
    void importTakesOnlyARegularFileItCanHold() {
        Screen s;
        s.context.settingsModel.sampleCount = 2;
        QTemporaryDir dir;
        const QString sized = dir.filePath("sized.csv");
        const auto importOf = [&](const QString& path) {
            s.picked = path;
            // The codes are reset to {9, 9} before each import, so a refused import shows as these
            // values left in place.
            s.context.analysisController.displayedCodes = {9, 9};
            s.page()->menu()->importAction()->trigger();
            return s.context.analysisController.displayedCodes;
        };
        // Two good lines, then zeros up to the size: only the first lines are read as codes.
        const auto writeSized = [&](qint64 size) {
            QFile file(sized);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(file.write("5\r\n-7\r\n") == 7);
            // resize pads the file with zero bytes up to size.
            QVERIFY(file.resize(size));
        };
        // A file exactly at the limit is accepted, and its two leading lines become the codes.
        writeSized(kMaxSampleFileBytes);
        QCOMPARE(importOf(sized), (std::vector<int>{5, -7}));
        // The text of the largest buffer fits under the cap.
        for (int samples : SettingsModel::defaultCacheBufferSizes()) QVERIFY(samples <= kMostBufferSamples);
        for (int samples : SettingsModel::defaultSampleCountOptions()) QVERIFY(samples <= kMostBufferSamples);
        // The widest line is a quoted -2147483648 with CR LF: 1 + 11 + 1 + 2 = 15 bytes, which is
        // the sizeof less its terminating zero. The cap must hold that many bytes for each of
        // kMostBufferSamples samples.
        QVERIFY(kMaxSampleFileBytes >= kMostBufferSamples * qint64{sizeof("\"-2147483648\"\r\n") - 1});

        const QString endless = dir.filePath("endless.csv");
        // A link to /dev/zero gives a file with no end, which must be refused rather than read.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), endless));
        // One byte over the limit, to get the size notice.
        writeSized(kMaxSampleFileBytes + 1);
        const QString tooLarge = QStringLiteral(
            "Error occured! The file is larger than 256 MB (268435456 bytes), the most that is imported.");
        // Three refusals: a file that is too large, an endless file and a directory.
        for (const auto& [path, notice] :
             {std::pair{sized, tooLarge}, std::pair{endless, QStringLiteral("Error occured!")},
              std::pair{dir.path(), QStringLiteral("Error occured!")}}) {
            // The bar may not exist before the first notice, so the count then starts from 0.
            const int notices = s.bar() ? s.bar()->noticeCount() : 0;
            QCOMPARE(importOf(path), (std::vector<int>{9, 9}));
            QVERIFY(s.bar());
            QCOMPARE(s.bar()->noticeCount(), notices + 1);
            QCOMPARE(s.lastNotice(), notice);
            QVERIFY(s.lastWasError());
        }
        // The size refusal, shot with its notice.
        writeSized(kMaxSampleFileBytes + 1);
        importOf(sized);
        saveShot(s.window.get(), QStringLiteral("import_refused_for_size"));
    }

    // "Save 5 seconds of data" at 1000 ksps writes 5,242,880 rows, far more than a buffer holds:
    // the import takes the first sampleCount of them and reads no more of the file than those
    // lines can take.
    void ownRecordingImports() {
        constexpr int kRecordedRows = 5 * 1048576;
        std::vector<int> recorded(kRecordedRows);
        // The codes walk the 16-bit range: (i * 37) % 65536 runs from 0 to 65535, and subtracting
        // 32768 gives -32768 to 32767. i * 37 stays below 194,000,000, inside int.
        for (int i = 0; i < kRecordedRows; ++i) recorded[static_cast<size_t>(i)] = (i * 37) % 65536 - 32768;
        QTemporaryDir dir;
        QString path;
        // Writes into the temporary folder instead of Downloads and returns the path, or nullopt
        // when the file can't be written in full.
        const SaveToDownloads saveInDir = [&](const QString& base, const QString& ext, const QByteArray& bytes) {
            path = dir.filePath(base + QLatin1Char('.') + ext);
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return std::optional<QString>();
            return std::optional<QString>(path);
        };
        QVERIFY(downloadCSVFromList(recorded, kRecordedRows, saveInDir, {}));
        // The name carries the row count in thousands: 5242k for 5242880 rows.
        QVERIFY(QFileInfo(path).fileName().startsWith(QStringLiteral("Continuous_acq_5242kSamples_")));
        QVERIFY(QFileInfo(path).size() > 31 * 1000 * 1000);

        Screen s;
        // A 16-bit part, so each recorded code is in range.
        QCOMPARE(s.context.device.info.resolution, 16);
        // The default sample count and the largest option each import the first sampleCount
        // recorded codes with no notice.
        for (const int sampleCount :
             {s.context.settingsModel.sampleCount, *SettingsModel::defaultSampleCountOptions().rbegin()}) {
            s.context.settingsModel.sampleCount = sampleCount;
            s.context.analysisController.displayedCodes.clear();
            s.picked = path;
            const int notices = s.bar() ? s.bar()->noticeCount() : 0;
            s.page()->menu()->importAction()->trigger();
            QCOMPARE(s.bar() ? s.bar()->noticeCount() : 0, notices);  // no error notice
            QCOMPARE(s.context.analysisController.displayedCodes,
                     std::vector<int>(recorded.begin(), recorded.begin() + sampleCount));
            // What is read: the start that the sample count's lines can take.
            const qint64 wanted = qint64{sampleCount} * kWidestSampleLineBytes;
            const ImportFilePrefix start = readImportFilePrefix(path, kMaxSampleFileBytes, wanted);
            QCOMPARE(start.refusal, ImportFilePrefix::Refusal::none);
            QCOMPARE(start.bytes.size(), wanted);
        }
    }

    // Each line must hold one integer between the bounds, bare or in quotes, ended by CR LF; only
    // the last line may lack the ending.
    void importRefusesBadLines_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("codes") << QByteArray("1\r\n-2\r\n") << true;
        QTest::newRow("quoted") << QByteArray("\"3\"\r\n4\r\n") << true;
        QTest::newRow("comma on a line") << QByteArray("12,7\r\n4\r\n") << false;
        QTest::newRow("decimal") << QByteArray("1.5\r\n4\r\n") << false;
        QTest::newRow("LF only") << QByteArray("1\n2\n") << false;
        QTest::newRow("above the range") << QByteArray("32768\r\n0\r\n") << false;
        QTest::newRow("below the range") << QByteArray("-32769\r\n0\r\n") << false;
        QTest::newRow("last line without CR LF") << QByteArray("1\r\n2") << true;
    }
    void importRefusesBadLines() {
        QFETCH(QByteArray, text);
        QFETCH(bool, accepted);
        // Asks for 2 codes in the 16-bit range and checks only whether a result came back.
        QCOMPARE(codesFromCsv(text, 2, -32768, 32767).has_value(), accepted);
    }

    // The screenshot goes to Downloads under a name taken from the fixed clock, and a second shot
    // with the same stamp makes a second file rather than overwriting the first.
    void screenshotOfTheMainPanel() {
        Screen s;
        QDir(downloads()).removeRecursively();
        s.page()->menu()->screenshotAction()->trigger();
        QCOMPARE(s.lastNotice(), QStringLiteral("File saved with succes in Downloads!"));
        QVERIFY(!s.lastWasError());
        QFile png(downloads() + QStringLiteral("/captureGUI_2025-03-04 10_15_30_123.png"));
        QVERIFY(png.open(QIODevice::ReadOnly));
        // The bytes start with the PNG signature.
        QVERIFY(png.readAll().startsWith("\x89PNG"));
        s.page()->menu()->screenshotAction()->trigger();  // same time stamp: a second file
        QCOMPARE(QDir(downloads()).entryList(QDir::Files).size(), 2);
    }
};

QTEST_MAIN(MainWindowScreenTest)
#include "main_window_screen_test.moc"
