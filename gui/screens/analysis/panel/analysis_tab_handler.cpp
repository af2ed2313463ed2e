/*
 * Carries out a tab change in the analysis panel. The tab index and the generic-SPI mode pick the
 * analysis, then the metrics card, backend reporting, controller, status line, zoom and main panel
 * are updated in that order.
 */
#include "gui/screens/analysis/panel/analysis_tab_handler.h"

#include "gui/backend/analysis/analysis_controller.h"
#include "gui/backend/analysis/analysis_model.h"
#include "gui/backend/app/chart_controller.h"
#include "gui/backend/app/home_page_controller.h"
#include "gui/backend/metrics/metrics_controller.h"
#include "gui/screens/analysis/panel/panel_plot_inputs.h"
#include "gui/screens/analysis/panel/panel_texts.h"

namespace vrlgui {

void tapTab(const AnalysisPanelContext& context, int index) {
    const Analysis analysis = analysisOfTab(index, isGenericSpiMode(context));
    // The metrics controller may be absent; the card selection is then skipped and the rest of the
    // switch still runs.
    if (context.metricsController != nullptr) {
        context.metricsController->selectCard(analysis);
    }
    // Only the codes tab turns backend reporting on and discards stale data; every other tab turns
    // reporting off, so leaving the codes tab always ends it.
    if (analysis == Analysis::codes) {
        context.analysisModel.setBackendReport(true);
        context.analysisModel.discardStaleData();
    } else {
        context.analysisModel.setBackendReport(false);
    }
    context.analysisController.setAnalysis(analysis);
    context.analysisModel.setStatusText("Switched to analysis: " +
                                        analysisStatusName(context.analysisController.analysis));
    // By the tab's analysis: the histogram keeps windows of its own beside the INL plot's.
    context.chartController.restoreTabZoom(chartKindOf(analysis));
    // Last, so the repaint sees the analysis, status text and zoom set above.
    context.homePageController.refreshMainPanel();
}

}  // namespace vrlgui
