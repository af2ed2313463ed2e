#pragma once
// Zoom windows held in memory: five plot kinds with two slots each, and the current window of the
// visible tab. Lets the charts run beside any owner of the windows (tests, benchmarks, previews).

#include <array>

#include "gui/backend/charts/chart_window_store.h"

namespace vrlgui {

class MemoryChartWindowStore : public ChartWindowStore {
public:
    static constexpr int kindCount = 5;
    static constexpr int slotCount = 2;

    SlotWindow currentWindow(int slot) const override;
    SlotWindow windowOf(int kind, int slot) const override;
    void set(int kind, int slot, double maxY, double minY, double maxX, double minX) override;
    void setCurrentX(int slot, double maxX, double minX) override;

    SlotWindow savedWindow(int kind, int slot) const;
    // Current window of both slots = the saved windows of the kind.
    void restoreTabZoom(int kind);
    // Saved windows of the kind and the current window forgotten.
    void resetTabZoom(int kind);

private:
    static bool validSlot(int slot) { return slot >= 0 && slot < slotCount; }
    static bool validKind(int kind) { return kind >= 0 && kind < kindCount; }

    std::array<std::array<SlotWindow, slotCount>, kindCount> saved_{};
    std::array<SlotWindow, slotCount> current_{};
    int currentKind_ = 0;  // whose window the current one is
};

}  // namespace vrlgui
