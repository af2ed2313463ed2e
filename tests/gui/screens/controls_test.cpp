// The shared input controls: commits on Enter, Tab, focus loss and a press outside, the SPI clock field's checks,
// drop-downs that call back only on a pick, the repeating spin control, the notice bar, and the focus ring.
#include <QApplication>
#include <QSpinBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

#include "gui/backend/device/device.h"
#include "gui/backend/settings/settings_model.h"
#include "gui/screens/controls/baud_rate_widget.h"
#include "gui/screens/controls/drop_down_custom_widget.h"
#include "gui/screens/controls/focus_mark.h"
#include "gui/screens/controls/input_field_custom_widget.h"
#include "gui/screens/controls/notice_bar.h"
#include "gui/screens/controls/repeat_spin_control.h"

using namespace vrlgui;

namespace {

// A shown window with a second field to move the focus to.
struct Host {
    QWidget window;
    // The layout and the second field take the window as parent, and addWidget moves each widget
    // handed to show into the window, so all of them are deleted when the Host goes out of scope.
    QVBoxLayout* layout = new QVBoxLayout(&window);
    QLineEdit* other = new QLineEdit(&window);

    // Call this after any extra widgets are in the layout: it adds the tested widget, then the
    // other field below it. It waits until the window is exposed so that focus changes and key and
    // mouse clicks reach mapped widgets. A failing QVERIFY returns from show only, yet still marks
    // the test failed.
    void show(QWidget* widget) {
        layout->addWidget(widget);
        layout->addWidget(other);
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
};

// Finds the notice bar by its object name anywhere under the window; the tests read a null result
// as no notice having been shown in that window.
NoticeBar* barOf(QWidget& window) { return window.findChild<NoticeBar*>(QStringLiteral("noticeBar")); }

}  // namespace

class ControlsTest : public QObject {
    Q_OBJECT

private slots:
    // Three ways of leaving the field; each must hand the typed text to the commit callback
    // exactly as typed.
    void inputFieldCommitsOnEnterTabAndFocusLoss_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("enter") << "enter";
        QTest::newRow("tab") << "tab";
        QTest::newRow("focus loss") << "focus";
    }
    void inputFieldCommitsOnEnterTabAndFocusLoss() {
        QFETCH(QString, how);
        Host host;
        QString committed;
        // The callback writes into committed by reference; if no commit happens it stays empty, so
        // the final compare fails.
        auto* field = new InputFieldCustomWidget(QStringLiteral("Vref (V)"), [&](const QString& t) { committed = t; });
        host.show(field);
        QCOMPARE(field->field()->accessibleName(), QStringLiteral("Vref (V)"));
        // true leaves the field editable; false makes it read-only, as
        // focusedEditedFieldIsNotOverwritten checks. Selecting all before typing makes the keys
        // replace 4.096, so the commit must carry 2.5 and not appended text.
        field->setState(QStringLiteral("4.096"), true);
        field->field()->setFocus();
        field->field()->selectAll();
        QTest::keyClicks(field->field(), QStringLiteral("2.5"));
        if (how == "enter") {
            QTest::keyClick(field->field(), Qt::Key_Return);
        } else if (how == "tab") {
            QTest::keyClick(field->field(), Qt::Key_Tab);
        } else {
            // Focus moves to the window's other field without a key press, so only the focus-out
            // path can commit here.
            host.other->setFocus();
        }
        QCOMPARE(committed, QStringLiteral("2.5"));
    }

