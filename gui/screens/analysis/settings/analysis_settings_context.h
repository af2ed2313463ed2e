// What the analysis settings views read and drive: the stored settings and the part, the
// controllers that take changes to the library, the busy gate, the zoom windows and the repaint.
// The analysis panel fills it from the program's context; tests fill it from their own objects.
#pragma once

#include "gui/backend/analysis/analysis_kind.h"

namespace vrlgui {

class AppColors;
class AppContext;
class ChartController;
class ConnectionController;
class ConnectionModel;
class ConnectionPeers;
class Device;
class GenericComm;
class HomePageController;
class SettingsController;
class SettingsModel;

struct AnalysisSettingsContext {
    SettingsModel& settings;
    SettingsController& settingsController;
    Device& device;
    ConnectionModel& connectionModel;
    ConnectionController& connectionController;  // isDataExchGoingOn
    ConnectionPeers& peers;                      // the current analysis
    GenericComm& comm;                           // the SPI clock of the generic-SPI mode
    ChartController& chartController;
    HomePageController& homePage;
    AppColors& colors;

    bool genericSpi() const;
    bool dataExchangeGoingOn() const;
    // Clears the zoom of the current analysis' chart kind.
    void resetCurrentTabZoom() const;
    void repaintMainPanel() const;
};

// The views' context over the program's one instance of each model and controller.
AnalysisSettingsContext analysisSettingsContextOf(AppContext& app);

// Shown when a setting is changed while a data exchange runs.
inline constexpr const char* kBusyRefusalText = "Setting not changed! Data exchange is going on.";

}  // namespace vrlgui
