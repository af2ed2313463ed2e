#pragma once
// A window of zero width or height (constant data, an empty histogram) is drawn a little wider;
// the window itself is not changed.

#include <utility>

namespace vrlgui {

inline std::pair<double, double> drawingRange(double lo, double hi) {
    if (lo == hi) {
        return {lo - 0.5, hi + 0.5};
    }
    return lo < hi ? std::pair{lo, hi} : std::pair{hi, lo};
}

}  // namespace vrlgui
