/*
 * Reads the monotonic clock as whole milliseconds or nanoseconds since its origin, and splits the
 * system clock into UTC calendar fields plus the millisecond.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>

namespace vrl::platform {

uint64_t SteadyMilliseconds() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int64_t SteadyNanoseconds() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

UtcTime UtcNow() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    // C++ % keeps the dividend's sign: a time 1.5 s before the epoch gives -500, which the next
    // line lifts to 500 so the field stays 0..999.
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    if (ms < 0) ms += 1000;
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    return UtcTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,       parts.tm_hour,
                   parts.tm_min,         parts.tm_sec,     static_cast<int>(ms)};
}

}  // namespace vrl::platform
