#pragma once
// The six plots' fields: titles, units, series and full ranges from the results of the moment.

#include "gui/backend/charts/chart_view_data.h"
#include "gui/backend/charts/plot_inputs.h"

namespace vrlgui {

ChartViewData makeCodesChartView(const CodesPlotInput& input);
ChartViewData makeFFTChartView(const FftPlotInput& input);
ChartViewData makeINLChartView(const LinearityPlotInput& input);
ChartViewData makeDNLChartView(const LinearityPlotInput& input);
ChartViewData makeHistogramChartView(const HistogramPlotInput& input);
ChartViewData makeByteChartView(const BytePlotInput& input);

}  // namespace vrlgui
