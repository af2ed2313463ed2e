// The settings panel: its rows and labels, the model's values shown, picks stored, themes, and what
// its drop-downs tell assistive tools.
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>

#include "gui/backend/app/app_colors.h"
#include "gui/backend/app/home_page_controller.h"
#include "gui/backend/app/monotonic_clock.h"
#include "gui/backend/app/refresh_state_controller.h"
#include "gui/backend/device/device.h"
#include "gui/backend/settings/settings_model.h"
#include "gui/screens/controls/drop_down_custom_widget.h"
#include "gui/screens/mainwindow/app_theme.h"
#include "gui/screens/settings/settings_view.h"

using namespace vrlgui;

namespace {

// Members are built in declaration order, and each later one takes references to earlier ones
// (homePage to refreshState and clock, settings to device, view to settings, colors and homePage),
// so reordering these fields would hand over references to members not yet constructed.
struct Fixture {
    SteadyMonotonicClock clock;
    RefreshStateController refreshState;
    HomePageController homePage{refreshState, clock};
    AppColors colors;
    Device device;
    SettingsModel settings{device};
    SettingsView view{settings, colors, homePage};

    // Each test gets a shown view, so sizes such as the 100 by 25 drop-down and visibility checks
    // reflect a real layout.
    Fixture() {
        view.resize(450, 300);
        view.show();
    }
};

// Collects item texts in index order so a whole list can be checked with one QCOMPARE; an empty
// drop-down gives an empty list.
QStringList itemsOf(const DropDownCustomWidget* dropDown) {
    QStringList items;
    for (int i = 0; i < dropDown->count(); ++i) items.append(dropDown->itemText(i));
    return items;
}

// Moves the selection with Up and Down key presses from the current index instead of setting the
// index, so the pick goes through the same path as a user's. For example, going from "5" at index
// 1 to "15" at index 3 takes two Down presses.
void pick(DropDownCustomWidget* dropDown, const QString& text) {
    dropDown->setFocus();
    const int target = dropDown->findText(text);
    // findText gives -1 for a text that is not an item, and the Up loop could then never reach the
    // target. A failed QVERIFY returns only from this helper, but the test is still marked failed.
    QVERIFY(target >= 0);
    while (dropDown->currentIndex() < target) QTest::keyClick(dropDown, Qt::Key_Down);
    while (dropDown->currentIndex() > target) QTest::keyClick(dropDown, Qt::Key_Up);
}

}  // namespace

class SettingsViewTest : public QObject {
    Q_OBJECT

private slots:
    // Labels are compared in findChildren order with their trailing spaces. The expected "5" and
    // "Dark" are the values a fresh model holds.
    void rowsShowTheModel() {
        Fixture f;
        QStringList labels;
        for (const QLabel* label : f.view.findChildren<QLabel*>()) labels.append(label->text());
        QCOMPARE(labels,
                 (QStringList{"No. of sec. of data to save  ", "Slowdown display factor (Time Domain) ", "Theme"}));
        QCOMPARE(itemsOf(f.view.secondsDropDown()), (QStringList{"1", "5", "10", "15", "20"}));
        QCOMPARE(itemsOf(f.view.slowdownDropDown()), (QStringList{"1", "2", "4", "8"}));
        QCOMPARE(itemsOf(f.view.themeDropDown()), (QStringList{"Dark", "Light"}));
        QCOMPARE(f.view.secondsDropDown()->value().value_or(""), QStringLiteral("5"));
        QCOMPARE(f.view.themeDropDown()->value().value_or(""), QStringLiteral("Dark"));
        QCOMPARE(f.view.secondsDropDown()->accessibleName(), QStringLiteral("No. of sec. of data to save  "));
        QCOMPARE(f.view.secondsDropDown()->size(), QSize(100, 25));
        f.settings.secondsToSave = 7;  // not an item: no selection
        f.settings.slowdownFactor = 8;
        // refresh re-reads the model: 7 matches no seconds item, so value() is empty, while 8
        // selects the last slowdown item.
        f.view.refresh();
        QVERIFY(!f.view.secondsDropDown()->value().has_value());
        QCOMPARE(f.view.slowdownDropDown()->value().value_or(""), QStringLiteral("8"));
    }

