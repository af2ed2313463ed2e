#pragma once
// What the analysis panel reads and drives: the analysis, connection and chart controllers and
// models, the results, the settings and the part, and the services of its result files. The
// window fills it from the program's context; tests fill it from their own objects.

#include "gui/backend/results/downloads_file.h"

namespace vrlgui {

class AnalysisController;
class AnalysisModel;
class AppColors;
class ChartController;
class ConnectionController;
class ConnectionModel;
class Device;
class GenericComm;
class HomePageController;
class Histogram;
class INL;
class ConnectionPeers;
class MetricsController;
class MetricsModel;
class SettingsController;
class SettingsModel;
struct ChartModel;

struct AnalysisPanelContext {
    AnalysisController& analysisController;
    AnalysisModel& analysisModel;
    ConnectionController& connectionController;
    ConnectionModel& connectionModel;
    SettingsModel& settingsModel;
    Device& device;
    GenericComm& genericComm;
    ChartController& chartController;
    ChartModel& chartModel;
    HomePageController& homePageController;
    const INL& inl;
    const Histogram& histogram;
    AppColors& appColors;
    MetricsController* metricsController = nullptr;    // none: no card to select or show
    MetricsModel* metricsModel = nullptr;              // none: no metrics card
    SettingsController* settingsController = nullptr;  // none: no settings views
    ConnectionPeers* connectionPeers = nullptr;        // none: no settings views
    SaveToDownloads saveToDownloads;                   // none: the Downloads folder
    UtcClock utcClock;                                 // none: the system clock
};

}  // namespace vrlgui
