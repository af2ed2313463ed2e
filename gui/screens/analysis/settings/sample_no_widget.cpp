/*
 * A drop-down that lists the stored sample-count options and shows the stored count. The
 * constructor fills it at once through refresh, and refresh also disables it while a data exchange
 * runs. A pick goes through the busy check and then the settings controller. On any refusal the
 * widget refreshes back to the stored count.
 */
#include "gui/screens/analysis/settings/sample_no_widget.h"

#include "gui/backend/app/app_colors.h"
#include "gui/backend/results/number_text.h"
#include "gui/backend/settings/settings_controller.h"
#include "gui/backend/settings/settings_model.h"
#include "gui/screens/analysis/settings/setting_commits.h"

#include <limits>

namespace vrlgui {

namespace {

QString countText(int count) { return QString::fromStdString(integerText(count)); }

}  // namespace

SampleNoWidget::SampleNoWidget(AnalysisSettingsContext context, QWidget* parent)
    : DropDownCustomWidget(100, 100, 20, parent), context_(context) {
    setAccessibleName(QStringLiteral("Sample no."));
    // Assistive tools name a drop-down by its value: the description says what it sets.
    setAccessibleDescription(QStringLiteral("Sample no.: samples per shot"));
    // The handler is installed before the first refresh, which fills the items and the shown
    // value.
    setOnChanged([this](std::optional<QString> value) { choose(value); });
    refresh();
}

void SampleNoWidget::refresh() {
    QStringList items;
    for (const int option : context_.settings.sampleCountOptions) {
        items.append(countText(option));
    }
    const QColor border = QColor::fromRgba(context_.colors.textColor);
    setState(countText(context_.settings.sampleCount), items, border, QColor::fromRgba(context_.colors.surfaceColor),
             border);
    setEnabled(!context_.dataExchangeGoingOn());
}

void SampleNoWidget::choose(const std::optional<QString>& value) {
    if (refuseWhileBusy(context_, this)) {
        refresh();
        return;
    }
    const auto count = parseInteger(value.value_or(QStringLiteral("16384")).toStdString());
    // parseInteger may return a value wider than int. A count of 0, a negative count or one above
    // the int maximum is refused without calling the controller; for example, "0" only refreshes.
    const bool fits = count && *count >= 1 && *count <= std::numeric_limits<int>::max();
    if (!fits || !context_.settingsController.setPeriodogramLength(static_cast<int>(*count))) {
        refresh();
        return;
    }
    // Only an accepted count clears the current tab's zoom and repaints the main panel.
    context_.resetCurrentTabZoom();
    context_.repaintMainPanel();
}

}  // namespace vrlgui
