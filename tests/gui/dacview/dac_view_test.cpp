// The DAC panel over the real library without a board: the input rules, the channel picker and
// the cards per channel count, the channel editors and their refusals, the gate while a data
// exchange runs, and the output chart by time and by sample index.
#include <QtTest>

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QToolButton>

#include "gui/backend/dac/dac_model.h"
#include "gui/screens/controls/drop_down_custom_widget.h"
#include "gui/screens/controls/input_field_custom_widget.h"
#include "gui/screens/dac/channel_widget.h"
#include "gui/screens/dac/channels_screen.h"
#include "gui/screens/dac/config_channel.h"
#include "gui/screens/dac/config_dac.h"
#include "gui/screens/dac/dac_actions.h"
#include "gui/screens/dac/dac_channel_selection.h"
#include "gui/screens/dac/dac_chart.h"
#include "gui/screens/dac/dac_chart_points.h"
#include "gui/screens/dac/dac_input_rules.h"
#include "tests/gui/dacview/dac_view_rig.h"

#include <qcustomplot.h>

using namespace vrlgui;
using namespace vrlgui::test;

// Registers std::vector<int> with Qt's meta-type system so the data functions can hold selections,
// cells and outputs as columns and QFETCH can read them back.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// Types the text into the field and commits it with Enter, as a user at the keyboard would.
void typeAndCommit(InputFieldCustomWidget* field, const QString& text) {
    QLineEdit* edit = field->field();
    // The line edit needs the focus so that the simulated keys reach it, and selectAll makes the
    // typed text replace the old value instead of being inserted into it.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Reads the card grid row by row and writes -1 for a cell that holds no card. The caller passes
// the row count because the screen reports only its column count, so a half-filled last row still
// shows up as trailing -1 entries.
std::vector<int> selectionOf(const ChannelsScreen& screen, int rows) {
    std::vector<int> cells;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < screen.columns(); ++c) {
            const ChannelWidget* card = screen.cardAt(r, c);
            cells.push_back(card ? card->channel() : -1);
        }
    }
    return cells;
}

}  // namespace

// Builds one rig for the whole run and a fresh panel window for each test. init puts the shared
// device and DAC state back to a known part and rate, because earlier tests change it.
class DacViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DacViewRig> rig_;

    DACModel& dac() { return rig_->context->dacModel; }
    DeviceInfo& info() { return rig_->context->device.info; }

