// The settings of the spectral tab: sample count, sample rate, FFT window and the two leakages.
#pragma once

#include <optional>

#include "gui/screens/analysis/settings/analysis_settings_context.h"
#include "gui/screens/analysis/settings/settings_table.h"

namespace vrlgui {

class DecimalField;
class DropDownCustomWidget;
class SampleNoWidget;
class SampleRateWidget;

class SettingsFFTView : public SettingsTable {
    Q_OBJECT

public:
    explicit SettingsFFTView(AnalysisSettingsContext context, QWidget* parent = nullptr);

    void refresh() override;
    // A pick in the window drop-down; none stands for "Blackman".
    void chooseWindow(const std::optional<QString>& value);

    SampleNoWidget* sampleNo() const { return sampleNo_; }
    SampleRateWidget* sampleRate() const { return sampleRate_; }
    DropDownCustomWidget* windowDropDown() const { return window_; }
    DecimalField* dcLeakageField() const { return dcLeakage_; }
    DecimalField* spectralLeakageField() const { return spectralLeakage_; }

private:
    AnalysisSettingsContext context_;
    SampleNoWidget* sampleNo_;
    SampleRateWidget* sampleRate_;
    DropDownCustomWidget* window_;
    DecimalField* dcLeakage_;
    DecimalField* spectralLeakage_;
    int rateRow_;
};

}  // namespace vrlgui
