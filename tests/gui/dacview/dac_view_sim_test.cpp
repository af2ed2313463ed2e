// The DAC panel in the main window against the simulator through the real library: a sine and a
// DC channel prepared at the library's rate, played and stopped from the play button, and
// screenshots of the DAC screen with one and several channels, playing, in both themes.
#include <QtTest>

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QToolButton>

#include "gui/backend/dac/dac_model.h"
#include "gui/screens/controls/drop_down_custom_widget.h"
#include "gui/screens/controls/notice_bar.h"
#include "gui/screens/controls/input_field_custom_widget.h"
#include "gui/screens/dac/dac_actions.h"
#include "gui/screens/dac/channel_widget.h"
#include "gui/screens/dac/channels_screen.h"
#include "gui/screens/dac/config_channel.h"
#include "gui/screens/dac/config_dac.h"
#include "gui/screens/dac/dac_chart.h"
#include "gui/screens/dac/dac_chart_points.h"
#include "gui/screens/mainwindow/main_window.h"
#include "gui/screens/mainwindow/my_home_page.h"
#include "gui/screens/settings/settings_view.h"
#include "tests/gui/dacview/dac_view_rig.h"
#include "tests/gui/support/event_loop_wait.h"

using namespace vrlgui;
using namespace vrlgui::test;

namespace {

// Selecting everything first makes the typed text replace the old value, and Return commits it the
// way a user would.
void typeAndCommit(InputFieldCustomWidget* field, const QString& text) {
    field->field()->setFocus();
    field->field()->selectAll();
    QTest::keyClicks(field->field(), text);
    QTest::keyClick(field->field(), Qt::Key_Return);
}

// The codes the board played on one channel, in order.
std::vector<int> codesOn(const std::vector<PlayedCode>& played, int channel) {
    std::vector<int> codes;
    for (const PlayedCode& p : played) {
        if (p.channel == channel) codes.push_back(p.code);
    }
    return codes;
}

// Gives each channel that appears once, sorted; codes played on 2, 0, 2 give {0, 2}.
std::vector<int> channelsIn(const std::vector<PlayedCode>& played) {
    std::vector<int> channels;
    for (const PlayedCode& p : played) {
        if (std::find(channels.begin(), channels.end(), p.channel) == channels.end()) channels.push_back(p.channel);
    }
    std::sort(channels.begin(), channels.end());
    return channels;
}

// Whether the codes are the table played round and round from its start.
bool playsTableFromItsStart(const std::vector<int>& codes, const std::vector<int>& table) {
    // An empty table matches only an empty record.
    if (table.empty()) return codes.empty();
    for (std::size_t k = 0; k < codes.size(); ++k) {
        // Code k must equal table entry k mod size. With table {5, 7, 9}, the codes 5, 7, 9, 5, 7
        // pass, and a record starting 7 fails.
        if (codes[k] != table[k % table.size()]) return false;
    }
    return true;
}

}  // namespace

// One rig and one main window are shared across all slots, so each test starts from the panel
// state the one before left. Sample rate, selected channels and card settings carry over, and the
// slot order matters. kBoard must match the id given to the simulator in initTestCase.
class DacViewSimTest : public QObject {
    Q_OBJECT

    static constexpr int kBoard = 2;
    std::unique_ptr<DacViewRig> rig_;
    std::unique_ptr<MainWindow> window_;
    bool registers_ = false;  // what the ribbon is told of the part's registers

    DACModel& dac() { return rig_->context->dacModel; }
    MyHomePage* page() { return window_->homePage(); }
    // Null when the home page's main panel is not the DAC view.
    DACDigipotView* panel() { return qobject_cast<DACDigipotView*>(page()->mainPanel()); }
    void repaint() { page()->refresh(); }

    // The notice bar is hidden unless asked for, so transient messages stay out of the image.
    // Events are processed so the repaint and hide land before the window is grabbed into
    // VRL_SCREENSHOT_DIR.
    void shot(const QString& name, bool keepNotice = false) {
        repaint();
        if (NoticeBar* bar = window_->findChild<NoticeBar*>(QStringLiteral("noticeBar")); bar && !keepNotice) {
            bar->hide();
        }
        QApplication::processEvents();
        QDir().mkpath(QStringLiteral(VRL_SCREENSHOT_DIR));
        QVERIFY(window_->grab().save(QStringLiteral(VRL_SCREENSHOT_DIR "/") + name + QStringLiteral(".png")));
    }

