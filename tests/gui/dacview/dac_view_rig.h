// The DAC panel over a program context on the real library, optionally with a simulated service
// on free loopback ports started first (the library reads its ports when it is loaded).
#pragma once

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "gui/backend/app/app_context.h"
#include "gui/screens/dac/dac_digipot_view.h"
#include "tests/gui/support/sim_rig.h"

namespace vrlgui::test {

// One update of a DAC output as the simulated board clocked it.
struct PlayedCode {
    int channel = 0;
    int code = 0;
    long long timeUs = 0;  // on the board's time line
};

class DacViewRig {
public:
    // With boards: a simulator serving them first; without: the library and no service.
    explicit DacViewRig(const std::vector<std::string>& simBoards = {});
    ~DacViewRig();

    bool ok() const { return error.empty(); }
    // The part selected in the library and described as the connection flow does; its channels
    // rebuilt in the DAC model.
    bool selectPart(const QString& part);
    // Connects the simulated board in generic-SPI mode with the part selected.
    bool connectBoard(int id, const QString& part);
    // A fresh panel in a shown window of the given size.
    DACDigipotView* showPanel(int width = 1200, int height = 760);
    void repaint() { view->refresh(); }
    // The simulated board's record of its DAC updates, oldest first, and its clearing.
    std::vector<PlayedCode> played(int boardId);
    void clearPlayed(int boardId);
    QString lastNotice() const;
    bool lastNoticeWasError() const;

    std::string error;
    std::unique_ptr<SimRig> sim;  // none without boards
    std::unique_ptr<AppContext> context;
    bool exchange = false;  // another data exchange runs
    std::unique_ptr<QWidget> window;
    DACDigipotView* view = nullptr;
};

}  // namespace vrlgui::test
