#pragma once
// Results with known shapes for the plot widgets: a 12-bit part's sine, its spectrum, linearity,
// histogram and last sample.

#include "gui/backend/charts/plot_inputs.h"

namespace vrlgui::synthetic {

CodesPlotInput codes(int sampleCount = 16384);
FftPlotInput spectrum(int bins = 8192);
LinearityPlotInput linearity(Argb seriesColor);
HistogramPlotInput histogram();
BytePlotInput lastSample();

}  // namespace vrlgui::synthetic