    // Opens the settings view when there is none, changes the theme there, then toggles settings
    // visibility once more.
    void setTheme(const QString& theme) {
        if (!page()->settingsView()) rig_->context->homePageController.toggleVisibleSettings();
        repaint();
        page()->settingsView()->changeTheme(theme);
        rig_->context->homePageController.toggleVisibleSettings();
        repaint();
    }

private slots:
    // The simulated board 2 is connected in generic-SPI mode before the window exists. The
    // services report busy while the rig's exchange flag is set or the DAC injects, and read
    // registers_ live so a later test can change what the ribbon is told.
    void initTestCase() {
        rig_ = std::make_unique<DacViewRig>(std::vector<std::string>{"id=2,part=TQV6KMB24,mode=3"});
        QVERIFY2(rig_->ok(), rig_->error.c_str());
        QVERIFY2(rig_->connectBoard(2, QStringLiteral("TQV6KMB24")), rig_->error.c_str());
        rig_->context->homePageController.setConnectedHost(true);
        rig_->context->homePageController.setConnectedMCU(true);
        HomePageServices services;
        services.isDataExchGoingOn = [this] { return rig_->exchange || dac().injectionRunning; };
        services.hasRegisters = [this] { return registers_; };
        window_ = std::make_unique<MainWindow>(*rig_->context, services);
        window_->resize(1500, 900);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        repaint();
        QVERIFY(panel() != nullptr);
    }
    void cleanupTestCase() {
        window_.reset();
        rig_.reset();
    }

    void sineAndDcPreparedPlayedAndStopped() {
        DACDigipotView* view = panel();
        ConfigDAC* row = view->config();
        typeAndCommit(row->sampleRateField(), QStringLiteral("2000"));
        QCOMPARE(rig_->context->device.info.requestedSampleRate, 2000);
        // The library may pick a rate other than the requested 2000; the test only bounds it to
        // 1..4000.
        const int actual = rig_->context->device.info.sampleRate;
        QVERIFY(actual > 0 && actual <= 4000);

        // Picking "Channel 1" adds index 1 to the default selection {0}.
        row->channelPicker()->textActivated(QStringLiteral("Channel 1"));
        repaint();
        QCOMPARE(dac().selectedChannels, (std::vector<int>{0, 1}));
        ConfigChannel* sine = view->channels()->cardAt(0, 0)->config();
        sine->signalType()->textActivated(QStringLiteral("Sine"));
        repaint();
        typeAndCommit(sine->maxCodeField(), QStringLiteral("4095"));
        typeAndCommit(sine->minCodeField(), QStringLiteral("100"));
        typeAndCommit(sine->frequencyField(), QStringLiteral("100"));
        ConfigChannel* dc = view->channels()->cardAt(0, 1)->config();
        typeAndCommit(dc->dcCodeField(), QStringLiteral("3000"));
        repaint();

        const std::vector<int>& wave = dac().channels[0].outputs;
        QVERIFY(wave.size() > 2);
        const auto [lo, hi] = std::minmax_element(wave.begin(), wave.end());
        // The sine must stay within the typed codes 100..4095 and swing more than 3000 of them.
        // The DC channel must hold 3000 at every sample.
        QVERIFY2(*lo >= 100 && *hi <= 4095 && *hi - *lo > 3000, qPrintable(QStringLiteral("%1..%2").arg(*lo).arg(*hi)));
        const std::vector<int>& level = dac().channels[1].outputs;
        QVERIFY(!level.empty());
        QVERIFY(std::all_of(level.begin(), level.end(), [](int c) { return c == 3000; }));
        DACChart* chart = view->channels()->cardAt(0, 0)->chart();
        QCOMPARE(chart->outputs(), wave);
        QCOMPARE(chart->timeTitle(), QStringLiteral("Time (msec)"));
        // The last point sits at (samples − 1) × 1000 / rate ms; 20 samples at 2000 Hz give 19 ×
        // 0.5 = 9.5 ms.
        QCOMPARE(chart->points().maxX, (wave.size() - 1) * 1000.0 / rig_->context->device.info.sampleRate);
        shot(QStringLiteral("dac_two_channels_dark"));

        QTest::mouseClick(row->playButton(), Qt::LeftButton);
        QVERIFY(dac().injectionRunning);
        QVERIFY(rig_->context->genericComm.isInj());
        repaint();
        // While playing, the button shows stop and the channel cards ignore the mouse.
        QVERIFY(row->playShowsStop());
        QVERIFY(view->channels()->testAttribute(Qt::WA_TransparentForMouseEvents));
        shot(QStringLiteral("dac_two_channels_playing_dark"));
        // The library refuses a new signal while it injects; the panel does not even ask.
        typeAndCommit(sine->frequencyField(), QStringLiteral("50"));
        // The frequency stays at 100 because the panel keeps the edit from reaching the model.
        QCOMPARE(dac().channels[0].frequency, 100);
        shot(QStringLiteral("dac_change_refused_while_playing_dark"), true);

        QTest::mouseClick(row->playButton(), Qt::LeftButton);
        QVERIFY(!dac().injectionRunning);
        // The model flag drops at once, but the library's injection may end later, so the test
        // waits for it.
        QVERIFY(waitFor([&] { return !rig_->context->genericComm.isInj(); }));
        repaint();
        QVERIFY(!row->playShowsStop());
    }

