#include "gui/screens/settings/settings_view.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>

#include <algorithm>

#include "gui/backend/app/app_colors.h"
#include "gui/backend/app/home_page_controller.h"
#include "gui/backend/settings/settings_model.h"
#include "gui/screens/controls/drop_down_custom_widget.h"

namespace vrlgui {

namespace {

const QString kSecondsLabel = QStringLiteral("No. of sec. of data to save  ");
const QString kSlowdownLabel = QStringLiteral("Slowdown display factor (Time Domain) ");
const QString kThemeLabel = QStringLiteral("Theme");
constexpr int kLabelLeastWidth = 130;

DropDownCustomWidget* addRow(QGridLayout* grid, int row, const QString& label, const QString& sets, QWidget* parent) {
    auto* text = new QLabel(label, parent);
    // A narrowed panel wraps the longer labels rather than cutting the drop-downs off; at most
    // into a few lines, which the panel's least width leaves room for.
    text->setWordWrap(true);
    text->setMinimumWidth(std::min(text->fontMetrics().horizontalAdvance(label), kLabelLeastWidth));
    auto* dropDown = new DropDownCustomWidget(100, 100, 25, parent);
    dropDown->setAccessibleName(label);
    // Assistive tools name a drop-down by its value: the description says what it sets.
    dropDown->setAccessibleDescription(label.trimmed() + QStringLiteral(": ") + sets);
    text->setBuddy(dropDown);
    grid->addWidget(text, row, 0);
    grid->addWidget(dropDown, row, 1);
    return dropDown;
}

}  // namespace

SettingsView::SettingsView(SettingsModel& settings, AppColors& colors, HomePageController& homePage, QWidget* parent)
    : QScrollArea(parent), settings_(settings), colors_(colors), homePage_(homePage) {
    setObjectName(QStringLiteral("settingsView"));
    setAccessibleName(QStringLiteral("Settings"));
    setWidgetResizable(true);
    // Narrowed beside the register panel, the rows scroll sideways rather than being cut.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* table = new QFrame(this);
    table->setObjectName(QStringLiteral("settingsTable"));
    table->setFrameShape(QFrame::Box);
    auto* grid = new QGridLayout(table);
    seconds_ = addRow(grid, 0, kSecondsLabel, QStringLiteral("length of a continuous recording in seconds"), table);
    slowdown_ = addRow(grid, 1, kSlowdownLabel,
                       QStringLiteral("the continuous time-domain plot shows every n-th acquisition"), table);
    theme_ = addRow(grid, 2, kThemeLabel, QStringLiteral("colours of the window"), table);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(0, 1);
    setWidget(table);

    seconds_->setOnChanged([this](std::optional<QString> value) {
        settings_.secondsToSave = value.value_or(QStringLiteral("5")).toInt();
        homePage_.refreshMainPanel();
    });
    slowdown_->setOnChanged([this](std::optional<QString> value) {
        settings_.slowdownFactor = value.value_or(QStringLiteral("1")).toInt();
        homePage_.refreshMainPanel();
    });
    theme_->setOnChanged([this](std::optional<QString> value) { changeTheme(value.value_or(QString())); });
    refresh();
}

void SettingsView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // The scroll area places its vertical bar before it learns the table's range at the new
    // size, so a bar from an earlier, shorter size could stay, covering the drop-downs' right
    // edges. Setting the policy again places the bar and the table anew.
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void SettingsView::changeTheme(const QString& value) {
    const bool light = value == QStringLiteral("Light");
    settings_.theme = light ? AppColors::kLightTheme : 0;
    colors_.setTheme(settings_.theme);
    homePage_.updateTheme(light ? Brightness::light : Brightness::dark);
    homePage_.updateColor(settings_.theme == AppColors::kLightTheme ? argb::white : argb::grey800);
}

void SettingsView::refresh() {
    const QColor border = QColor::fromRgba(colors_.textColor);
    const QColor list = QColor::fromRgba(colors_.surfaceColor);
    seconds_->setState(
        QString::number(settings_.secondsToSave),
        {QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("20")},
        border, list, border);
    slowdown_->setState(QString::number(settings_.slowdownFactor),
                        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("8")}, border,
                        list, border);
    theme_->setState(settings_.theme == AppColors::kLightTheme ? QStringLiteral("Light") : QStringLiteral("Dark"),
                     {QStringLiteral("Dark"), QStringLiteral("Light")}, border, list, border);
}

}  // namespace vrlgui
