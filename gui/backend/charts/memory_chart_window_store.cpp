/*
 * Keeps one current window per slot beside saved windows per kind and slot. set writes both and
 * makes the kind current, setCurrentX touches only the current window, and restoreTabZoom copies a
 * kind's saved pair into the current pair. A kind or slot out of range leaves everything
 * unchanged, or reads as an unset window.
 */
#include "gui/backend/charts/memory_chart_window_store.h"

#include "gui/backend/charts/chart_view.h"

namespace vrlgui {

SlotWindow MemoryChartWindowStore::currentWindow(int slot) const {
    return validSlot(slot) ? current_[slot] : SlotWindow{};
}

SlotWindow MemoryChartWindowStore::windowOf(int kind, int slot) const {
    // A kind that is not current reads its saved pair, so an x window written by setCurrentX shows
    // only for the kind that is current.
    return kind == currentKind_ ? currentWindow(slot) : savedWindow(kind, slot);
}

void MemoryChartWindowStore::set(int kind, int slot, double maxY, double minY, double maxX, double minX) {
    if (!validKind(kind) || !validSlot(slot)) {
        return;
    }
    const SlotWindow window{maxY, minY, maxX, minX};
    current_[slot] = window;
    saved_[kind][slot] = window;
    currentKind_ = kind;
}

void MemoryChartWindowStore::setCurrentX(int slot, double maxX, double minX) {
    if (!validSlot(slot)) {
        return;
    }
    current_[slot].maxX = maxX;
    current_[slot].minX = minX;
}

SlotWindow MemoryChartWindowStore::savedWindow(int kind, int slot) const {
    return validKind(kind) && validSlot(slot) ? saved_[kind][slot] : SlotWindow{};
}

void MemoryChartWindowStore::restoreTabZoom(int kind) {
    if (validKind(kind)) {
        current_ = saved_[kind];
        currentKind_ = kind;
    }
}

void MemoryChartWindowStore::resetTabZoom(int kind) {
    if (validKind(kind)) {
        // The linearity tab's reset, of its INL or its histogram plot, is the reset of both.
        if (kind == linearityZoomKind) saved_[histogramZoomKind] = {};
        if (kind == histogramZoomKind) saved_[linearityZoomKind] = {};
        saved_[kind] = {};
        // Clearing the current pair as well leaves both slots at their full range, whichever kind
        // was current.
        current_ = {};
    }
}

}  // namespace vrlgui