    // Plays until the board has clocked `writes` codes on `channel`, stops, and gives the record
    // (empty when the board never got there).
    std::vector<PlayedCode> playAndStop(int channel, std::size_t writes) {
        // Clearing first means only this run's codes are counted.
        rig_->clearPlayed(kBoard);
        ConfigDAC* row = panel()->config();
        QTest::mouseClick(row->playButton(), Qt::LeftButton);
        // Returns empty when the play click did not start an injection.
        if (!dac().injectionRunning) return {};
        const bool played = waitFor([&] { return codesOn(rig_->played(kBoard), channel).size() >= writes; });
        QTest::mouseClick(row->playButton(), Qt::LeftButton);
        // The record is read only after the library has stopped, so it holds the whole run.
        waitFor([&] { return !rig_->context->genericComm.isInj(); });
        repaint();
        return played ? rig_->played(kBoard) : std::vector<PlayedCode>{};
    }

    void playsOnlyTheChannelsAndCodesOnShow() {
        DACDigipotView* view = panel();
        typeAndCommit(view->config()->sampleRateField(), QStringLiteral("2000"));
        // From {0}, toggling "Channel 1" gives the selection {0, 1}.
        dac().selectedChannels = {0};
        view->actions().toggleChannel(QStringLiteral("Channel 1"));
        repaint();
        for (int column = 0; column < 2; ++column) {
            ConfigChannel* card = view->channels()->cardAt(0, column)->config();
            card->signalType()->textActivated(QStringLiteral("Sine"));
            repaint();
            card = view->channels()->cardAt(0, column)->config();
            typeAndCommit(card->minCodeField(), column == 0 ? QStringLiteral("0") : QStringLiteral("1000"));
            typeAndCommit(card->maxCodeField(), column == 0 ? QStringLiteral("4000") : QStringLiteral("2000"));
            typeAndCommit(card->frequencyField(), column == 0 ? QStringLiteral("100") : QStringLiteral("50"));
        }
        repaint();
        // Each chart at its channel's own rate: 100 Hz over 10 ms, 50 Hz over 20 ms.
        for (int column = 0; column < 2; ++column) {
            const DacChartPoints& points = view->channels()->cardAt(0, column)->chart()->points();
            QVERIFY(points.x.size() > 2);
            // Point spacing times point count spans one period. At 2000 Hz, a 100 Hz sine is 20
            // points 0.5 ms apart, which gives 10 ms.
            QCOMPARE((points.x[1] - points.x[0]) * static_cast<double>(points.x.size()), column == 0 ? 10.0 : 20.0);
        }
        shot(QStringLiteral("dac_two_sines_dark"));

        // The card's x: channel 0 alone, played at the whole rate.
        QTest::mouseClick(view->channels()->cardAt(0, 1)->closeButton(), Qt::LeftButton);
        repaint();
        std::vector<PlayedCode> played = playAndStop(0, 600);
        QCOMPARE(channelsIn(played), (std::vector<int>{0}));
        // The table holds one period, rate / frequency codes; at 2000 Hz and 100 Hz that is 20.
        QCOMPARE(static_cast<int>(dac().channels[0].outputs.size()), rig_->context->device.info.sampleRate / 100);
        QVERIFY(playsTableFromItsStart(codesOn(played, 0), dac().channels[0].outputs));

        // The picker adds channel 2, a DC channel at code 0: it is played, channel 1 is not.
        view->config()->channelPicker()->textActivated(QStringLiteral("Channel 2"));
        repaint();
        QCOMPARE(dac().selectedChannels, (std::vector<int>{0, 2}));
        played = playAndStop(0, 600);
        QCOMPARE(channelsIn(played), (std::vector<int>{0, 2}));
        // The DC channel gets a single write of code 0 while channel 0 cycles its table.
        QCOMPARE(codesOn(played, 2), std::vector<int>{0});
        QVERIFY(playsTableFromItsStart(codesOn(played, 0), dac().channels[0].outputs));

        // A changed setting: the next start plays it from its first code, nothing of the last.
        typeAndCommit(view->channels()->cardAt(0, 0)->config()->frequencyField(), QStringLiteral("250"));
        repaint();
        // At 250 Hz the table shrinks to rate / 250 codes, for example 2000 / 250 = 8.
        QCOMPARE(static_cast<int>(dac().channels[0].outputs.size()), rig_->context->device.info.sampleRate / 250);
        played = playAndStop(0, 600);
        QVERIFY(!played.empty());
        // The new run must begin at the new table's first code, with no code from the previous run
        // first.
        QVERIFY(playsTableFromItsStart(codesOn(played, 0), dac().channels[0].outputs));
    }

