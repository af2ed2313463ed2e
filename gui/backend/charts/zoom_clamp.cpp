/*
 * Clamps each bound into the full range, then orders the pair; for example, a 5 and b -3 on a
 * range of 0..4 give 0..4.
 */
#include "gui/backend/charts/zoom_clamp.h"

#include <algorithm>

namespace vrlgui {

AxisSpan clampZoomPair(double a, double b, double fullMin, double fullMax) {
    if (a < fullMin) {
        a = fullMin;
    }
    if (b < fullMin) {
        b = fullMin;
    }
    if (b > fullMax) {
        b = fullMax;
    }
    if (a > fullMax) {
        a = fullMax;
    }
    return {std::min(a, b), std::max(a, b)};
}

}  // namespace vrlgui
