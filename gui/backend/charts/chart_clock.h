#pragma once
// Milliseconds since the epoch, injected so that gesture timing can be tested.

#include <cstdint>
#include <functional>

namespace vrlgui {

using MillisecondClock = std::function<std::int64_t()>;

// The system clock, for the program itself.
MillisecondClock systemMillisecondClock();

}  // namespace vrlgui
