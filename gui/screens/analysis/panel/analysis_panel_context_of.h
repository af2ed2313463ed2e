#pragma once
// The analysis panel's view of the program's context, with the file services of the window.

#include "gui/screens/analysis/panel/analysis_panel_context.h"

namespace vrlgui {

class AppContext;

AnalysisPanelContext analysisPanelContextOf(AppContext& context, SaveToDownloads saveToDownloads = {},
                                            UtcClock utcClock = {});

}  // namespace vrlgui
