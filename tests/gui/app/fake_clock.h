// A monotonic clock that moves only when the test says so.
#pragma once

#include <chrono>

#include "gui/backend/app/monotonic_clock.h"

namespace vrlgui::test {

class FakeClock final : public vrlgui::MonotonicClock {
public:
    TimePoint now() const override { return now_; }
    void advance(int ms) { now_ += std::chrono::milliseconds(ms); }

private:
    TimePoint now_{std::chrono::seconds(1000)};
};

}  // namespace vrlgui::test
