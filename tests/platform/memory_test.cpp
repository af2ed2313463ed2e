#include "platform/memory.h"

#include <gtest/gtest.h>

namespace vrl::platform {
namespace {

// The machine running the tests tells how much it can give; it is some memory, and not more than
// any machine of today has.
TEST(MemoryTest, AvailableMemoryIsKnownAndPlausible) {
    std::optional<uint64_t> bytes = AvailableMemoryBytes();
    ASSERT_TRUE(bytes.has_value());
    EXPECT_GT(*bytes, uint64_t{1} << 20);
    EXPECT_LT(*bytes, uint64_t{1} << 50);
}

}  // namespace
}  // namespace vrl::platform
