// The settings of the histogram tab (generic-SPI mode): sample count and sample rate.
#pragma once

#include "gui/screens/analysis/settings/analysis_settings_context.h"
#include "gui/screens/analysis/settings/settings_table.h"

namespace vrlgui {

class SampleNoWidget;
class SampleRateWidget;

class SettingsHistogramView : public SettingsTable {
    Q_OBJECT

public:
    explicit SettingsHistogramView(AnalysisSettingsContext context, QWidget* parent = nullptr);

    void refresh() override;

    SampleNoWidget* sampleNo() const { return sampleNo_; }
    SampleRateWidget* sampleRate() const { return sampleRate_; }

private:
    AnalysisSettingsContext context_;
    SampleNoWidget* sampleNo_;
    SampleRateWidget* sampleRate_;
    int rateRow_;
};

}  // namespace vrlgui
