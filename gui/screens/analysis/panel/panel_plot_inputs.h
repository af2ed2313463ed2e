#pragma once
// The plots' inputs read from the models of the moment, as each tab's plot is rebuilt.

#include "gui/backend/charts/plot_inputs.h"
#include "gui/screens/analysis/panel/analysis_panel_context.h"

namespace vrlgui {

bool isGenericSpiMode(const AnalysisPanelContext& context);

CodesPlotInput codesPlotInput(const AnalysisPanelContext& context);
FftPlotInput fftPlotInput(const AnalysisPanelContext& context);
LinearityPlotInput linearityPlotInput(const AnalysisPanelContext& context);
HistogramPlotInput histogramPlotInput(const AnalysisPanelContext& context);
BytePlotInput bytePlotInput(const AnalysisPanelContext& context);

}  // namespace vrlgui
