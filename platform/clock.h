// Steady and UTC clocks.
#pragma once

#include <cstdint>

namespace vrl::platform {

// Milliseconds and nanoseconds of a monotonic clock with an arbitrary origin.
uint64_t SteadyMilliseconds();
int64_t SteadyNanoseconds();

struct UtcTime {
    int year;    // e.g. 2024
    int month;   // 1..12
    int day;     // 1..31
    int hour;    // 0..23
    int minute;  // 0..59
    int second;  // 0..60
    int millisecond;
};

UtcTime UtcNow();

}  // namespace vrl::platform
