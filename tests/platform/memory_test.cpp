#include "platform/memory.h"

#include <gtest/gtest.h>

#include <vector>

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

// Touching a block of fresh memory makes it resident, so the figure grows by about its size. The
// block is larger than any the allocator serves from memory it already holds, so it is fresh.
TEST(MemoryTest, ResidentMemoryGrowsWithTouchedMemory) {
    const std::optional<uint64_t> before = ResidentMemoryBytes();
    ASSERT_TRUE(before.has_value());
    EXPECT_GT(*before, uint64_t{1} << 16);
    constexpr std::size_t kBlock = std::size_t{40} << 20;
    std::vector<unsigned char> block(kBlock, 1);
    const std::optional<uint64_t> after = ResidentMemoryBytes();
    ASSERT_TRUE(after.has_value());
    EXPECT_GE(*after, *before + kBlock / 2);
    EXPECT_EQ(block[kBlock - 1], 1);
}

}  // namespace
}  // namespace vrl::platform
