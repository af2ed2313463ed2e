// The sample-count drop-down of the analysis settings: the stored count among its options. A pick
// sets the FFT length and acquisition size, clears the zoom of the current tab and repaints.
#pragma once

#include <optional>

#include "gui/screens/analysis/settings/analysis_settings_context.h"
#include "gui/screens/controls/drop_down_custom_widget.h"

namespace vrlgui {

class SampleNoWidget : public DropDownCustomWidget {
    Q_OBJECT

public:
    explicit SampleNoWidget(AnalysisSettingsContext context, QWidget* parent = nullptr);

    void refresh();
    // A pick by the user; none stands for 16384.
    void choose(const std::optional<QString>& value);

private:
    AnalysisSettingsContext context_;
};

}  // namespace vrlgui
