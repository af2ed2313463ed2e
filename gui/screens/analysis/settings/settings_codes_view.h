// The settings of the time-domain tab: sample count, sample rate, the SPI clock in generic-SPI
// mode and the reference voltage.
#pragma once

#include "gui/screens/analysis/settings/analysis_settings_context.h"
#include "gui/screens/analysis/settings/settings_table.h"

namespace vrlgui {

class BaudRateWidget;
class DecimalField;
class SampleNoWidget;
class SampleRateWidget;

class SettingsCodesView : public SettingsTable {
    Q_OBJECT

public:
    explicit SettingsCodesView(AnalysisSettingsContext context, QWidget* parent = nullptr);

    void refresh() override;

    SampleNoWidget* sampleNo() const { return sampleNo_; }
    SampleRateWidget* sampleRate() const { return sampleRate_; }
    BaudRateWidget* baudRate() const { return baudRate_; }
    DecimalField* vrefField() const { return vref_; }

private:
    AnalysisSettingsContext context_;
    SampleNoWidget* sampleNo_;
    SampleRateWidget* sampleRate_;
    BaudRateWidget* baudRate_;
    DecimalField* vref_;
    int rateRow_;
    int baudRow_;
};

}  // namespace vrlgui
