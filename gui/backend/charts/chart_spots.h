#pragma once
// The drawable points of a plot: histogram bars as five points per code, long series thinned to
// their largest and smallest point per bucket, everything else as it is.

#include <span>
#include <vector>

#include "gui/backend/charts/chart_view.h"
#include "gui/backend/charts/chart_window_store.h"

namespace vrlgui {

// Series that are drawn whole are not copied: their spots view the plot's own lists, which
// must outlive them.
class ChartSpots {
public:
    ChartSpots() = default;
    ChartSpots(const ChartSpots&) = delete;
    ChartSpots& operator=(const ChartSpots&) = delete;
    ChartSpots(ChartSpots&&) = default;
    ChartSpots& operator=(ChartSpots&&) = default;

    std::size_t seriesCount() const { return series_.size(); }
    std::span<const double> x(std::size_t i) const { return series_[i].x; }
    std::span<const double> y(std::size_t i) const { return series_[i].y; }

    void addWhole(std::span<const double> x, std::span<const double> y);
    void addOwned(std::vector<double> x, std::vector<double> y);
    // The owned lists, emptied but with their storage, for the next build to fill again.
    std::vector<std::vector<double>> releaseStorage();

private:
    struct Series {
        std::vector<double> ownX;
        std::vector<double> ownY;
        std::span<const double> x;
        std::span<const double> y;
    };
    std::vector<Series> series_;
};

struct SpotLayout {
    bool mounted = true;
    double appWindowWidth = 0.0;  // logical pixels of the application window
};

inline constexpr std::size_t shortestThinnedSeries = 200;

// Bucket size from the application window's width alone.
int bucketSize(const SpotLayout& layout);

// Low x bound <= x <= high x bound of the slot's window (the full range where unset).
bool checkInVisualRange(double x, const ChartView& data, const SlotWindow& window);

struct GeneratedSpots {
    ChartSpots spots;
    int lineWidth = 1;
    int bucket = 1;
};

// `lineWidth` carries over from the previous build when the window is not zoomed.
// `storage`: lists of an earlier build to reuse, so a long series costs no new memory per build.
GeneratedSpots generateSpots(const ChartView& data, const SlotWindow& window, const SpotLayout& layout, int lineWidth,
                             std::vector<std::vector<double>> storage = {});

}  // namespace vrlgui
