#pragma once
// The six plots' fields: titles, units, series and full ranges from the results of the moment.

#include "gui/backend/charts/chart_view.h"
#include "gui/backend/charts/plot_inputs.h"

namespace vrlgui {

ChartView makeCodesChartView(const CodesPlotInput& input);
ChartView makeFFTChartView(const FftPlotInput& input);
ChartView makeINLChartView(const LinearityPlotInput& input);
ChartView makeDNLChartView(const LinearityPlotInput& input);
ChartView makeHistogramChartView(const HistogramPlotInput& input);
ChartView makeByteChartView(const BytePlotInput& input);

}  // namespace vrlgui
