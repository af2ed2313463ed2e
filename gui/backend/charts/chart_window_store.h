#pragma once
// What the charts need of the keeper of zoom windows: the current window of a plot slot, and the
// store of a changed window (current and saved of its kind) plus the linked x window of a partner.

#include <optional>

namespace vrlgui {

// Bounds of one slot's window; an unset bound means the plot's full range.
struct SlotWindow {
    std::optional<double> maxY;
    std::optional<double> minY;
    std::optional<double> maxX;
    std::optional<double> minX;
};

class ChartWindowStore {
public:
    virtual ~ChartWindowStore() = default;
    virtual SlotWindow currentWindow(int slot) const = 0;
    // What a plot of the kind shows in the slot: the current window while it is that kind's, else
    // the kind's saved one, so plots of one tab (INL and the histogram) keep their own windows.
    virtual SlotWindow windowOf(int kind, int slot) const = 0;
    // Current window of the slot and saved window of the kind and slot.
    virtual void set(int kind, int slot, double maxY, double minY, double maxX, double minX) = 0;
    // Current x window of a slot only; its saved window stays.
    virtual void setCurrentX(int slot, double maxX, double minX) = 0;
};

}  // namespace vrlgui
