// The zoom windows of the charts: one saved window per chart kind and plot slot, so that switching
// tabs brings back each tab's zoom, and the current window of the visible tab.
#pragma once

#include <array>
#include <optional>

#include "gui/backend/analysis/analysis_kind.h"

namespace vrlgui {

// The charts' kinds, the index of their saved windows.
enum ChartKind : int {
    chartKindCodes = 0,
    chartKindFft = 1,
    chartKindLinearity = 2,  // INL and DNL
    chartKindBits = 3,
    chartKindHistogram = 4,  // the linearity tab's histogram in generic-SPI mode
};

// The chart kind whose zoom windows belong to an analysis.
int chartKindOf(Analysis analysis);

class ChartController {
public:
    static constexpr int kKinds = 5;
    static constexpr int kSlots = 2;  // slot 1 is the DNL plot's, slot 0 every other plot's

    using Bound = std::optional<double>;  // none: not zoomed
    using SlotBounds = std::array<Bound, kSlots>;

    std::array<SlotBounds, kKinds> savedMaxY{};
    std::array<SlotBounds, kKinds> savedMinY{};
    std::array<SlotBounds, kKinds> savedMaxX{};
    std::array<SlotBounds, kKinds> savedMinX{};
    SlotBounds maxY{};
    SlotBounds minY{};
    SlotBounds maxX{};
    SlotBounds minX{};
    // The kind whose window the current one is: the last one set or restored.
    int currentKind = chartKindCodes;

    // Stores the window as the slot's current one and as the saved one of the kind and slot;
    // false, changing nothing, for a kind or slot out of range.
    bool set(int kind, int slot, Bound maxYValue, Bound minYValue, Bound maxXValue, Bound minXValue);
    // Current window (both slots) = the kind's saved one; false for a kind out of range.
    bool restoreTabZoom(int kind);
    // The kind's saved windows and the current window become none; false for a kind out of range.
    // The linearity tab's reset, of its INL or its histogram plot, takes the other's windows along.
    bool resetTabZoom(int kind);

private:
    static bool validKind(int kind) { return kind >= 0 && kind < kKinds; }
};

}  // namespace vrlgui
