/*
 * A settings table with a single Vref row for the bit analysis. Each commit goes through
 * commitVref. refresh redraws the table, disables the field while a data exchange runs and shows
 * the stored Vref.
 */
#include "gui/screens/analysis/settings/settings_byte_view.h"

#include "gui/backend/settings/settings_model.h"
#include "gui/screens/analysis/settings/decimal_field.h"
#include "gui/screens/analysis/settings/setting_commits.h"

namespace vrlgui {

SettingsByteView::SettingsByteView(AnalysisSettingsContext context, QWidget* parent)
    : SettingsTable(QStringLiteral("Bit Analysis settings"), context.colors, parent), context_(context) {
    vref_ = new DecimalField(
        QStringLiteral("Vref (V)"), [this](double volts) { commitVref(context_, vref_, volts); }, body());
    // The trailing spaces are part of the shown row label.
    addRow(QStringLiteral("Vref (V)                       "), vref_);
    refresh();
}

void SettingsByteView::refresh() {
    refreshTable();
    vref_->setEnabled(!context_.dataExchangeGoingOn());
    vref_->showValue(context_.settings.vref);
}

}  // namespace vrlgui
