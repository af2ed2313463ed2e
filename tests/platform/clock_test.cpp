#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

namespace vrl::platform {
namespace {

TEST(ClockTest, UtcNowMatchesTheSystemCalendar) {
    // The fine system clock, as UtcNow reads it: std::time may take a coarse clock that lags it by a tick.
    const auto secondsNow = [] { return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()); };
    std::time_t before = secondsNow();
    UtcTime now = UtcNow();
    std::time_t after = secondsNow();
    std::tm parts{};
    parts.tm_year = now.year - 1900;
    parts.tm_mon = now.month - 1;
    parts.tm_mday = now.day;
    parts.tm_hour = now.hour;
    parts.tm_min = now.minute;
    parts.tm_sec = now.second;
    std::time_t seconds = timegm(&parts);
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);
    EXPECT_GE(now.millisecond, 0);
    EXPECT_LT(now.millisecond, 1000);
}

TEST(ClockTest, SteadyClockNeverGoesBack) {
    uint64_t a = SteadyMilliseconds();
    int64_t n = SteadyNanoseconds();
    uint64_t b = SteadyMilliseconds();
    EXPECT_LE(a, b);
    EXPECT_LE(static_cast<uint64_t>(n / 1000000), b);
}

}  // namespace
}  // namespace vrl::platform
