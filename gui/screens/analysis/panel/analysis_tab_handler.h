#pragma once
// The window's handler of a tab change in the analysis panel: the analysis of the tab becomes
// current, the metrics card follows, the library's loss reports are switched for the codes tab,
// the status line tells the switch, the tab's zoom comes back and the main panel repaints.

#include "gui/screens/analysis/panel/analysis_panel_context.h"

namespace vrlgui {

void tapTab(const AnalysisPanelContext& context, int index);

}  // namespace vrlgui
