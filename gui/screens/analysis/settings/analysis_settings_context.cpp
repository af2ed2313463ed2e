/*
 * Implements the context's helper calls by forwarding each one to the device info, the connection
 * controller, the chart controller or the home page. It also builds the context from the
 * application's members.
 */
#include "gui/screens/analysis/settings/analysis_settings_context.h"

#include "gui/backend/app/app_context.h"
#include "gui/backend/app/chart_controller.h"
#include "gui/backend/app/home_page_controller.h"
#include "gui/backend/connection/connection_controller.h"
#include "gui/backend/connection/connection_peers.h"
#include "gui/backend/device/device.h"

namespace vrlgui {

bool AnalysisSettingsContext::genericSpi() const { return device.info.family.isGenericSpi(); }

bool AnalysisSettingsContext::dataExchangeGoingOn() const { return connectionController.isDataExchGoingOn(); }

// The chart kind comes from the analysis the peers hold now, so only that tab's zoom is cleared.
void AnalysisSettingsContext::resetCurrentTabZoom() const {
    chartController.resetTabZoom(chartKindOf(peers.analysis()));
}

void AnalysisSettingsContext::repaintMainPanel() const { homePage.refreshMainPanel(); }

AnalysisSettingsContext analysisSettingsContextOf(AppContext& app) {
    // The references are listed in the struct's declaration order, which aggregate initialisation
    // requires.
    return AnalysisSettingsContext{app.settingsModel,   app.settingsController,   app.device,
                                   app.connectionModel, app.connectionController, app.connectionPeers,
                                   app.genericComm,     app.chartController,      app.homePageController,
                                   app.appColors};
}

}  // namespace vrlgui