    void screenshotsOfOneAndSeveralChannels() {
        DACDigipotView* view = panel();
        // Goes back to channel 0 alone, keeping the card settings from the test before.
        dac().selectedChannels = {0};
        shot(QStringLiteral("dac_one_channel_dark"));
        setTheme(QStringLiteral("Light"));
        shot(QStringLiteral("dac_one_channel_light"));
        view->actions().toggleChannel(QStringLiteral("Channel 2"));
        repaint();
        // The open list: unselected channels unticked first, then the selection ticked.
        static_cast<QComboBox*>(view->config()->channelPicker())->showPopup();
        QApplication::processEvents();
        QVERIFY(view->config()->channelPicker()->view()->window()->grab().save(
            QStringLiteral(VRL_SCREENSHOT_DIR "/dac_channel_picker_open_light.png")));
        view->config()->channelPicker()->hidePopup();
        // From {0, 2}, these four toggles end with channels 0 to 3 selected, which the panel lays
        // out in three columns.
        view->actions().toggleChannel(QStringLiteral("Channel 2"));
        view->actions().toggleChannel(QStringLiteral("Channel 1"));
        view->actions().toggleChannel(QStringLiteral("Channel 2"));
        view->actions().toggleChannel(QStringLiteral("Channel 3"));
        ConfigChannel* third = nullptr;
        repaint();
        third = view->channels()->cardAt(0, 2)->config();
        third->signalType()->textActivated(QStringLiteral("Sine"));
        repaint();
        typeAndCommit(third->maxCodeField(), QStringLiteral("2000"));
        typeAndCommit(third->frequencyField(), QStringLiteral("250"));
        view->setFocus();
        QCOMPARE(view->channels()->columns(), 3);
        shot(QStringLiteral("dac_four_channels_light"));
        QTest::mouseClick(view->config()->playButton(), Qt::LeftButton);
        QVERIFY(dac().injectionRunning);
        shot(QStringLiteral("dac_four_channels_playing_light"));
        QTest::mouseClick(view->config()->playButton(), Qt::LeftButton);
        QVERIFY(!dac().injectionRunning);
        setTheme(QStringLiteral("Dark"));
        // The part has registers: the panel stays open only for such a part.
        registers_ = true;
        rig_->context->homePageController.registerViewVisible = true;
        repaint();
        // With the register view shown, the same four channels fit in two columns.
        QCOMPARE(view->channels()->columns(), 2);
        shot(QStringLiteral("dac_four_channels_register_panel_dark"));
        // Both flags are reset so later use of the window does not see the register panel.
        rig_->context->homePageController.registerViewVisible = false;
        registers_ = false;
    }
};

// A full application is created because the main window and popups are shown and grabbed.
QTEST_MAIN(DacViewSimTest)
#include "dac_view_sim_test.moc"
