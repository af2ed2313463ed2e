/*
 * Builds the draw-time copy of a series and clears out first, so it can be reused between frames.
 * A short series, a zero column count or an unusable window keeps every finite point. A longer one
 * is cut to the visible index range by binary search. Each pixel column then adds the indices of
 * its lowest and highest finite y, in index order. The nearest finite point before and after the
 * window frames the result.
 */
#include "gui/backend/charts/pixel_column_reduction.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vrlgui {

namespace {

bool finitePoint(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

}  // namespace

void reduceToPixelColumns(std::span<const double> x, std::span<const double> y, double minX, double maxX, int columns,
                          ReducedSeries& out) {
    out.x.clear();
    out.y.clear();
    const std::size_t n = std::min(x.size(), y.size());
    const auto keep = [&](std::size_t i) {
        out.x.push_back(x[i]);
        out.y.push_back(y[i]);
    };
    const double span = maxX - minX;
    // Up to four points per column are drawn whole, e.g. 800 points on 200 columns. A span that is
    // zero, negative, NaN or infinite cannot be split into columns.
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
    const auto first =
        std::partition_point(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n), [&](double v) { return v < minX; });
    const auto last =
        std::partition_point(first, x.begin() + static_cast<std::ptrdiff_t>(n), [&](double v) { return v <= maxX; });
    std::size_t begin = static_cast<std::size_t>(first - x.begin());
    const std::size_t end = static_cast<std::size_t>(last - x.begin());
    out.x.reserve(2 * std::size_t(columns) + 4);
    out.y.reserve(2 * std::size_t(columns) + 4);

    // Walks back from the first visible index to the nearest finite point, so a line entering from
    // the left edge is still drawn.
    for (std::size_t i = begin; i-- > 0;) {
        if (finitePoint(x[i], y[i])) {
            keep(i);
            break;
        }
    }
    // Example: minX 0, maxX 10 and 200 columns give 20 columns per unit, so x 0.26 falls in column
    // 5.
    const double perColumn = columns / span;
    const auto columnOf = [&](double v) { return static_cast<long>((v - minX) * perColumn); };
    std::size_t i = begin;
    while (i < end) {
        // The column's points end where x moves on to the next column; x is in order.
        const long column = columnOf(x[i]);
        // stop is the first index of a later column; the search relies on columnOf growing with x.
        const std::size_t stop =
            static_cast<std::size_t>(std::partition_point(x.begin() + static_cast<std::ptrdiff_t>(i),
                                                          x.begin() + static_cast<std::ptrdiff_t>(end),
                                                          [&](double v) { return columnOf(v) <= column; }) -
                                     x.begin());
        std::size_t minAt = stop;
        std::size_t maxAt = stop;
        double low = std::numeric_limits<double>::infinity();
        double high = -std::numeric_limits<double>::infinity();
        for (std::size_t k = i; k < stop; ++k) {
            const double v = y[k];
            // The negated test also rejects NaN, whose comparisons are all false.
            if (!(std::abs(v) <= std::numeric_limits<double>::max())) {
                continue;  // not finite
            }
            if (v < low) {
                low = v;
                minAt = k;
            }
            if (v > high) {
                high = v;
                maxAt = k;
            }
        }
        // minAt is still stop only when the column had no finite y, and then the column adds
        // nothing.
        if (minAt != stop) {
            // Emitting the two indices in index order keeps the line's path in x order; a single
            // point that is both lowest and highest is kept once.
            const std::size_t a = std::min(minAt, maxAt);
            const std::size_t b = std::max(minAt, maxAt);
            if (std::isfinite(x[a])) {
                keep(a);
            }
            if (b != a && std::isfinite(x[b])) {
                keep(b);
            }
        }
        // Advances by at least one index on each pass.
        i = std::max(stop, i + 1);
    }
    // Keeps the first finite point past the window, so a line leaving by the right edge is still
    // drawn.
    for (std::size_t i = end; i < n; ++i) {
        if (finitePoint(x[i], y[i])) {
            keep(i);
            break;
        }
    }
}

}  // namespace vrlgui