    // Commits come from a press or a release outside the focused field, but not from one inside it
    // or from one while the field has no focus.
    void inputFieldCommitsOnAPressOrReleaseOutside() {
        Host host;
        QStringList commits;
        auto* field = new InputFieldCustomWidget(QStringLiteral("Gain"), [&](const QString& t) { commits.append(t); });
        // A blank part of a card: it takes no focus, so the field keeps it.
        auto* blank = new QWidget;
        blank->setMinimumSize(100, 50);
        // Added before show, so the blank sits above the field and the window's other field.
        host.layout->addWidget(blank);
        host.show(field);
        field->setState(QStringLiteral("1"), true);
        QTest::mouseClick(blank, Qt::LeftButton);  // no focus yet: nothing
        QVERIFY(commits.isEmpty());
        field->field()->setFocus();
        // There is no selectAll here: the typed 5 follows the 1 set by setState, which gives the
        // 15 expected below.
        QTest::keyClicks(field->field(), QStringLiteral("5"));
        QTest::mouseClick(field->field(), Qt::LeftButton);  // inside: nothing
        QVERIFY(commits.isEmpty());
        // The press outside commits once and the release commits again with the same text, so a
        // commit callback must cope with a repeated value. The field keeps the focus because the
        // blank takes none.
        QTest::mousePress(blank, Qt::LeftButton);
        QCOMPARE(commits, QStringList{"15"});
        QTest::mouseRelease(blank, Qt::LeftButton);
        QCOMPARE(commits, (QStringList{"15", "15"}));
        QVERIFY(field->field()->hasFocus());
        // Without the focus the field no longer watches the pointer.
        host.other->setFocus();
        QCOMPARE(commits.size(), 3);  // the focus loss
        // After the focus loss, a click outside adds nothing to the three commits.
        QTest::mouseClick(blank, Qt::LeftButton);
        QCOMPARE(commits.size(), 3);
    }

    // A state pushed while the user is editing must not replace the edit; once the edit is
    // committed, pushed states show again.
    void focusedEditedFieldIsNotOverwritten() {
        Host host;
        auto* field = new InputFieldCustomWidget(QStringLiteral("Field"), [](const QString&) {});
        host.show(field);
        field->setState(QStringLiteral("1"), true);
        field->field()->setFocus();
        QTest::keyClicks(field->field(), QStringLiteral("23"));
        // The field has the focus and holds the unsaved 123, so this refresh to 7 is ignored.
        field->setState(QStringLiteral("7"), true);
        QCOMPARE(field->field()->text(), QStringLiteral("123"));
        QTest::keyClick(field->field(), Qt::Key_Return);  // committed: refreshes show again
        field->setState(QStringLiteral("7"), true);
        QCOMPARE(field->field()->text(), QStringLiteral("7"));
        // false makes the field read-only.
        field->setState(QStringLiteral("8"), false);
        QVERIFY(field->field()->isReadOnly());
    }

