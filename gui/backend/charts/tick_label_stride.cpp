#include "gui/backend/charts/tick_label_stride.h"

#include <algorithm>
#include <cmath>

namespace vrlgui {

int tickLabelStride(double axisPixels, double span, double interval, double labelPixels) {
    if (!(axisPixels > 0.0) || !(span > 0.0) || !(interval > 0.0) || !std::isfinite(axisPixels) ||
        !std::isfinite(span)) {
        return 1;
    }
    const double pitch = axisPixels * interval / span;
    const double needed = std::max(0.0, labelPixels) + kTickLabelGapPx;
    // Past the number of positions on the axis a larger stride labels no fewer of them.
    const double positions = span / interval;
    int stride = 1;
    while (pitch * stride < needed && stride < positions && stride < (1 << 30)) {
        stride *= 2;
    }
    return stride;
}

}  // namespace vrlgui
