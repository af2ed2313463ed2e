/*
 * Makes the DAC panel from the program's context and lets the main window refresh it without
 * knowing its type.
 */
#include "gui/screens/dac/dac_panel_mount.h"

#include "gui/backend/app/app_context.h"
#include "gui/screens/dac/dac_digipot_view.h"

namespace vrlgui {

QWidget* makeDacPanel(AppContext& context, std::function<bool()> isDataExchGoingOn, QWidget* parent) {
    // The controller is held by reference, so the context must outlive the panel; an empty window
    // function counts as false.
    auto busy = [&controller = context.connectionController, window = std::move(isDataExchGoingOn)] {
        return controller.isDataExchGoingOn() || (window && window());
    };
    return new DACDigipotView(
        DacScreenContext{context.dacModel, context.device, context.genericComm, context.homePageController,
                         context.appColors, context.formulas, std::move(busy)},
        parent);
}

bool refreshDacPanel(QWidget* panel) {
    // qobject_cast gives null both for a null panel and for any panel of another type.
    auto* view = qobject_cast<DACDigipotView*>(panel);
    if (view == nullptr) {
        return false;
    }
    view->refresh();
    return true;
}

}  // namespace vrlgui
