/*
 * Builds the histogram settings table with just sample count and sample rate. On each refresh it
 * re-colours the box, picks the rate label for generic-SPI or kilo-sample units, and lets both
 * widgets re-read the shared settings.
 */
#include "gui/screens/analysis/settings/settings_histogram_view.h"

#include "gui/screens/analysis/settings/sample_no_widget.h"
#include "gui/screens/analysis/settings/sample_rate_widget.h"

namespace vrlgui {

namespace {

const QString kGenericSpiRateLabel = QStringLiteral("Sample rate (Sample/sec)");
const QString kRateLabel = QStringLiteral("Sample Rate (kSample/sec)             ");

}  // namespace

SettingsHistogramView::SettingsHistogramView(AnalysisSettingsContext context, QWidget* parent)
    : SettingsTable(QStringLiteral("Histogram settings"), context.colors, parent), context_(context) {
    sampleNo_ = new SampleNoWidget(context_, body());
    sampleRate_ = new SampleRateWidget(context_, body());
    addRow(QStringLiteral("Sample no."), sampleNo_);
    // The row index is kept for that relabelling.
    rateRow_ = addRow(kRateLabel, sampleRate_);
    refresh();
}

void SettingsHistogramView::refresh() {
    refreshTable();
    setRowLabel(rateRow_, context_.genericSpi() ? kGenericSpiRateLabel : kRateLabel);
    sampleNo_->refresh();
    sampleRate_->refresh();
}

}  // namespace vrlgui