    // On this platform a drop-down's accessible name is its value, so what it sets has to be in
    // its description.
    void dropDownsSayWhatTheySet_data() {
        QTest::addColumn<QString>("label");
        QTest::newRow("seconds") << "No. of sec. of data to save";
        QTest::newRow("slowdown") << "Slowdown display factor (Time Domain)";
        QTest::newRow("theme") << "Theme";
    }
    // The row's label has no trailing spaces but the view's accessible names do, hence the trimmed
    // comparison. For the "theme" row, the description must start with "Theme: ".
    void dropDownsSayWhatTheySet() {
        QFETCH(QString, label);
        Fixture f;
        const QList<DropDownCustomWidget*> dropDowns{f.view.secondsDropDown(), f.view.slowdownDropDown(),
                                                     f.view.themeDropDown()};
        const auto found = std::find_if(dropDowns.begin(), dropDowns.end(), [&](const DropDownCustomWidget* d) {
            return d->accessibleName().trimmed() == label;
        });
        QVERIFY(found != dropDowns.end());
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(*found);
        QVERIFY(iface != nullptr);
        QCOMPARE(iface->role(), QAccessible::ComboBox);
        QCOMPARE(iface->text(QAccessible::Value), (*found)->currentText());
        const QString description = iface->text(QAccessible::Description);
        QVERIFY2(description.startsWith(label + QStringLiteral(": ")), qPrintable(description));
    }

    // The model stores the picked texts as integers.
    void picksAreStored() {
        Fixture f;
        pick(f.view.secondsDropDown(), "15");
        pick(f.view.slowdownDropDown(), "4");
        QCOMPARE(f.settings.secondsToSave, 15);
        QCOMPARE(f.settings.slowdownFactor, 4);
    }

    // The theme index is 1 for Light and 0 for Dark. Each pick also updates the home page
    // controller's colour and brightness and the shared text colour.
    void themeChoices() {
        Fixture f;
        pick(f.view.themeDropDown(), "Light");
        QCOMPARE(f.settings.theme, 1);
        QCOMPARE(f.homePage.backgroundColor, argb::white);
        QCOMPARE(f.homePage.brightness, Brightness::light);
        QCOMPARE(f.colors.textColor, argb::black);
        pick(f.view.themeDropDown(), "Dark");
        QCOMPARE(f.settings.theme, 0);
        QCOMPARE(f.homePage.backgroundColor, argb::grey800);
        QCOMPARE(f.homePage.brightness, Brightness::dark);
        QCOMPARE(f.colors.textColor, argb::white);
    }

    // The panel as the window opens it: made inside a shown 450-pixel side panel, tall or too short
    // for its table (then with the vertical scroll bar). The drop-downs stay whole beside the
    // scroll bar, in both themes.
    void dropDownsFitBesideTheScrollBar() {
        // This gives two themes by two heights, or four panels. Each pass builds its own objects,
        // so nothing carries over between them.
        for (const int theme : {0, AppColors::kLightTheme}) {
            for (const int height : {700, 70}) {
                SteadyMonotonicClock clock;
                RefreshStateController refreshState;
                HomePageController homePage{refreshState, clock};
                AppColors colors;
                Device device;
                SettingsModel settings{device};
                // The theme is applied before the view is created, so the view is built with that
                // theme's style.
                colors.setTheme(theme);
                applyTheme(colors, theme == AppColors::kLightTheme ? argb::white : argb::grey800);
                // The panel is declared after the model objects, so it is destroyed first, taking
                // the view it owns along with it before the references the view holds go away.
                QWidget panel;
                panel.resize(SettingsView::kPanelWidth, height);
                auto* layout = new QVBoxLayout(&panel);
                layout->setContentsMargins(4, 4, 4, 4);
                panel.show();
                auto* view = new SettingsView(settings, colors, homePage, &panel);
                layout->addWidget(view);
                // Lets layout and show events run before any geometry is read.
                QApplication::processEvents();
                const QRect visible = view->viewport()->rect();
                // The scroll bar is expected only for the 70-pixel panel, since 700 pixels fits
                // the whole table.
                QCOMPARE(view->verticalScrollBar()->isVisible(), height < 100);
                for (const DropDownCustomWidget* dropDown :
                     {view->secondsDropDown(), view->slowdownDropDown(), view->themeDropDown()}) {
                    // Maps the drop-down's origin into viewport coordinates, so its right edge is
                    // compared with the viewport, which excludes the scroll bar.
                    const QRect shown(dropDown->mapTo(view->viewport(), QPoint(0, 0)), dropDown->size());
                    QVERIFY2(shown.right() <= visible.right(), qPrintable(dropDown->accessibleName()));
                }
                QVERIFY(view->widget()->width() <= visible.width());
                // Creates the screenshot folder if it is missing. Files are named like
                // settings_panel_light_70.png.
                QDir().mkpath(QStringLiteral(VRL_SCREENSHOT_DIR));
                QVERIFY(panel.grab().save(QStringLiteral(VRL_SCREENSHOT_DIR "/settings_panel_") +
                                          (theme == 0 ? QStringLiteral("dark_") : QStringLiteral("light_")) +
                                          QString::number(height) + QStringLiteral(".png")));
            }
        }
    }
};

// Creates the application and runs each private slot as a test, feeding the _data slot's rows to
// its matching test.
QTEST_MAIN(SettingsViewTest)
#include "settings_view_test.moc"
