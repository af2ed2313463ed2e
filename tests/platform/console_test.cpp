/*
 * Checks that with standard input redirected from /dev/null no terminal is detected and
 * WaitForKeyPress returns -1 at once.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace vrl::platform {
namespace {

TEST(ConsoleTest, KeyWaitReturnsAtOnceWithoutATerminal) {
    ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
    EXPECT_FALSE(IsStandardInputTerminal());
    EXPECT_EQ(WaitForKeyPress(), -1);
}

}  // namespace
}  // namespace vrl::platform
