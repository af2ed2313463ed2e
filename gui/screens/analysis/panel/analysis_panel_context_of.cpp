/*
 * Builds the analysis panel's context from the program's context, sets all four optional
 * controller and model pointers so the panel gets settings views and metrics cards, and passes on
 * the window's file services.
 */
#include "gui/screens/analysis/panel/analysis_panel_context_of.h"

#include "gui/backend/app/app_context.h"

namespace vrlgui {

AnalysisPanelContext analysisPanelContextOf(AppContext& c, SaveToDownloads saveToDownloads, UtcClock utcClock) {
    // Aggregate initialisation: these values must stay in the field order of AnalysisPanelContext,
    // and the last two are moved, since empty ones mean the defaults.
    return AnalysisPanelContext{c.analysisController,
                                c.analysisModel,
                                c.connectionController,
                                c.connectionModel,
                                c.settingsModel,
                                c.device,
                                c.genericComm,
                                c.chartController,
                                c.chartModel,
                                c.homePageController,
                                c.inl,
                                c.histogram,
                                c.appColors,
                                &c.metricsController,
                                &c.metricsModel,
                                &c.settingsController,
                                &c.connectionPeers,
                                std::move(saveToDownloads),
                                std::move(utcClock)};
}

}  // namespace vrlgui
