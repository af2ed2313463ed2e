// The clock the repaint throttle reads: monotonic, so a wall-clock change never stalls or rushes
// repaints, and injected, so tests set the time instead of waiting for it.
#pragma once

#include <chrono>

namespace vrlgui {

class MonotonicClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~MonotonicClock() = default;
    virtual TimePoint now() const = 0;
};

class SteadyMonotonicClock final : public MonotonicClock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
};

}  // namespace vrlgui
