/*
 * Builds the linearity settings table: a drop-down of samples per code and the sample-rate widget.
 * refresh fills the drop-down from the settings' list of allowed counts and shows the stored one.
 * chooseSamplesPerBin parses a pick, checks that the resulting INL length fits an int, and only
 * then stores both numbers. Every path calls refresh, so the drop-down falls back to the stored
 * count after a refusal.
 */
#include "gui/screens/analysis/settings/settings_inl_view.h"

#include <cstdint>
#include <limits>

#include "gui/backend/app/app_colors.h"
#include "gui/backend/device/device.h"
#include "gui/backend/results/number_text.h"
#include "gui/backend/settings/settings_model.h"
#include "gui/screens/analysis/settings/sample_rate_widget.h"
#include "gui/screens/analysis/settings/setting_commits.h"
#include "gui/screens/controls/drop_down_custom_widget.h"
#include "gui/screens/controls/notice_bar.h"

namespace vrlgui {

namespace {

const QString kGenericSpiRateLabel = QStringLiteral("Sample rate (Sample/sec)");
const QString kRateLabel = QStringLiteral("Sample Rate (kSample/sec)     ");

// The items and the current value are both made by this function, so they read alike and a pick
// can be parsed back.
QString number(std::int64_t value) { return QString::fromStdString(integerText(value)); }

}  // namespace

SettingsINLView::SettingsINLView(AnalysisSettingsContext context, QWidget* parent)
    : SettingsTable(QStringLiteral("Linearity Analysis settings"), context.colors, parent), context_(context) {
    samplesPerBin_ = new DropDownCustomWidget(100, 100, 20, body());
    // Assistive tools name a drop-down by its value: the description says what it sets.
    samplesPerBin_->setAccessibleDescription(
        QStringLiteral("Sample no. per bin: samples per code of the linearity test"));
    samplesPerBin_->setOnChanged([this](std::optional<QString> value) { chooseSamplesPerBin(value); });
    sampleRate_ = new SampleRateWidget(context_, body());
    addRow(QStringLiteral("Sample no. per bin"), samplesPerBin_);
    rateRow_ = addRow(kRateLabel, sampleRate_);
    refresh();
}

void SettingsINLView::refresh() {
    refreshTable();
    setRowLabel(rateRow_, context_.genericSpi() ? kGenericSpiRateLabel : kRateLabel);
    QStringList items;
    for (const int option : context_.settings.samplesPerBinOptions) {
        items.append(number(option));
    }
    const QColor border = QColor::fromRgba(context_.colors.textColor);
    samplesPerBin_->setState(number(context_.settings.samplesPerBin), items, border,
                             QColor::fromRgba(context_.colors.surfaceColor), border);
    samplesPerBin_->setEnabled(!context_.dataExchangeGoingOn());
    sampleRate_->refresh();
}

void SettingsINLView::chooseSamplesPerBin(const std::optional<QString>& value) {
    if (refuseWhileBusy(context_, samplesPerBin_)) {
        refresh();
        return;
    }
    // A text that does not parse gives an empty result, which the check below refuses.
    const auto perBin = parseInteger(value.value_or(QStringLiteral("16")).toStdString());
    const int resolution = context_.device.info.resolution;
    // The acquisition sizes its buffer by this count, so it must stay a positive 32-bit number.
    bool fits =
        perBin && *perBin >= 1 && *perBin <= std::numeric_limits<int>::max() && resolution >= 0 && resolution < 32;
    std::int64_t length = 0;
    if (fits) {
        // For example, 16 per code on a 16-bit device gives 16 << 16 = 1048576 and is kept. 16 on
        // a 28-bit device gives 2^32, above the int maximum, and is refused.
        length = *perBin << resolution;  // below 2^31 x 2^31: no 64-bit overflow
        fits = length <= std::numeric_limits<int>::max();
    }
    if (!fits) {
        showSnackBar(samplesPerBin_, QString::fromLatin1(kInlLengthRefusalText), true);
        refresh();
        return;
    }
    // Count and length are written together, and only after the check, so they always match each
    // other.
    context_.settings.samplesPerBin = static_cast<int>(*perBin);
    context_.settings.inlLength = static_cast<int>(length);
    refresh();
}

}  // namespace vrlgui