private slots:
    // QVERIFY2 reports the rig's own error text when the library or the context could not be set
    // up.
    void initTestCase() {
        rig_ = std::make_unique<DacViewRig>();
        QVERIFY2(rig_->ok(), rig_->error.c_str());
    }
    void init() {
        // A 12-bit part with four channels, selected afresh for every test.
        QVERIFY(rig_->selectPart(QStringLiteral("TQV6KMB24")));
        QCOMPARE(info().channelCount, 4);
        QCOMPARE(info().resolution, 12);
        // Both rates start at 1000 so that a test can tell a value it stored itself apart from one
        // that only carried over.
        info().requestedSampleRate = 1000;
        info().sampleRate = 1000;
        // The exchange flag and the register panel feed the busy gate and the column count, so
        // each test starts with both off.
        rig_->exchange = false;
        rig_->context->homePageController.registerViewVisible = false;
        rig_->showPanel();
        QVERIFY2(rig_->ok(), rig_->error.c_str());
    }
    // Dropping the window here makes the next init's showPanel build new widgets instead of
    // reusing ones an earlier test left in some state.
    void cleanup() { rig_->window.reset(); }
    void cleanupTestCase() { rig_.reset(); }

    void sampleRateRules_data() {
        QTest::addColumn<QString>("text");
        // Whole numbers from 1 to 4000 are taken. Out-of-range and overlong numbers leave the
        // marker value 777, while fractions, letters and empty text end at 1000, the rate init
        // set.
        QTest::addColumn<int>("requested");  // -1: unchanged
        QTest::newRow("whole") << "2500" << 2500;
        QTest::newRow("blanks around") << " 1200 " << 1200;
        QTest::newRow("highest") << "4000" << 4000;
        QTest::newRow("lowest") << "1" << 1;
        QTest::newRow("above 4000") << "5000" << -1;
        QTest::newRow("zero") << "0" << -1;
        QTest::newRow("negative") << "-20" << -1;
        QTest::newRow("too many digits") << "99999999999999999999" << -1;
        QTest::newRow("fraction") << "12.5" << 1000;
        QTest::newRow("letters") << "abc" << 1000;
        QTest::newRow("empty") << "" << 1000;
    }
    void sampleRateRules() {
        QFETCH(QString, text);
        QFETCH(int, requested);
        // 777 differs from every expected result, so an untouched rate can be told apart from one
        // that was set.
        info().requestedSampleRate = 777;
        typeAndCommit(rig_->view->config()->sampleRateField(), text);
        QCOMPARE(info().requestedSampleRate, requested < 0 ? 777 : requested);
    }

    void acceptedRateIsPreparedAndChartsFollow() {
        // Channel 0 gets a full-scale 12-bit sine at 50 Hz, and setSignal(0) passes it to the
        // communication layer so that preparing the injection has a signal to compute outputs
        // from.
        DACChannel& ch = dac().channels[0];
        ch.signal = Signal::Sine;
        ch.minCode = 0;
        ch.maxCode = 4095;
        ch.frequency = 50;
        rig_->context->genericComm.setSignal(0);
        // Zeroing the actual rate first means a positive value afterwards can only come from the
        // preparation the commit triggered.
        info().sampleRate = 0;
        typeAndCommit(rig_->view->config()->sampleRateField(), QStringLiteral("2000"));
        QVERIFY(info().sampleRate > 0);
        QVERIFY(!ch.outputs.empty());
        // The read-only field and the chart only pick up new values on a repaint.
        rig_->repaint();
        QCOMPARE(rig_->view->config()->actualRateField()->field()->text(), QString::number(info().sampleRate));
        // The chart has to show exactly the outputs the library computed for the channel.
        QCOMPARE(rig_->view->channels()->cardAt(0, 0)->chart()->outputs(), ch.outputs);
    }

    void refusedPreparationLeavesTheActualRate_data() {
        QTest::addColumn<std::vector<int>>("selection");
        // Channel 9 does not exist on this four-channel part, and a channel that is listed twice
        // is refused as well.
        QTest::newRow("channel the part lacks") << std::vector<int>{0, 9};
        QTest::newRow("repeated channel") << std::vector<int>{1, 1};
    }
    void refusedPreparationLeavesTheActualRate() {
        QFETCH(std::vector<int>, selection);
        dac().selectedChannels = selection;
        info().sampleRate = 777;
        // A refused preparation returns false and leaves the actual rate alone.
        QVERIFY(!rig_->context->genericComm.dllComm.prepareSignalInjection());
        QCOMPARE(info().sampleRate, 777);
        // A commit whose preparation fails still stores the requested rate, but the actual rate
        // keeps its old value of 777.
        rig_->view->actions().commitSampleRate(QStringLiteral("1500"));
        QCOMPARE(info().requestedSampleRate, 1500);
        QCOMPARE(info().sampleRate, 777);
    }

    void configRowTextsAndRateFields() {
        ConfigDAC* row = rig_->view->config();
        QCOMPARE(row->channelPicker()->width(), 150);
        // An index of -1 keeps the placeholder text visible instead of a channel name.
        QCOMPARE(row->channelPicker()->currentIndex(), -1);
        QCOMPARE(row->channelPicker()->placeholderText(), QStringLiteral("Select Channel"));
        QCOMPARE(row->sampleRateField()->label(), QStringLiteral("Sample Rate"));
        QCOMPARE(row->sampleRateField()->toolTip(), QStringLiteral("Sample Rate (sps)"));
        QCOMPARE(row->actualRateField()->label(), QStringLiteral("Actual Sample Rate (sps)"));
        QCOMPARE(row->actualRateField()->toolTip(), QStringLiteral("Actual Sample Rate (sps)"));
        QVERIFY(row->actualRateField()->field()->isReadOnly());
        QCOMPARE(row->maxRateField()->label(), QStringLiteral("Max Recommended Sample Rate (SPS)"));
        // The shown text starts with a blank before the part's maximum rate.
        QCOMPARE(row->maxRateField()->field()->text(), QStringLiteral(" 4000"));
        QCOMPARE(row->maxRateField()->toolTip(), QStringLiteral("Maximum Recommended Sample Rate(sps)"));
        QVERIFY(row->maxRateField()->field()->isReadOnly());
        QCOMPARE(row->playButton()->toolTip(), QStringLiteral("Play Button"));
        QCOMPARE(row->playButton()->accessibleName(), QStringLiteral("Play Button"));
    }

    void pickerEntriesAndToggles() {
        DropDownCustomWidget* picker = rig_->view->config()->channelPicker();
        // Lists each picker entry in order and marks checked entries with "+", so one string
        // captures both the order and the check states.
        auto entries = [&] {
            QStringList shown;
            auto* model = qobject_cast<QStandardItemModel*>(picker->model());
            for (int i = 0; i < picker->count(); ++i) {
                shown.append(picker->itemText(i) +
                             (model->item(i)->checkState() == Qt::Checked ? QStringLiteral("+") : QString()));
            }
            return shown.join(QLatin1Char(','));
        };
        // Unchecked channels come first in ascending order, and the selected ones follow after
        // them; init leaves channel 0 as the only selected channel.
        QCOMPARE(entries(), QStringLiteral("Channel 1,Channel 2,Channel 3,Channel 0+"));
        // Each step toggles a channel and traces the selection: {0} becomes {0,2}, then {2}, then
        // empty, then {2} again; the checked entries follow in selection order.
        const QList<QPair<QString, QString>> steps{
            {"Channel 2", "Channel 1,Channel 3,Channel 0+,Channel 2+"},
            {"Channel 0", "Channel 0,Channel 1,Channel 3,Channel 2+"},
            {"Channel 2", "Channel 0,Channel 1,Channel 2,Channel 3"},
            {"Channel 2", "Channel 0,Channel 1,Channel 3,Channel 2+"},
        };
        for (const auto& [choice, expected] : steps) {
            picker->textActivated(choice);
            rig_->repaint();
            QCOMPARE(entries(), expected);
            // After every toggle the picker goes back to its placeholder, so the same entry can be
            // chosen again.
            QCOMPARE(picker->currentIndex(), -1);  // the hint, never a value
        }
        // Texts that name no channel of the part change nothing.
        for (const QString& odd : {QStringLiteral("Channel"), QStringLiteral("Channel 7"), QStringLiteral("x y")}) {
            // The text has no number, names a channel beyond the part's four, or is not a channel
            // name; the selection stays {2}.
            rig_->view->actions().toggleChannel(odd);
        }
        QCOMPARE(dac().selectedChannels, std::vector<int>{2});
        // The parser returns the number without checking it against the part, so 12 comes back
        // even though the part has only four channels.
        QCOMPARE(channelOfPickerText(QStringLiteral("Channel 12")), 12);
        QCOMPARE(channelOfPickerText(QStringLiteral("Channel")), -1);
    }

    void cardsPerChannelCount_data() {
        QTest::addColumn<std::vector<int>>("selection");
        QTest::addColumn<bool>("registerPanel");
        QTest::addColumn<int>("columns");
        // Each case traces the column rule: none gives 0 columns and one gives 1. Two channels
        // give 2 columns. Three channels give 3 columns with the register panel hidden but 2 with
        // it shown, which leaves one empty cell. Four channels with the panel hidden fill 3
        // columns and leave two empty cells in the second row.
        QTest::addColumn<std::vector<int>>("cells");  // row by row, -1 for an empty cell
        QTest::newRow("none") << std::vector<int>{} << false << 0 << std::vector<int>{};
        QTest::newRow("one") << std::vector<int>{2} << false << 1 << std::vector<int>{2};
        QTest::newRow("two") << std::vector<int>{3, 0} << true << 2 << std::vector<int>{3, 0};
        QTest::newRow("three, panel hidden") << std::vector<int>{0, 1, 2} << false << 3 << std::vector<int>{0, 1, 2};
        QTest::newRow("three, panel shown") << std::vector<int>{0, 1, 2} << true << 2 << std::vector<int>{0, 1, 2, -1};
        QTest::newRow("four, panel hidden")
            << std::vector<int>{3, 2, 1, 0} << false << 3 << std::vector<int>{3, 2, 1, 0, -1, -1};
    }
    void cardsPerChannelCount() {
        QFETCH(std::vector<int>, selection);
        QFETCH(bool, registerPanel);
        QFETCH(int, columns);
        QFETCH(std::vector<int>, cells);
        dac().selectedChannels = selection;
        // Whether the register panel is visible changes how many columns the screen uses, so it is
        // set before the repaint.
        rig_->context->homePageController.registerViewVisible = registerPanel;
        rig_->repaint();
        ChannelsScreen* screen = rig_->view->channels();
        QCOMPARE(screen->columns(), columns);
        QCOMPARE(static_cast<int>(screen->cards().size()), static_cast<int>(selection.size()));
        // Rounds up: four cards in 3 columns give (4 + 2) / 3 = 2 rows, which is 6 cells. With no
        // columns there are no rows, which also avoids dividing by zero.
        const int rows = columns == 0 ? 0 : static_cast<int>((selection.size() + columns - 1) / columns);
        QCOMPARE(selectionOf(*screen, rows), cells);
        QCOMPARE(screen->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        for (ChannelWidget* card : screen->cards()) {
            QCOMPARE(card->height(), 300);
            // Cards keep a fixed height of 300 and are at most 1000 wide, whatever the column
            // count.
            QVERIFY(card->width() <= 1000);
            // The title shows the channel number as stored, counting from 0.
            QCOMPARE(card->title()->text(), QStringLiteral("Channel %1").arg(card->channel()));
        }
    }

    void closeButtonRemovesEveryOccurrence() {
        dac().selectedChannels = {1, 3};
        rig_->repaint();
        // The counter goes up with each repaint request, so it shows whether the click asked for
        // one.
        const int before = rig_->context->homePageController.mainPanelCounter;
        QTest::mouseClick(rig_->view->channels()->cardAt(0, 0)->closeButton(), Qt::LeftButton);
        QCOMPARE(dac().selectedChannels, std::vector<int>{3});
        QVERIFY(rig_->context->homePageController.mainPanelCounter > before);
        // Channel 3 is listed twice here, and removeChannel has to drop every copy of it, not just
        // the first.
        dac().selectedChannels = {3, 0, 3};
        rig_->view->removeChannel(3);
        QCOMPARE(dac().selectedChannels, std::vector<int>{0});
    }

    void editorFieldsFollowTheSignal() {
        dac().channels[0].signal = Signal::DC;
        dac().channels[0].dcCode = 17;
        rig_->repaint();
        ConfigChannel* config = rig_->view->channels()->cardAt(0, 0)->config();
        QCOMPARE(config->signalType()->currentText(), QStringLiteral("DC"));
        // The signal drop-down has a fixed size of 100 by 40.
        QCOMPARE(config->signalType()->size(), QSize(100, 40));
        // Assistive tools read a drop-down's value as its name: what it sets is in the description.
        QAccessibleInterface* signalType = QAccessible::queryAccessibleInterface(config->signalType());
        QCOMPARE(signalType->text(QAccessible::Value), QStringLiteral("DC"));
        QCOMPARE(signalType->text(QAccessible::Description),
                 QStringLiteral("Signal Type: the waveform channel %1 plays").arg(config->channel()));
        // For a DC signal only the DC code field is visible; frequency and the code range stay
        // hidden.
        QVERIFY(config->dcCodeField()->isVisible());
        QCOMPARE(config->dcCodeField()->field()->text(), QStringLiteral("17"));
        // The tooltip's range comes from the 12-bit resolution: codes 0 to 2^12 - 1 = 4095.
        QCOMPARE(config->dcCodeField()->toolTip(), QStringLiteral("Possible values 0-4095"));
        QVERIFY(!config->frequencyField()->isVisible());

        // Choosing a signal stores it at once, but the fields only switch after the repaint that
        // follows.
        config->signalType()->textActivated(QStringLiteral("Sine"));
        QCOMPARE(dac().channels[0].signal, Signal::Sine);
        rig_->repaint();
        QCOMPARE(config->signalType()->currentText(), QStringLiteral("Sine"));
        QVERIFY(!config->dcCodeField()->isVisible());
        for (InputFieldCustomWidget* field : {config->frequencyField(), config->minCodeField(), config->maxCodeField()})
            QVERIFY(field->isVisible());
        QCOMPARE(config->frequencyField()->label(), QStringLiteral("Input Signal Frequency"));
        QCOMPARE(config->frequencyField()->toolTip(),
                 QStringLiteral("Input Signal Frequency must be significantly smaller than the Actual Sample Rate"));
        QCOMPARE(config->minCodeField()->toolTip(), QStringLiteral("Possible values 0-4095"));
        QCOMPARE(config->maxCodeField()->label(), QStringLiteral("Max Code"));
        // A sine reaches the library and its outputs the chart.
        QVERIFY(!dac().channels[0].outputs.empty());
    }

    void channelWithoutEntryShowsOnlyTheSignalType() {
        // Removes channel 2's settings entry while it stays selected, to show how a card behaves
        // when its channel has no stored settings.
        dac().channels.erase(2);
        dac().selectedChannels = {2};
        rig_->repaint();
        ConfigChannel* config = rig_->view->channels()->cardAt(0, 0)->config();
        QVERIFY(config->signalType()->isVisible());
        for (InputFieldCustomWidget* field :
             {config->frequencyField(), config->dcCodeField(), config->minCodeField(), config->maxCodeField()})
            QVERIFY(!field->isVisible());
        QVERIFY(rig_->view->channels()->cardAt(0, 0)->chart()->outputs().empty());
        // Choosing a signal for such a channel does not create an entry for it.
        config->signalType()->textActivated(QStringLiteral("Sine"));
        QCOMPARE(dac().channels.count(2), size_t{0});
    }

    void codeAndFrequencyCommits_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        // Codes must lie within 0 to 4095. A max below min is still taken, so the range is not
        // checked across fields. Frequencies must be whole numbers from 1 up to but not including
        // the rate of 1000.
        QTest::addColumn<int>("stored");  // -1: unchanged
        QTest::newRow("dc 0") << "dc"
                              << "0" << 0;
        QTest::newRow("dc 4095") << "dc"
                                 << "4095" << 4095;
        QTest::newRow("dc 4096") << "dc"
                                 << "4096" << -1;
        QTest::newRow("dc negative") << "dc"
                                     << "-1" << -1;
        QTest::newRow("dc text") << "dc"
                                 << "1e3" << -1;
        QTest::newRow("min 100") << "min"
                                 << "100" << 100;
        QTest::newRow("max 4095") << "max"
                                  << "4095" << 4095;
        QTest::newRow("max above min unchecked") << "max"
                                                 << "0" << 0;
        QTest::newRow("max 5000") << "max"
                                  << "5000" << -1;
        QTest::newRow("frequency below rate") << "frequency"
                                              << "999" << 999;
        QTest::newRow("frequency 0") << "frequency"
                                     << "0" << -1;
        QTest::newRow("frequency 1") << "frequency"
                                     << "1" << 1;
        QTest::newRow("frequency at rate") << "frequency"
                                           << "1000" << -1;
        QTest::newRow("frequency negative") << "frequency"
                                            << "-5" << -1;
        QTest::newRow("frequency fraction") << "frequency"
                                            << "2.5" << -1;
    }
    void codeAndFrequencyCommits() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(int, stored);
        DACChannel& ch = dac().channels[0];
        ch.signal = field == QStringLiteral("dc") ? Signal::DC : Signal::Sine;
        // 7 is a marker that no accepted row stores, so an unchanged field shows up as 7 in the
        // check.
        ch.dcCode = ch.minCode = ch.maxCode = 7;
        ch.frequency = 7;
        rig_->repaint();
        ConfigChannel* config = rig_->view->channels()->cardAt(0, 0)->config();
        // Maps each field name to its widget and to the channel value it writes, so one test body
        // can handle all four editors.
        const QMap<QString, QPair<InputFieldCustomWidget*, int*>> fields{
            {"dc", {config->dcCodeField(), &ch.dcCode}},
            {"min", {config->minCodeField(), &ch.minCode}},
            {"max", {config->maxCodeField(), &ch.maxCode}},
            {"frequency", {config->frequencyField(), &ch.frequency}}};
        const int requests = rig_->context->homePageController.mainPanelCounter;
        typeAndCommit(fields[field].first, text);
        QCOMPARE(*fields[field].second, stored < 0 ? 7 : stored);
        // Taken or refused, the commit asks for a repaint, which shows the stored value also in
        // the field that keeps the focus.
        QVERIFY(rig_->context->homePageController.mainPanelCounter > requests);
        rig_->repaint();
        // After the repaint the field shows the stored value, including the marker 7 after a
        // refusal.
        QCOMPARE(fields[field].first->field()->text(), QString::number(*fields[field].second));
    }

    void frequencyAboveTheChannelsOwnRateIsRefused() {
        // Two sine channels share 2000 samples per second: 1000 each.
        dac().selectedChannels = {0, 1};
        for (int channel : {0, 1}) {
            dac().channels[channel].signal = Signal::Sine;
            rig_->context->genericComm.setSignal(channel);
        }
        rig_->view->actions().commitSampleRate(QStringLiteral("2000"));
        QCOMPARE(info().sampleRate, 2000);
        QCOMPARE(dac().channelRate, 1000);
        // 1500 is below the total of 2000 but above the per-channel 1000, so it is refused and the
        // frequency keeps its earlier 10.
        rig_->view->actions().commitFrequency(0, QStringLiteral("1500"));
        QCOMPARE(dac().channels[0].frequency, 10);
        // A frequency equal to the per-channel rate is taken here.
        rig_->view->actions().commitFrequency(0, QStringLiteral("1000"));
        QCOMPARE(dac().channels[0].frequency, 1000);
    }

    void editedFieldWithFocusSurvivesARepaint() {
        InputFieldCustomWidget* rate = rig_->view->config()->sampleRateField();
        rate->field()->setFocus();
        rate->field()->selectAll();
        // Typing without Enter leaves an edit that has not been committed yet.
        QTest::keyClicks(rate->field(), QStringLiteral("33"));
        // The model now holds a different value, but a repaint must not overwrite text the user is
        // still editing in a field that has the focus.
        info().requestedSampleRate = 1234;
        rig_->repaint();
        QCOMPARE(rate->field()->text(), QStringLiteral("33"));
    }

    void busyPanelIgnoresPointerAndRefusesKeys_data() {
        QTest::addColumn<bool>("injecting");
        QTest::addColumn<bool>("exchange");
        QTest::newRow("injection runs") << true << false;
        // Both a running injection and some other data exchange make the panel busy.
        QTest::newRow("other data exchange") << false << true;
    }
    void busyPanelIgnoresPointerAndRefusesKeys() {
        QFETCH(bool, injecting);
        QFETCH(bool, exchange);
        dac().injectionRunning = injecting;
        rig_->exchange = exchange;
        rig_->repaint();
        ConfigDAC* row = rig_->view->config();
        // The channel cards, the picker and the rate field all ignore the pointer while the panel
        // is busy; the play button alone stays clickable so that a running injection can still be
        // stopped.
        QVERIFY(rig_->view->channels()->testAttribute(Qt::WA_TransparentForMouseEvents));
        for (QWidget* w : {static_cast<QWidget*>(row->channelPicker()), static_cast<QWidget*>(row->sampleRateField())})
            QVERIFY(w->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(!row->playButton()->testAttribute(Qt::WA_TransparentForMouseEvents));

        // Keyboard input still reaches the field, so the commit itself has to refuse the change
        // and report it as an error notice.
        typeAndCommit(row->sampleRateField(), QStringLiteral("2000"));
        QCOMPARE(info().requestedSampleRate, 1000);
        QCOMPARE(rig_->lastNotice(), kDacChangeRefused);
        QVERIFY(rig_->lastNoticeWasError());
        // Toggling channel 1 and removing channel 0 are both refused, so the selection stays {0}.
        row->channelPicker()->textActivated(QStringLiteral("Channel 1"));
        rig_->view->removeChannel(0);
        QCOMPARE(dac().selectedChannels, std::vector<int>{0});
        ConfigChannel* config = rig_->view->channels()->cardAt(0, 0)->config();
        typeAndCommit(config->dcCodeField(), QStringLiteral("12"));
        // The DC code edit is refused too, and the code stays at 0.
        QCOMPARE(dac().channels[0].dcCode, 0);

        // Nothing starts over another exchange; a running injection still stops.
        QTest::mouseClick(row->playButton(), Qt::LeftButton);
        // In both rows the injection ends up off: a running one is stopped, and none is started
        // while another exchange runs.
        QCOMPARE(dac().injectionRunning, false);
        // Only a start that was blocked by another exchange produces the start-refused notice.
        if (exchange) {
            QCOMPARE(rig_->lastNotice(), kDacStartRefused);
        }
        // Clearing both flags and repainting must lift the pointer gate from the cards.
        dac().injectionRunning = false;
        rig_->exchange = false;
        rig_->repaint();
        QVERIFY(!rig_->view->channels()->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    void playWithoutBoardStaysStoppedAndStopAlwaysClears() {
        ConfigDAC* row = rig_->view->config();
        // playShowsStop reports whether the button currently offers to stop.
        QVERIFY(!row->playShowsStop());
        QTest::mouseClick(row->playButton(), Qt::LeftButton);
        // The button only shows stop once a repaint sees the injection running.
        QVERIFY(!dac().injectionRunning);  // no host: the library refuses
        rig_->repaint();
        QVERIFY(!row->playShowsStop());
        dac().injectionRunning = true;  // as a poll might have found it
        rig_->repaint();
        QVERIFY(row->playShowsStop());
        // A click while the injection is running clears the flag, even though no board is
        // attached.
        QTest::mouseClick(row->playButton(), Qt::LeftButton);
        QVERIFY(!dac().injectionRunning);
        rig_->repaint();
        QVERIFY(!row->playShowsStop());
    }

    void chartPoints_data() {
        QTest::addColumn<std::vector<int>>("outputs");
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("points");
        QTest::addColumn<bool>("byIndex");
        // With a rate, x is the time in milliseconds, index * 1000 / rate: at 2000 sps the codes
        // land at 0, 0.5 and 1.
        QTest::newRow("by time") << std::vector<int>{5, 6, 7} << 2000 << "0:5 0.5:6 1:7" << false;
        // A single code is drawn twice, at x 0 and 1, so a flat line shows instead of a lone
        // point.
        QTest::newRow("one code, flat line") << std::vector<int>{9} << 1000 << "0:9 1:9" << false;
        // A rate of 0 or below falls back to the sample index and sets byIndex.
        QTest::newRow("rate 0, by index") << std::vector<int>{1, 2, 3} << 0 << "0:1 1:2 2:3" << true;
        QTest::newRow("negative rate, one code") << std::vector<int>{4} << -5 << "0:4 1:4" << true;
        // No outputs give no points.
        QTest::newRow("none") << std::vector<int>{} << 1000 << "" << false;
    }
    void chartPoints() {
        QFETCH(std::vector<int>, outputs);
        QFETCH(int, rate);
        QFETCH(QString, points);
        QFETCH(bool, byIndex);
        const DacChartPoints p = dacChartPoints(outputs, rate);
        QStringList shown;
        for (std::size_t i = 0; i < p.x.size(); ++i) shown.append(QStringLiteral("%1:%2").arg(p.x[i]).arg(p.y[i]));
        QCOMPARE(shown.join(' '), points);
        QCOMPARE(p.byIndex, byIndex);

        DACChart chart;
        chart.resize(500, 260);
        // The code range top of 4096 fixes the y axis, whatever the outputs.
        chart.setState(outputs, rate, 4096, ChartTheme::dark());
        QCOMPARE(chart.timeTitle(), byIndex ? QStringLiteral("Sample Index") : QStringLiteral("Time (msec)"));
        QCOMPARE(chart.plot()->graph(0)->dataCount(), static_cast<int>(p.x.size()));
        QCOMPARE(chart.plot()->yAxis->range().lower, 0.0);
        QCOMPARE(chart.plot()->yAxis->range().upper, 4096.0);
        // The x range is only checked when there is more than one point.
        if (p.x.size() > 1) {
            QCOMPARE(chart.plot()->xAxis->range().upper, p.x.back());
        }
        // The margins and pen width are fixed values the chart sets.
        QCOMPARE(chart.plot()->axisRect()->margins().left(), 40);
        QCOMPARE(chart.plot()->axisRect()->margins().bottom(), 30);
        QCOMPARE(chart.plot()->graph(0)->pen().widthF(), 1.5);
    }

    void chartDrawsEachChannelAtItsOwnRate_data() {
        QTest::addColumn<int>("requestedRate");
        // A frequency of 0 marks a DC channel, whose chart is not checked.
        QTest::addColumn<std::vector<int>>("frequencies");  // per channel from 0; 0: a DC channel
        QTest::newRow("one sine") << 2000 << std::vector<int>{50};
        QTest::newRow("two sines") << 2000 << std::vector<int>{50, 100};
        QTest::newRow("four sines") << 4000 << std::vector<int>{50, 100, 125, 250};
        QTest::newRow("sine beside DC") << 2000 << std::vector<int>{50, 0};
    }
    void chartDrawsEachChannelAtItsOwnRate() {
        QFETCH(int, requestedRate);
        QFETCH(std::vector<int>, frequencies);
        dac().selectedChannels.clear();
        for (int channel = 0; channel < static_cast<int>(frequencies.size()); ++channel) {
            dac().selectedChannels.push_back(channel);
            DACChannel& ch = dac().channels[channel];
            ch.signal = frequencies[channel] > 0 ? Signal::Sine : Signal::DC;
            ch.minCode = 0;
            ch.maxCode = 4000;
            // A DC channel still gets a frequency of 1, the lowest value the frequency rules
            // accept.
            ch.frequency = std::max(frequencies[channel], 1);
            rig_->context->genericComm.setSignal(channel);
        }
        rig_->view->actions().commitSampleRate(QString::number(requestedRate));
        rig_->repaint();
        const ChannelsScreen& cards = *rig_->view->channels();
        for (int channel = 0; channel < static_cast<int>(frequencies.size()); ++channel) {
            if (frequencies[channel] == 0) continue;
            // Cards fill the grid row by row, so a channel's place is its index divided by the
            // column count and its remainder.
            const DACChart* chart = cards.cardAt(channel / cards.columns(), channel % cards.columns())->chart();
            const DacChartPoints& p = chart->points();
            QVERIFY(p.x.size() > 2);
            // One period of the card's frequency, in milliseconds, as the board plays it.
            const double step = p.x[1] - p.x[0];
            // The points have to cover exactly one period at the channel's own rate. One 50 Hz
            // sine at 2000 sps has 0.5 ms steps and 40 points for 20 ms. With two sines at 2000
            // sps, each runs at 1000 sps, so 1 ms steps give 20 points for 50 Hz.
            QCOMPARE(static_cast<double>(p.x.size()) * step, 1000.0 / frequencies[channel]);
        }
    }

    void chartAxisLabels() {
        const QList<QPair<double, std::string>> codes{{0, "0"},   {1000, "1000"}, {3600, "3600"},
                                                      {3700, ""}, {4096, "4096"}, {12.5, ""}};
        // The expected code labels: 0, 1000, 3600 and the top value 4096 get a label, while 3700
        // and 12.5 get none.
        for (const auto& [value, label] : codes) QCOMPARE(dacCodeAxisLabel(value, 4096), label);
        const QList<QPair<double, std::string>> times{{0, "0"}, {2.00005, "2"}, {2.5, ""}, {0.2, ""}, {15, "15"}};
        // Time labels appear only on whole milliseconds, and 2.00005 still counts as 2; fractions
        // such as 2.5 and 0.2 get an empty label.
        for (const auto& [value, label] : times) QCOMPARE(dacTimeAxisLabel(value), label);
    }
};

// QTEST_MAIN creates the application object the widgets need.
QTEST_MAIN(DacViewTest)
#include "dac_view_test.moc"
