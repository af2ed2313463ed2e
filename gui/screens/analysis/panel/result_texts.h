#pragma once
// The text each tab saves: the codes shown, the FFT, linearity or histogram CSV text, or the bit
// view's bits; and the sample count its file is named with.

#include <string>
#include <vector>

#include "gui/backend/analysis/analysis_kind.h"
#include "gui/backend/charts/plot_inputs.h"
#include "gui/screens/analysis/panel/analysis_panel_context.h"

namespace vrlgui {

// Each code in decimal followed by CR LF; an empty list gives a single CR LF.
std::string codesResultText(const std::vector<int>& codes);

// The bits the bit view shows, from the most significant down: a header row, then one row of bit
// number and value per bit of the sample; CR LF after every row.
std::string bitAnalysisText(const BytePlotInput& input);

struct ResultToSave {
    Analysis analysis = Analysis::codes;
    std::string text;
    int sampleCount = 0;
};

// The current analysis's text, built now from the models.
ResultToSave currentResult(const AnalysisPanelContext& context);

}  // namespace vrlgui