    // libraryCalls is how often the save callback runs, stored is the model's baud rate
    // afterwards, and notice is the bar's text, empty when no bar is made. 20000000 is the value
    // shown before typing, so rows that store it leave the model unchanged. Zero and 2147483648,
    // one past the largest int, are refused before the library is asked. 2147483647 is passed on
    // and kept. Twenty digits and an empty text are dropped with neither a call nor a notice.
    void baudRateCommits_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("libraryAccepts");
        QTest::addColumn<int>("libraryCalls");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("notice");
        QTest::newRow("accepted") << "1000000" << true << 1 << 1000000 << "";
        QTest::newRow("refused by the library") << "5" << false << 1 << 20000000 << "Save baud rate failed!";
        QTest::newRow("zero") << "0" << true << 0 << 20000000 << "Save baud rate failed!";
        QTest::newRow("above 32 bits") << "2147483648" << true << 0 << 20000000 << "Save baud rate failed!";
        QTest::newRow("largest") << "2147483647" << true << 1 << 2147483647 << "";
        QTest::newRow("too many digits") << "99999999999999999999" << true << 0 << 20000000 << "";
        QTest::newRow("empty") << "" << true << 0 << 20000000 << "";
    }
    void baudRateCommits() {
        QFETCH(QString, typed);
        QFETCH(bool, libraryAccepts);
        QFETCH(int, libraryCalls);
        QFETCH(int, stored);
        QFETCH(QString, notice);
        // Locals are destroyed in reverse order, so the field, deleted with host's window, goes
        // before the settings and device it was built from.
        Device device;
        SettingsModel settings(device);
        int calls = 0;
        Host host;
        // The first callback counts save requests and answers with the row's libraryAccepts; the
        // second is a repaint hook that does nothing here.
        auto* field = new BaudRateWidget(
            settings,
            [&](int) {
                ++calls;
                return libraryAccepts;
            },
            [] {});
        host.show(field);
        // The field starts from the model's value and shows the allowed range in its tooltip.
        QCOMPARE(field->text(), QStringLiteral("20000000"));
        QCOMPARE(field->toolTip(), QStringLiteral("Baud rate should be between: 1 and 100000000"));
        field->setFocus();
        field->clear();
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(calls, libraryCalls);
        // An unset baud rate reads as -1, which no row expects, so each row also proves that the
        // value is set.
        QCOMPARE(settings.spiBaudRate.value_or(-1), stored);
        NoticeBar* bar = barOf(host.window);
        // With no bar an empty string is compared, so rows with an empty notice prove that no bar
        // was made at all.
        QCOMPARE(bar ? bar->lastText() : QString(), notice);
        if (bar) {
            QVERIFY(bar->lastWasError());    // a failure is an error notice
            QCOMPARE(field->text(), typed);  // the typed text stays
        }
    }

    // Tab both presses a key and moves the focus away; either may commit, but every value sent
    // must be the same.
    void baudRateTabCommitsByKeyAndFocusLossWithTheSameValue() {
        Device device;
        SettingsModel settings(device);
        QList<int> sent;
        int repaints = 0;
        Host host;
        auto* field = new BaudRateWidget(
            settings,
            [&](int v) {
                sent.append(v);
                return true;
            },
            [&] { ++repaints; });
        host.show(field);
        field->setFocus();
        field->clear();
        QTest::keyClicks(field, QStringLiteral("12a34"));  // the filter keeps digits only
        // 1234 is what the filter leaves of 12a34.
        QTest::keyClick(field, Qt::Key_Tab);
        QVERIFY(!sent.isEmpty());
        // Any number of sends passes as long as each one carries 1234, so a second commit from the
        // focus loss is allowed.
        for (int value : sent) {
            QCOMPARE(value, 1234);
        }
        QCOMPARE(settings.spiBaudRate.value_or(0), 1234);
        QVERIFY(repaints >= 2);  // focus gained and lost
    }

    // setState only sets what is shown; the change callback runs only when the user picks an item.
    void dropDownCallsBackOnlyOnAPick() {
        Host host;
        QList<std::optional<QString>> picks;
        // The size checked below, 100 by 25, comes from the first and third arguments.
        auto* dropDown = new DropDownCustomWidget(100, 150, 25);
        dropDown->setOnChanged([&](std::optional<QString> v) { picks.append(v); });
        host.show(dropDown);
        dropDown->setState(QStringLiteral("5"), {QStringLiteral("1"), QStringLiteral("5")}, Qt::green);
        QCOMPARE(dropDown->value().value_or(QString()), QStringLiteral("5"));
        QCOMPARE(dropDown->borderColor(), QColor(Qt::green));
        QCOMPARE(dropDown->size(), QSize(100, 25));
        // The border colour is written into the style sheet in #AARRGGBB form.
        QVERIFY(dropDown->styleSheet().contains(QColor(Qt::green).name(QColor::HexArgb)));
        dropDown->setState(QStringLiteral("7"), {QStringLiteral("1"), QStringLiteral("5")}, Qt::red);
        QVERIFY(!dropDown->value().has_value());  // not among the items: no selection
        // Neither setState call reached the callback.
        QVERIFY(picks.isEmpty());
        dropDown->setFocus();
        // Down from no selection picks the first item, 1, which gives exactly one callback.
        QTest::keyClick(dropDown, Qt::Key_Down);
        QCOMPARE(picks.size(), 1);
        QCOMPARE(picks.front().value_or(QString()), QStringLiteral("1"));
    }

    // In a 32-bit range, plus clicks stop at the top and typed values are taken on Enter. Text
    // that is not a number puts the held value back, and a disabled state turns the buttons off.
    void spinControlStepsClampsAndRepeats() {
        Host host;
        QList<uint32_t> values;
        auto* spin = new RepeatSpinControl(QStringLiteral("OSR"), [&](uint32_t v) { values.append(v); });
        host.show(spin);
        // The arguments are value, lowest, highest and enabled. Starting one below 4294967295 lets
        // the second plus click test the stop.
        spin->setState(4294967294u, 0, 4294967295u, true);
        // When held down, plus repeats every 100 ms.
        QCOMPARE(spin->plusButton()->autoRepeatInterval(), 100);
        QVERIFY(spin->plusButton()->autoRepeat());
        QCOMPARE(spin->plusButton()->accessibleName(), QStringLiteral("OSR +"));
        QTest::mouseClick(spin->plusButton(), Qt::LeftButton);
        QTest::mouseClick(spin->plusButton(), Qt::LeftButton);
        QCOMPARE(spin->value(), 4294967295u);  // a 32-bit value stays whole and stops at the top
        QCOMPARE(spin->field()->text(), QStringLiteral("4294967295"));
        spin->field()->setFocus();
        spin->field()->selectAll();
        QTest::keyClicks(spin->field(), QStringLiteral("12"));
        QTest::keyClick(spin->field(), Qt::Key_Return);
        QCOMPARE(spin->value(), 12u);
        // The minus click steps down from the typed 12 and passes 11 to the callback.
        QTest::mouseClick(spin->minusButton(), Qt::LeftButton);
        QCOMPARE(values.back(), 11u);
        spin->field()->selectAll();
        // x replaces the text; Enter finds no number, keeps 11 and writes it back into the field.
        QTest::keyClicks(spin->field(), QStringLiteral("x"));
        QTest::keyClick(spin->field(), Qt::Key_Return);
        QCOMPARE(spin->value(), 11u);
        QCOMPARE(spin->field()->text(), QStringLiteral("11"));
        spin->setState(0, 0, 10, false);
        QVERIFY(!spin->plusButton()->isEnabled());
    }

    // Values near the top of 64 bits must neither wrap nor lose digits, and the callback runs only
    // when the held value changes.
    void spinControlHoldsSixtyFourBitsAndPassesOnlyChanges() {
        Host host;
        QList<uint64_t> values;
        auto* spin = new RepeatSpinControl(QStringLiteral("WIDE"), [&](uint64_t v) { values.append(v); });
        host.show(spin);
        // This starts one below UINT64_MAX: the first plus reaches the top, and the second leaves
        // it there and sends nothing.
        spin->setState(UINT64_MAX - 1, 0, UINT64_MAX, true);
        QTest::mouseClick(spin->plusButton(), Qt::LeftButton);
        QTest::mouseClick(spin->plusButton(), Qt::LeftButton);  // at the top: no change
        QCOMPARE(values, QList<uint64_t>{UINT64_MAX});
        QCOMPARE(spin->field()->text(), QStringLiteral("18446744073709551615"));
        spin->field()->setFocus();
        spin->field()->selectAll();
        QTest::keyClicks(spin->field(), QStringLiteral("18446744073709551615"));
        QTest::keyClick(spin->field(), Qt::Key_Return);  // the held value again
        QCOMPARE(values.size(), 1);
        // The sign colour goes into the plus button's style sheet as #RRGGBB.
        spin->setSignColor(Qt::red);
        QCOMPARE(spin->signColor(), QColor(Qt::red));
        QVERIFY(spin->plusButton()->styleSheet().contains(QColor(Qt::red).name()));
    }

    // Each notice replaces the last text and form in the one bar of the caller's window, and the
    // count rises by one per notice.
    void noticesKeepTheLastTextAndForm() {
        Host host;
        auto* caller = new QLabel(QStringLiteral("caller"));
        host.show(caller);
        // The bar is made in the window that holds caller, which is why barOf on host.window finds
        // it.
        showSnackBar(caller, QStringLiteral("Saved register to chip!"));
        NoticeBar* bar = barOf(host.window);
        QVERIFY(bar);
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->lastText(), QStringLiteral("Saved register to chip!"));
        QVERIFY(!bar->lastWasError());
        // #009688 marks a plain notice and #D32F2F, below, an error notice.
        QVERIFY(bar->styleSheet().contains(QStringLiteral("#009688")));
        showSnackBar(caller, QStringLiteral("Error occured!"), true);
        QCOMPARE(bar->lastText(), QStringLiteral("Error occured!"));
        QVERIFY(bar->lastWasError());
        QVERIFY(bar->styleSheet().contains(QStringLiteral("#D32F2F")));
        QCOMPARE(bar->noticeCount(), 2);
        QCOMPARE(barOf(host.window), bar);  // one bar per window
    }

    // The ring follows the focus inside its screen, marks a spin box for its text field, leaves
    // with the focus, and outlives a marked control that is deleted.
    void focusRingFollowsTheFocus() {
        Host host;
        auto* screen = new QWidget;
        auto* column = new QVBoxLayout(screen);
        auto* dropDown = new DropDownCustomWidget(100, 100, 25, screen);
        auto* button = new QToolButton(screen);
        auto* spin = new QSpinBox(screen);
        for (QWidget* widget :
             {static_cast<QWidget*>(dropDown), static_cast<QWidget*>(button), static_cast<QWidget*>(spin)}) {
            column->addWidget(widget);
        }
        // Declared after host, so it is destroyed first, before the screen it watches.
        FocusMark mark(screen);
        mark.setColor(Qt::yellow);
        host.show(screen);
        // Nothing inside the screen has the focus yet.
        QCOMPARE(mark.markedWidget(), nullptr);
        for (QWidget* widget :
             {static_cast<QWidget*>(dropDown), static_cast<QWidget*>(button), static_cast<QWidget*>(spin)}) {
            widget->setFocus(Qt::TabFocusReason);
            // Posted events run before each check, so the mark has caught up with the focus
            // change.
            QApplication::processEvents();
            // For the spin box the mark is on the spin box itself, even though the focus goes to
            // its inner text field.
            QCOMPARE(mark.markedWidget(), widget);
        }
        // Outside the screen: no mark.
        host.other->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QCOMPARE(mark.markedWidget(), nullptr);
        // A marked control that goes takes the mark with it, and the next one is marked.
        button->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QCOMPARE(mark.markedWidget(), button);
        // Deleting the marked button must clear the mark rather than leave it pointing at a
        // deleted widget.
        delete button;
        QApplication::processEvents();
        QCOMPARE(mark.markedWidget(), nullptr);
        dropDown->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QCOMPARE(mark.markedWidget(), dropDown);
        // The ring sits around the control, not over it.
        auto* ring = screen->findChild<FocusRing*>();
        QVERIFY(ring && ring->isVisible());
        QVERIFY(ring->geometry().contains(dropDown->geometry()));
        QVERIFY(ring->geometry() != dropDown->geometry());
    }

    // A notice for a hidden caller, or for no caller at all, makes no bar in the window.
    void noticeOfAClosedScreenIsDropped() {
        Host host;
        auto* caller = new QLabel(QStringLiteral("screen"));
        host.show(caller);
        caller->hide();
        showSnackBar(caller, QStringLiteral("Error occured!"), true);
        showSnackBar(nullptr, QStringLiteral("Error occured!"), true);
        QVERIFY(barOf(host.window) == nullptr);
    }
};

QTEST_MAIN(ControlsTest)
#include "controls_test.moc"
