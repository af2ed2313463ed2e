/*
 * Turns a ChartView into drawable points for one build. Histograms become bar outlines, long
 * series that are dense on screen are thinned per bucket to their extremes, and the rest are
 * viewed in place. The bucket size comes from the window width and shrinks by the zoom factor.
 * Thinned and bar lists are owned by ChartSpots and can be handed back through releaseStorage for
 * the next build.
 */
#include "gui/backend/charts/chart_spots.h"

#include <cmath>
#include <utility>

namespace vrlgui {

void ChartSpots::addWhole(std::span<const double> x, std::span<const double> y) {
    // x and y are cut to the shorter length, so each point has both coordinates.
    const std::size_t n = std::min(x.size(), y.size());
    series_.push_back({{}, {}, x.first(n), y.first(n)});
}

void ChartSpots::addOwned(std::vector<double> x, std::vector<double> y) {
    Series s{std::move(x), std::move(y), {}, {}};
    const std::size_t n = std::min(s.ownX.size(), s.ownY.size());
    // The spans point into the moved-in vectors; moving a vector keeps its buffer, so they stay
    // valid when the Series is moved into series_ or series_ grows.
    s.x = std::span<const double>(s.ownX).first(n);
    s.y = std::span<const double>(s.ownY).first(n);
    series_.push_back(std::move(s));
}

std::vector<std::vector<double>> ChartSpots::releaseStorage() {
    std::vector<std::vector<double>> storage;
    for (Series& s : series_) {
        for (std::vector<double>* list : {&s.ownX, &s.ownY}) {
            // Lists that never allocated are left out; the returned ones keep their capacity.
            if (list->capacity() > 0) {
                list->clear();
                storage.push_back(std::move(*list));
            }
        }
    }
    // After this no spans remain, the whole-series ones included.
    series_.clear();
    return storage;
}

int bucketSize(const SpotLayout& layout) {
    if (!layout.mounted) {
        return 1;
    }
    double width = layout.appWindowWidth;
    if (!std::isfinite(width)) {
        width = 2048.0;
    }
    // A window under one pixel wide is taken as one pixel: the widest bucket, nothing divided by 0.
    width = std::max(1.0, std::trunc(width));
    // Width 1024 gives 2048 / 1024 - 1 = 1, width 512 gives 3, and width 2048 gives 0.
    return static_cast<int>(std::trunc(2048.0 / width)) - 1;
}

bool checkInVisualRange(double x, const ChartView& data, const SlotWindow& window) {
    if (std::isnan(x)) {
        return false;
    }
    const double lo = window.minX.value_or(data.minX);
    const double hi = window.maxX.value_or(data.maxX);
    return lo <= x && x <= hi;
}

namespace {

std::vector<double> takeList(std::vector<std::vector<double>>& storage) {
    if (storage.empty()) {
        return {};
    }
    // Takes the last stored list and empties it, keeping its capacity.
    std::vector<double> list = std::move(storage.back());
    storage.pop_back();
    list.clear();
    return list;
}

void addBars(ChartSpots& spots, std::span<const double> xs, std::span<const double> ys,
             std::vector<std::vector<double>>& storage) {
    std::vector<double> x = takeList(storage);
    std::vector<double> y = takeList(storage);
    const std::size_t n = std::min(xs.size(), ys.size());
    x.reserve(n * 5);
    y.reserve(n * 5);
    for (std::size_t i = 0; i < n; ++i) {
        const double cx = xs[i];
        const double cy = ys[i];
        if (!std::isfinite(cx) || !std::isfinite(cy)) {
            continue;
        }
        // Each bar is one code wide around its centre: base left, top left, centre top, top right,
        // base right.
        x.insert(x.end(), {cx - 0.5, cx - 0.5, cx, cx + 0.5, cx + 0.5});
        y.insert(y.end(), {0.0, cy, cy, cy, 0.0});
    }
    spots.addOwned(std::move(x), std::move(y));
}

// Largest and smallest point of each bucket of `a` points. A bucket's first finite point starts
// both searches; a bucket without one emits nothing.
void addThinned(ChartSpots& spots, std::span<const double> xs, std::span<const double> ys, std::size_t a,
                const ChartView& data, const SlotWindow& window, std::vector<std::vector<double>>& storage) {
    const std::size_t n = std::min(xs.size(), ys.size());
    std::vector<double> x = takeList(storage);
    std::vector<double> y = takeList(storage);
    x.reserve(2 * (n / a + 1));
    y.reserve(2 * (n / a + 1));
    const auto keepIfVisible = [&](std::size_t i) {
        if (checkInVisualRange(xs[i], data, window)) {
            x.push_back(xs[i]);
            y.push_back(ys[i]);
        }
    };
    for (std::size_t start = 0; start < n; start += a) {
        const std::size_t end = std::min(n, start + a);
        std::size_t first = start;
        while (first < end && !(std::isfinite(xs[first]) && std::isfinite(ys[first]))) {
            ++first;
        }
        if (first == end) {
            continue;
        }
        std::size_t maxAt = first;
        std::size_t minAt = first;
        for (std::size_t i = first + 1; i < end; ++i) {
            if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) {
                continue;
            }
            if (ys[i] > ys[maxAt]) {
                maxAt = i;
            }
            if (ys[i] < ys[minAt]) {
                minAt = i;
            }
        }
        // The pair is emitted in x order so the line runs left to right; each point is checked
        // against the window on its own.
        if (xs[minAt] <= xs[maxAt]) {
            keepIfVisible(minAt);
            keepIfVisible(maxAt);
        } else {
            keepIfVisible(maxAt);
            keepIfVisible(minAt);
        }
    }
    spots.addOwned(std::move(x), std::move(y));
}

}  // namespace

GeneratedSpots generateSpots(const ChartView& data, const SlotWindow& window, const SpotLayout& layout, int lineWidth,
                             std::vector<std::vector<double>> storage) {
    GeneratedSpots out;
    out.lineWidth = lineWidth;
    const std::size_t count = data.seriesCount();
    if (data.histogramBars) {
        for (std::size_t i = 0; i < count; ++i) {
            addBars(out.spots, data.xValues[i], data.yValues[i], storage);
        }
        return out;
    }
    int a = bucketSize(layout);
    // g is the zoom factor, the full x span over the window's x span, rounded. A full range of 0
    // to 1000 shown as 0 to 250 gives g 4, line width 1 and a bucket of a / 4.
    if (window.minX && window.maxX && *window.maxX - *window.minX != 0.0) {
        const double g = std::round((data.maxX - data.minX) / (*window.maxX - *window.minX));
        out.lineWidth = g <= 6.0 ? 1 : 2;
        // When g is below 1 or not a number, the window is wider than the data, and there is no
        // thinning.
        if (!(g >= 1.0)) {
            a = 1;
        } else {
            a = std::max(1, static_cast<int>(std::trunc(a / g)));
        }
    }
    out.bucket = a;
    for (std::size_t i = 0; i < count; ++i) {
        const std::span<const double> xs = data.xValues[i];
        const std::span<const double> ys = data.yValues[i];
        // Thinning needs a bucket of 3 or more and at least shortestThinnedSeries points.
        if (a <= 2 || std::min(xs.size(), ys.size()) < shortestThinnedSeries) {
            out.spots.addWhole(xs, ys);
        } else {
            addThinned(out.spots, xs, ys, static_cast<std::size_t>(a), data, window, storage);
        }
    }
    return out;
}

}  // namespace vrlgui
