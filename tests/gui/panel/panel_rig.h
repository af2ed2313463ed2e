// The program's back end over the real library, a simulated service with a SAR board and a
// delta-sigma board on free loopback ports, and the analysis panel in a shown window.
#pragma once

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

#include "gui/backend/app/app_context.h"
#include "gui/screens/analysis/panel/analysis_panel_context.h"
#include "tests/gui/support/sim_rig.h"

namespace vrlgui {
class AnalysisPanel;
class ConnectionController;
class ConnectionModel;
class NoticeBar;
}  // namespace vrlgui

namespace vrlgui::test {

class PanelRig {
public:
    PanelRig();
    ~PanelRig();

    bool ok() const { return error.isEmpty(); }
    static constexpr const char* kSarSerial = "SNSAR1";
    static constexpr const char* kDeltaSigmaSerial = "SNDS2";

    // Host and board: true once the board is connected.
    bool connectBoard();
    // Another board of the connected host, as the board list picks it; the delta-sigma board is
    // put in generic-SPI mode. True once it is connected in that mode.
    bool pickBoard(const QString& serial);
    // The panel reads the models again, as the repaint tick makes it.
    void repaint();

    QString lastNotice() const;
    bool lastNoticeWasError() const;
    int noticeCount() const;

    QString error;
    SimRig sim;
    std::unique_ptr<AppContext> context;
    ConnectionModel* connectionModel = nullptr;
    ConnectionController* connectionController = nullptr;
    std::optional<SaveToDownloads> saver;  // none: the Downloads folder
    std::unique_ptr<QWidget> window;
    AnalysisPanel* panel = nullptr;
    std::vector<int> tabsTapped;  // what reached the window's tab handler

    // Makes the panel (again) with the current saver.
    void makePanel();
    AnalysisPanelContext panelContext();
};

}  // namespace vrlgui::test
