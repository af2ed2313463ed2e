/*
 * Reads and writes slot windows in place in the controller's arrays: the live window for the
 * current kind, and otherwise the saved windows indexed by kind and slot.
 */
#include "gui/backend/charts/chart_controller_window_store.h"

namespace vrlgui {

namespace {

bool validSlot(int slot) { return slot >= 0 && slot < ChartController::kSlots; }

}  // namespace

SlotWindow ChartControllerWindowStore::currentWindow(int slot) const {
    // A slot outside 0 to kSlots - 1 reads as an empty window.
    if (!validSlot(slot)) {
        return {};
    }
    const auto s = static_cast<std::size_t>(slot);
    return {controller_.maxY[s], controller_.minY[s], controller_.maxX[s], controller_.minX[s]};
}

SlotWindow ChartControllerWindowStore::windowOf(int kind, int slot) const {
    // The current kind always reads the live arrays, and currentWindow does the slot check for it.
    if (kind == controller_.currentKind) return currentWindow(slot);
    if (!validSlot(slot) || kind < 0 || kind >= ChartController::kKinds) return {};
    const auto k = static_cast<std::size_t>(kind);
    const auto s = static_cast<std::size_t>(slot);
    return {controller_.savedMaxY[k][s], controller_.savedMinY[k][s], controller_.savedMaxX[k][s],
            controller_.savedMinX[k][s]};
}

void ChartControllerWindowStore::set(int kind, int slot, double maxY, double minY, double maxX, double minX) {
    // All checks of kind and slot are left to the controller.
    controller_.set(kind, slot, maxY, minY, maxX, minX);
}

void ChartControllerWindowStore::setCurrentX(int slot, double maxX, double minX) {
    if (!validSlot(slot)) {
        return;
    }
    // Only x changes; the live y window stays as it was.
    const auto s = static_cast<std::size_t>(slot);
    controller_.maxX[s] = maxX;
    controller_.minX[s] = minX;
}

}  // namespace vrlgui
