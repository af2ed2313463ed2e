// The settings of the linearity tab: samples per code and sample rate. The INL sample count is
// samples per code x 2^resolution, worked out in 64 bits; a count beyond 32 bits is refused.
#pragma once

#include <optional>

#include "gui/screens/analysis/settings/analysis_settings_context.h"
#include "gui/screens/analysis/settings/settings_table.h"

namespace vrlgui {

class DropDownCustomWidget;
class SampleRateWidget;

class SettingsINLView : public SettingsTable {
    Q_OBJECT

public:
    explicit SettingsINLView(AnalysisSettingsContext context, QWidget* parent = nullptr);

    void refresh() override;
    // A pick in the samples-per-code drop-down; none stands for 16.
    void chooseSamplesPerBin(const std::optional<QString>& value);

    DropDownCustomWidget* samplesPerBinDropDown() const { return samplesPerBin_; }
    SampleRateWidget* sampleRate() const { return sampleRate_; }

private:
    AnalysisSettingsContext context_;
    DropDownCustomWidget* samplesPerBin_;
    SampleRateWidget* sampleRate_;
    int rateRow_;
};

inline constexpr const char* kInlLengthRefusalText = "Sample no. per bin too large for this device!";

}  // namespace vrlgui
