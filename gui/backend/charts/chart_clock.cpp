/*
 * Gives the real clock as a callable; each call reads system time, truncated to whole
 * milliseconds.
 */
#include "gui/backend/charts/chart_clock.h"

#include <chrono>

namespace vrlgui {

MillisecondClock systemMillisecondClock() {
    return [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
}

}  // namespace vrlgui
