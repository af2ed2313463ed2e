#pragma once
// One tab of the analysis panel: on the left the tab's settings view above its metrics card
// (while the metrics are shown), on the right the toolbar, the zoom-mode row and the tab's plot
// (the linearity tab: INL above DNL, or the histogram in generic-SPI mode).

#include <QWidget>

#include "gui/screens/analysis/panel/analysis_panel_context.h"
#include "gui/screens/charts/chart_context.h"

namespace vrlgui {

class AnalysisPanelState;
class AnalysisToolbar;
class ChartViewState;
class MetricsCard;
class SettingsTable;
class ZoomModeRow;

class AnalysisTabBody : public QWidget {
    Q_OBJECT

public:
    static constexpr int kLeftColumnWidth = 450;
    static constexpr int kLeftColumnHeight = 900;
    // The narrowest plot: with its two value axes and their titles it leaves about 240 pixels
    // for the trace. The side panels narrow first.
    static constexpr int kMinPlotWidth = 460;

    // The settings views and metrics cards are made when the context has what they need.
    AnalysisTabBody(int index, const AnalysisPanelContext& context, AnalysisPanelState& actions,
                    const ChartContext& charts, QWidget* parent = nullptr);

    // Controls, left column and plots from the models of the moment.
    void refresh(const AnalysisPanelContext& context);
    void setChartTheme(const ChartTheme& theme);

    int index() const { return index_; }
    QWidget* leftColumn() const { return leftColumn_; }
    // The settings view and metrics card shown; the linearity tab's follow the mode.
    SettingsTable* settingsView() const;
    MetricsCard* metricsCard() const;
    AnalysisToolbar* toolbar() const { return toolbar_; }
    ZoomModeRow* zoomModeRow() const { return zoomRow_; }
    // The time, spectrum, INL or bit plot; the DNL and histogram plots of the linearity tab.
    ChartViewState* plot() const { return plot_; }
    ChartViewState* dnlPlot() const { return dnlPlot_; }
    ChartViewState* histogramPlot() const { return histogramPlot_; }

private:
    void refreshPlots(const AnalysisPanelContext& context);

    int index_;
    bool histogramShown_ = false;
    QWidget* leftColumn_;
    // [0] the tab's own; [1] the histogram's on the linearity tab.
    SettingsTable* settingsViews_[2] = {nullptr, nullptr};
    MetricsCard* metricsCards_[2] = {nullptr, nullptr};
    AnalysisToolbar* toolbar_;
    ZoomModeRow* zoomRow_;
    ChartViewState* plot_;
    ChartViewState* dnlPlot_ = nullptr;
    ChartViewState* histogramPlot_ = nullptr;
};

}  // namespace vrlgui
