#include "gui/screens/dac/dac_panel_mount.h"

#include "gui/backend/app/app_context.h"
#include "gui/backend/metrics/formulas.h"
#include "gui/screens/dac/dac_digipot_view.h"

namespace vrlgui {

QWidget* makeDacPanel(AppContext& context, std::function<bool()> isDataExchGoingOn, QWidget* parent) {
    // The code limits follow the selected part.
    auto formulas = std::make_unique<Formulas>([&device = context.device] {
        PartFigures figures;
        figures.resolution = device.info.resolution;
        figures.twosComplement = device.info.twosComplement;
        figures.sampleRate = device.info.sampleRate;
        return figures;
    });
    const Formulas& limits = *formulas;
    auto* view = new DACDigipotView(DacScreenContext{context.dacModel, context.device, context.genericComm,
                                                     context.homePageController, context.appColors, limits,
                                                     std::move(isDataExchGoingOn)},
                                    parent);
    view->keep(std::move(formulas));
    return view;
}

bool refreshDacPanel(QWidget* panel) {
    auto* view = qobject_cast<DACDigipotView*>(panel);
    if (view == nullptr) {
        return false;
    }
    view->refresh();
    return true;
}

}  // namespace vrlgui
