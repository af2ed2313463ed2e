// The settings of the bit tab: the reference voltage.
#pragma once

#include "gui/screens/analysis/settings/analysis_settings_context.h"
#include "gui/screens/analysis/settings/settings_table.h"

namespace vrlgui {

class DecimalField;

class SettingsByteView : public SettingsTable {
    Q_OBJECT

public:
    explicit SettingsByteView(AnalysisSettingsContext context, QWidget* parent = nullptr);

    void refresh() override;

    DecimalField* vrefField() const { return vref_; }

private:
    AnalysisSettingsContext context_;
    DecimalField* vref_;
};

}  // namespace vrlgui
