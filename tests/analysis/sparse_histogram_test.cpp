// The occupied-bins histogram behind the INL/DNL engine.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "dal/analysis/sparse_histogram.h"

namespace qvtr {
namespace {

TEST(SparseHistogram, CountsOccupiedBinsInOrderAndClampsTheEnds) {
    SparseHistogram h;
    h.Reset(uint64_t{1} << 24);
    // Codes spread over all three 12-bit digits, repeated, unordered, and beyond both ends.
    const std::vector<int32_t> codes = {0x123456, 7, 0xFFFFFF, 0x123456, -5, 0x1000000, 7, 0x000FFF, 0x001000, 7};
    h.Build(codes);
    EXPECT_EQ(h.Bins(), uint64_t{1} << 24);
    EXPECT_EQ(h.Total(), codes.size());
    const std::vector<uint32_t> bins = {0, 7, 0x000FFF, 0x001000, 0x123456, 0xFFFFFF};
    const std::vector<uint32_t> counts = {1, 3, 1, 1, 2, 2};
    ASSERT_EQ(h.Occupied(), bins.size());
    for (size_t i = 0; i < bins.size(); ++i) {
        EXPECT_EQ(h.BinAt(i), bins[i]) << i;
        EXPECT_EQ(h.CountAt(i), counts[i]) << i;
    }
    EXPECT_EQ(h.FirstAtOrAbove(0), 0u);
    EXPECT_EQ(h.FirstAtOrAbove(8), 2u);
    EXPECT_EQ(h.FirstAtOrAbove(0x123456), 4u);
    EXPECT_EQ(h.FirstAtOrAbove(0x1000000), h.Occupied());

    // A rebuild replaces the counts; a reset empties them.
    h.Build({3, 3});
    ASSERT_EQ(h.Occupied(), 1u);
    EXPECT_EQ(h.CountAt(0), 2u);
    h.Reset(16);
    EXPECT_EQ(h.Occupied(), 0u);
    EXPECT_EQ(h.Total(), 0u);
}

TEST(SparseHistogram, NoBinsCountsNothing) {
    SparseHistogram h;
    h.Reset(0);
    h.Build({1, 2, 3});
    EXPECT_EQ(h.Total(), 0u);
    EXPECT_EQ(h.Occupied(), 0u);
}

}  // namespace
}  // namespace qvtr
