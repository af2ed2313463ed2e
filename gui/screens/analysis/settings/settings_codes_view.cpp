/*
 * Builds the time-domain settings table and keeps it in step with the shared settings. The
 * constructor wires each control to its commit path: the baud-rate widget goes to the device's SPI
 * clock setter, and the Vref field goes to commitVref. refresh relabels the rate row and shows the
 * baud row only in generic-SPI mode. It also disables editing while a data exchange runs.
 */
#include "gui/screens/analysis/settings/settings_codes_view.h"

#include "gui/backend/facade/generic_comm.h"
#include "gui/backend/settings/settings_model.h"
#include "gui/screens/analysis/settings/decimal_field.h"
#include "gui/screens/analysis/settings/sample_no_widget.h"
#include "gui/screens/analysis/settings/sample_rate_widget.h"
#include "gui/screens/analysis/settings/setting_commits.h"
#include "gui/screens/controls/baud_rate_widget.h"

namespace vrlgui {

namespace {

const QString kGenericSpiRateLabel = QStringLiteral("Sample rate (Sample/sec)");
// The trailing blanks widen the label column; addRow drops them from the accessible name it
// derives.
const QString kRateLabel = QStringLiteral("Sample Rate (kSample/sec)   ");

}  // namespace

SettingsCodesView::SettingsCodesView(AnalysisSettingsContext context, QWidget* parent)
    : SettingsTable(QStringLiteral("Time Domain settings"), context.colors, parent), context_(context) {
    sampleNo_ = new SampleNoWidget(context_, body());
    sampleRate_ = new SampleRateWidget(context_, body());
    baudRate_ = new BaudRateWidget(
        context_.settings,
        [this](int rate) {
            // Typing still reaches the field during an exchange; the field commits on every focus
            // loss, so only a change is refused then.
            if (context_.dataExchangeGoingOn()) {
                return context_.settings.spiBaudRate == rate;
            }
            // Outside an exchange, the device call's own result is what the widget gets back.
            return context_.comm.setSpiBaudrate(rate);
        },
        [this] { context_.repaintMainPanel(); }, body());
    vref_ = new DecimalField(
        QStringLiteral("Vref (V)"), [this](double volts) { commitVref(context_, vref_, volts); }, body());
    addRow(QStringLiteral("Sample no."), sampleNo_);
    // The row index is kept so refresh can swap the label between the two rate units.
    rateRow_ = addRow(kRateLabel, sampleRate_);
    // The row index is kept so refresh can hide this row outside generic-SPI mode.
    baudRow_ = addRow(QStringLiteral("Baud rate"), baudRate_);
    addRow(QStringLiteral("Vref (V) "), vref_);
    // Shows the stored values at once, so the table is filled before the first repaint tick
    // reaches it.
    refresh();
}

void SettingsCodesView::refresh() {
    const bool genericSpi = context_.genericSpi();
    const bool busy = context_.dataExchangeGoingOn();
    refreshTable();
    setRowLabel(rateRow_, genericSpi ? kGenericSpiRateLabel : kRateLabel);
    setRowShown(baudRow_, genericSpi);
    sampleNo_->refresh();
    sampleRate_->refresh();
    baudRate_->setEnabled(!busy);
    // Disabled first: a focused field commits when it loses the focus, then shows the stored value.
    vref_->setEnabled(!busy);
    vref_->showValue(context_.settings.vref);
}

}  // namespace vrlgui
