/*
 * Adapts the ChartWindowStore interface to a ChartController, working on its window arrays in
 * place rather than on a copy.
 */
#pragma once
// The charts' windows kept in the application's ChartController.

#include "gui/backend/app/chart_controller.h"
#include "gui/backend/charts/chart_window_store.h"

namespace vrlgui {

class ChartControllerWindowStore : public ChartWindowStore {
public:
    explicit ChartControllerWindowStore(ChartController& controller) : controller_(controller) {}

    SlotWindow currentWindow(int slot) const override;
    SlotWindow windowOf(int kind, int slot) const override;
    void set(int kind, int slot, double maxY, double minY, double maxX, double minX) override;
    void setCurrentX(int slot, double maxX, double minX) override;

private:
    // Held by reference: the controller must outlive the store.
    ChartController& controller_;
};

}  // namespace vrlgui
