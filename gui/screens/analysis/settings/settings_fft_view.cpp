/*
 * Builds the spectral-analysis settings table and keeps it in step with the shared settings.
 * Sample count and rate have their own widgets. The window drop-down goes through chooseWindow to
 * the settings controller, and the two leakage fields commit through the shared commit helpers.
 * refresh re-reads every value from the settings. Each edit path ends by calling it, so the table
 * shows what was stored rather than what was picked or typed.
 */
#include "gui/screens/analysis/settings/settings_fft_view.h"

#include "gui/backend/app/app_colors.h"
#include "gui/backend/settings/settings_controller.h"
#include "gui/backend/settings/settings_model.h"
#include "gui/screens/analysis/settings/decimal_field.h"
#include "gui/screens/analysis/settings/sample_no_widget.h"
#include "gui/screens/analysis/settings/sample_rate_widget.h"
#include "gui/screens/analysis/settings/setting_commits.h"
#include "gui/screens/controls/drop_down_custom_widget.h"

namespace vrlgui {

namespace {

const QString kGenericSpiRateLabel = QStringLiteral("Sample rate (Sample/sec)");
const QString kRateLabel = QStringLiteral("Sample Rate (kSample/sec)             ");
// These are the drop-down's choices, handed over in this order on every refresh; the stored window
// is shown as the current one.
const QStringList kWindows{QStringLiteral("Blackman"), QStringLiteral("Rectangular"), QStringLiteral("Hamming"),
                           QStringLiteral("Hann"), QStringLiteral("Kaiser")};

}  // namespace

SettingsFFTView::SettingsFFTView(AnalysisSettingsContext context, QWidget* parent)
    : SettingsTable(QStringLiteral("Spectral Analysis settings"), context.colors, parent), context_(context) {
    sampleNo_ = new SampleNoWidget(context_, body());
    sampleRate_ = new SampleRateWidget(context_, body());
    window_ = new DropDownCustomWidget(100, 100, 20, body());
    // Assistive tools name a drop-down by its value: the description says what it sets.
    window_->setAccessibleDescription(QStringLiteral("FFT Window: the window function of the FFT"));
    window_->setOnChanged([this](std::optional<QString> value) { chooseWindow(value); });
    dcLeakage_ = new DecimalField(
        QStringLiteral("DC Leakage (kHz)"), [this](double kHz) { commitDCLeakage(context_, dcLeakage_, kHz); }, body());
    spectralLeakage_ = new DecimalField(
        QStringLiteral("Spectral Leakage (kHz)"),
        [this](double kHz) { commitSpectralLeakage(context_, spectralLeakage_, kHz); }, body());
    addRow(QStringLiteral("Sample no."), sampleNo_);
    rateRow_ = addRow(kRateLabel, sampleRate_);
    addRow(QStringLiteral("FFT Window"), window_);
    addRow(QStringLiteral("DC Leakage (kHz)"), dcLeakage_);
    addRow(QStringLiteral("Spectral Leakage (kHz)"), spectralLeakage_);
    refresh();
}

void SettingsFFTView::refresh() {
    const bool busy = context_.dataExchangeGoingOn();
    refreshTable();
    // In generic-SPI mode the rate is read in samples per second, otherwise in thousands of
    // samples per second.
    setRowLabel(rateRow_, context_.genericSpi() ? kGenericSpiRateLabel : kRateLabel);
    sampleNo_->refresh();
    sampleRate_->refresh();
    const QColor border = QColor::fromRgba(context_.colors.textColor);
    window_->setState(context_.settings.fftWindow, kWindows, border, QColor::fromRgba(context_.colors.surfaceColor),
                      border);
    // The drop-down is greyed out while an exchange runs; chooseWindow still checks the busy state
    // on its own.
    window_->setEnabled(!busy);
    // Disabled first: a focused field commits when it loses the focus, then shows the stored value.
    dcLeakage_->setEnabled(!busy);
    spectralLeakage_->setEnabled(!busy);
    dcLeakage_->showValue(context_.settings.dcLeakage);
    spectralLeakage_->showValue(context_.settings.spectralLeakage);
}

void SettingsFFTView::chooseWindow(const std::optional<QString>& value) {
    // When refuseWhileBusy returns true, the setting is left alone. Either way the refresh below
    // puts the drop-down back on the stored window, so a refused pick does not stay on display.
    if (!refuseWhileBusy(context_, window_)) {
        // Without a board, or when the library refuses, the previous window stays.
        context_.settingsController.setFFTWindow(value.value_or(QStringLiteral("Blackman")));
    }
    refresh();
}

}  // namespace vrlgui
