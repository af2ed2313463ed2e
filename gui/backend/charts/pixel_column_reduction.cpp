#include "gui/backend/charts/pixel_column_reduction.h"

#include <algorithm>
#include <cmath>

namespace vrlgui {

namespace {

bool finitePoint(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

}  // namespace

void reduceToPixelColumns(std::span<const double> x, std::span<const double> y, double minX,
                          double maxX, int columns, ReducedSeries& out) {
    out.x.clear();
    out.y.clear();
    const std::size_t n = std::min(x.size(), y.size());
    const auto keep = [&](std::size_t i) {
        out.x.push_back(x[i]);
        out.y.push_back(y[i]);
    };
    const double span = maxX - minX;
    if (columns < 1 || !(span > 0.0) || !std::isfinite(span) || n <= 4 * std::size_t(columns)) {
        out.x.reserve(n);
        out.y.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            if (finitePoint(x[i], y[i])) {
                keep(i);
            }
        }
        return;
    }

    // The visible part, found by halving: x is in increasing order.
    const auto first = std::partition_point(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n),
                                            [&](double v) { return v < minX; });
    const auto last = std::partition_point(first, x.begin() + static_cast<std::ptrdiff_t>(n),
                                           [&](double v) { return v <= maxX; });
    std::size_t begin = static_cast<std::size_t>(first - x.begin());
    const std::size_t end = static_cast<std::size_t>(last - x.begin());
    out.x.reserve(2 * std::size_t(columns) + 4);
    out.y.reserve(2 * std::size_t(columns) + 4);

    for (std::size_t i = begin; i-- > 0;) {
        if (finitePoint(x[i], y[i])) {
            keep(i);
            break;
        }
    }
    const double perColumn = columns / span;
    long column = -1;
    std::size_t minAt = 0;
    std::size_t maxAt = 0;
    const auto flush = [&] {
        if (column < 0) {
            return;
        }
        if (minAt == maxAt) {
            keep(minAt);
        } else {
            keep(std::min(minAt, maxAt));
            keep(std::max(minAt, maxAt));
        }
    };
    for (std::size_t i = begin; i < end; ++i) {
        const double yi = y[i];
        if (!finitePoint(x[i], yi)) {
            continue;
        }
        const long c = static_cast<long>((x[i] - minX) * perColumn);
        if (c != column) {
            flush();
            column = c;
            minAt = maxAt = i;
        } else if (yi < y[minAt]) {
            minAt = i;
        } else if (yi > y[maxAt]) {
            maxAt = i;
        }
    }
    flush();
    for (std::size_t i = end; i < n; ++i) {
        if (finitePoint(x[i], y[i])) {
            keep(i);
            break;
        }
    }
}

}  // namespace vrlgui
