/*
 * Checks RingBuffer through its public calls: block writes that carry loss counts, consuming reads
 * with and without partial reads, non-consuming Get of the newest bytes, and the gap records that
 * travel with the data. Each test builds a fresh ring and writes counting sequences from Bytes, so
 * the content can be checked byte by byte across wraps. Write's third and fourth arguments show up
 * as mcuDroppedFlag and serviceDroppedBytes in the totals and records. GapRecord lists are
 * compared field by field with SameGap.
 */
#include "dal/core/ring/ring_buffer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace qvtr {
namespace {

// Returns count bytes counting up from first, wrapping past 255 as uint8_t does; e.g. Bytes(3,
// 254) gives 254, 255, 0. Expected output is then a single Bytes call even when it spans two
// writes.
std::vector<uint8_t> Bytes(uint32_t count, uint8_t first) {
    std::vector<uint8_t> v(count);
    std::iota(v.begin(), v.end(), first);
    return v;
}

// A record matches only when its position and all three loss fields agree, so a loss reported in
// the wrong field fails the test.
bool SameGap(const GapRecord& a, const GapRecord& b) {
    return a.position == b.position && a.serviceDroppedBytes == b.serviceDroppedBytes &&
           a.mcuDroppedFlag == b.mcuDroppedFlag && a.backendDroppedBytes == b.backendDroppedBytes;
}

TEST(RingBufferTest, UsableSizeIsWholeUnitsOfTheFullCapacity) {
    // With no unit size set, the whole capacity is usable.
    RingBuffer ring(100000000);
    EXPECT_EQ(ring.UsableSize(), 100000000u);
    // Usable size rounds down to whole units: 100000000 / 3 = 33333333 units, 33333333 * 3 =
    // 99999999 bytes.
    ASSERT_TRUE(ring.SetUnitSize(3));
    EXPECT_EQ(ring.UsableSize(), 99999999u);
    EXPECT_EQ(ring.Units(), 33333333u);
    EXPECT_EQ(ring.UnitSize(), 3);
    // A zero unit size is refused and the previous unit size of 3 stays in force.
    EXPECT_FALSE(ring.SetUnitSize(0));
    EXPECT_EQ(ring.UnitSize(), 3);
}

TEST(RingBufferTest, ReadsBackWhatWasWrittenAcrossTheWrap) {
    RingBuffer ring(100);
    auto a = Bytes(70, 0);
    auto b = Bytes(60, 70);
    std::vector<uint8_t> out(100);
    uint32_t fillBefore = 0;
    // Trace: 70 bytes go to indices 0..69. The read of 50 leaves values 50..69. The write of 60
    // fills 70..99 and wraps to 0..29, giving a fill of 20 + 60 = 80.
    ASSERT_EQ(ring.Write(a.data(), 70, 0, 0), 70u);
    // fillBefore reports the fill as it was when the read began, here 70, not the fill left after
    // the read.
    ASSERT_EQ(ring.Read(out.data(), 50, &fillBefore, nullptr, false), 50u);
    EXPECT_EQ(fillBefore, 70u);
    ASSERT_EQ(ring.Write(b.data(), 60, 0, 0), 60u);
    ASSERT_EQ(ring.Read(out.data(), 80, &fillBefore, nullptr, false), 80u);
    EXPECT_EQ(fillBefore, 80u);
    // The 20 bytes left from a are followed by all 60 of b, in write order even though b wrapped
    // at index 100.
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 80), Bytes(80, 50));
    EXPECT_EQ(ring.Fill(), 0u);
}

TEST(RingBufferTest, NonPartialReadOfMoreThanFillReadsNothing) {
    RingBuffer ring(100);
    auto a = Bytes(30, 1);
    ring.Write(a.data(), 30, 0, 0);
    std::vector<uint8_t> out(100, 0xEE);
    // With partial false, the read takes the full count or nothing: 31 > 30 returns 0, leaves out
    // untouched (0xEE stays) and consumes nothing.
    EXPECT_EQ(ring.Read(out.data(), 31, nullptr, nullptr, false), 0u);
    EXPECT_EQ(out[0], 0xEE);
    EXPECT_EQ(ring.Fill(), 30u);
    // With partial true, the read returns what is there (30), and an empty ring then gives 0.
    EXPECT_EQ(ring.Read(out.data(), 31, nullptr, nullptr, true), 30u);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 30), a);
    EXPECT_EQ(ring.Read(out.data(), 1, nullptr, nullptr, true), 0u);
}

TEST(RingBufferTest, OverflowKeepsTheNewestDataAndReportsBackendDrops) {
    RingBuffer ring(100);
    ring.SetReportBackendDrops(true);
    // Eleven blocks of 10 go into a ring of 100. The eleventh, with values 100..109, lands on
    // indices 0..9 and overwrites the first block.
    for (uint32_t i = 0; i < 11; ++i) {
        auto block = Bytes(10, static_cast<uint8_t>(i * 10));
        ASSERT_EQ(ring.Write(block.data(), 10, 0, 0), 10u);
    }
    // The fill stays capped at capacity, and the 10 overwritten bytes are counted as backend drops
    // because reporting was switched on.
    EXPECT_EQ(ring.Fill(), 100u);
    EXPECT_EQ(ring.Valid(), 100u);
    EXPECT_EQ(ring.GetTotals().backendDroppedBytes, 10u);

    std::vector<uint8_t> out(100);
    std::vector<GapRecord> gaps;
    ASSERT_EQ(ring.Read(out.data(), 100, nullptr, &gaps, false), 100u);
    // The read starts at the oldest surviving byte, index 10 (value 10), and ends with the
    // eleventh block's values 100..109 at out[90..99].
    EXPECT_EQ(out, Bytes(100, 10));  // the first block is lost
    // The overflowing block starts at ring index 0, which is the newest data: offset 90.
    ASSERT_EQ(gaps.size(), 1u);
    // Record positions are offsets into the returned buffer, not ring indices.
    EXPECT_TRUE(SameGap(gaps[0], GapRecord{90, 0, 0, 10}));

    // The same overflow without SetReportBackendDrops produces neither a record nor a total.
    RingBuffer quiet(100);
    for (uint32_t i = 0; i < 11; ++i) {
        auto block = Bytes(10, 0);
        quiet.Write(block.data(), 10, 0, 0);
    }
    // gaps still holds the record from the earlier read, so coming back empty shows that Read
    // replaces the list's contents rather than appending to it.
    quiet.Read(out.data(), 100, nullptr, &gaps, false);
    EXPECT_TRUE(gaps.empty());
    EXPECT_EQ(quiet.GetTotals().backendDroppedBytes, 0u);
}

TEST(RingBufferTest, EveryLossIsListedAndSummedAlsoTheFirstAfterAReset) {
    RingBuffer ring(100);
    auto block = Bytes(10, 0);
    ring.Write(block.data(), 10, 1, 7);
    GapTotals totals = ring.GetTotals();
    // The MCU flag stays at 1 over two flagged writes, while the service bytes add up: 7 + 5 = 12.
    EXPECT_EQ(totals.mcuDroppedFlag, 1u);
    EXPECT_EQ(totals.serviceDroppedBytes, 7u);
    ring.Write(block.data(), 10, 1, 5);
    totals = ring.GetTotals();
    EXPECT_EQ(totals.mcuDroppedFlag, 1u);
    EXPECT_EQ(totals.serviceDroppedBytes, 12u);

    std::vector<uint8_t> out(20);
    std::vector<GapRecord> gaps;
    ASSERT_EQ(ring.Read(out.data(), 20, nullptr, &gaps, false), 20u);
    ASSERT_EQ(gaps.size(), 2u);
    // Each lossy write gets its own record, placed at the offset where its data starts: 0 and 10.
    EXPECT_TRUE(SameGap(gaps[0], GapRecord{0, 7, 1, 0}));
    EXPECT_TRUE(SameGap(gaps[1], GapRecord{10, 5, 1, 0}));

    // ResetTotals clears the sums, so the next loss of 3 counts from zero.
    ring.ResetTotals();
    EXPECT_EQ(ring.GetTotals().serviceDroppedBytes, 0u);
    ring.Write(block.data(), 10, 0, 3);
    EXPECT_EQ(ring.GetTotals().serviceDroppedBytes, 3u);
    // After a full Reset, the flag of the very first write is still recorded.
    ring.Reset();
    ring.Write(block.data(), 10, 1, 0);
    EXPECT_EQ(ring.GetTotals().mcuDroppedFlag, 1u);
}

TEST(RingBufferTest, GapRecordsGoWithTheDataTheyDescribe) {
    RingBuffer ring(100);
    auto block = Bytes(40, 0);
    // A loss passed with a write attaches to the ring index where that write's data begins, here
    // index 40.
    ring.Write(block.data(), 40, 0, 0);
    ring.Write(block.data(), 40, 0, 9);  // loss before index 40
    std::vector<uint8_t> out(100);
    std::vector<GapRecord> gaps;
    ring.Read(out.data(), 30, nullptr, &gaps, false);
    EXPECT_TRUE(gaps.empty());
    // This read covers indices 30..79, so the record at index 40 shows up at offset 40 - 30 = 10.
    ring.Read(out.data(), 50, nullptr, &gaps, false);  // from index 30
    ASSERT_EQ(gaps.size(), 1u);
    EXPECT_EQ(gaps[0].position, 10u);
    // Writing over index 40 drops its record, also when that data was read long ago.
    ring.Write(block.data(), 40, 0, 0);  // 80..19
    ring.Write(block.data(), 30, 0, 0);  // 20..49
    // Both writes cover index 40 again, and the new data there carries no loss, so even the full
    // 100-byte Get finds no record.
    ring.Get(out.data(), 100, nullptr, &gaps);
    EXPECT_TRUE(gaps.empty());
}

TEST(RingBufferTest, GetCopiesTheNewestBytesWithoutConsuming) {
    RingBuffer ring(100);
    std::vector<uint8_t> out(100);
    uint32_t validBefore = 99;
    // On an empty ring, Get returns 0 and still sets validBefore to 0.
    EXPECT_EQ(ring.Get(out.data(), 1, &validBefore, nullptr), 0u);
    EXPECT_EQ(validBefore, 0u);
    auto a = Bytes(80, 0);
    auto b = Bytes(40, 80);
    ring.Write(a.data(), 80, 0, 0);
    // 80 + 40 = 120 bytes go into a ring of 100: the second write starts at index 80, wraps to
    // 0..19, and overwrites the oldest 20.
    ring.Write(b.data(), 40, 0, 4);  // wraps; loss before index 80
    std::vector<GapRecord> gaps;
    // Get copies the newest 50 bytes, values 70..119, ending at the write index. The record at
    // index 80 falls at offset 80 - 70 = 10.
    ASSERT_EQ(ring.Get(out.data(), 50, &validBefore, &gaps), 50u);
    EXPECT_EQ(validBefore, 100u);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 50), Bytes(50, 70));
    ASSERT_EQ(gaps.size(), 1u);
    EXPECT_EQ(gaps[0].position, 10u);
    // Get consumes nothing: the fill is still 100.
    EXPECT_EQ(ring.Fill(), 100u);
    // Asking for more than the valid bytes returns 0 and clears gaps.
    EXPECT_EQ(ring.Get(out.data(), 101, nullptr, &gaps), 0u);
    EXPECT_TRUE(gaps.empty());

    // DiscardStaleData empties the fill, so Read gets nothing, but it keeps the valid bytes that
    // Get can still return.
    ring.DiscardStaleData();
    EXPECT_EQ(ring.Fill(), 0u);
    EXPECT_EQ(ring.Read(out.data(), 1, nullptr, nullptr, true), 0u);
    EXPECT_EQ(ring.Get(out.data(), 50, nullptr, nullptr), 50u);

    // Reset clears the valid bytes as well, so Get now returns nothing.
    ring.Reset();
    EXPECT_EQ(ring.Get(out.data(), 1, nullptr, nullptr), 0u);
    EXPECT_EQ(ring.Valid(), 0u);
}

TEST(RingBufferTest, ZeroLengthWriteRecordsALossAndChangesNoData) {
    RingBuffer ring(100);
    auto a = Bytes(30, 0);
    ring.Write(a.data(), 30, 0, 0);
    // A zero-length write may pass a null pointer. It stores no data but records its loss at the
    // current write index, 30.
    EXPECT_EQ(ring.Write(nullptr, 0, 1, 12), 0u);
    EXPECT_EQ(ring.Fill(), 30u);
    EXPECT_EQ(ring.Valid(), 30u);
    auto b = Bytes(10, 30);
    ring.Write(b.data(), 10, 0, 0);
    std::vector<uint8_t> out(40);
    std::vector<GapRecord> gaps;
    ASSERT_EQ(ring.Read(out.data(), 40, nullptr, &gaps, false), 40u);
    EXPECT_EQ(out, Bytes(40, 0));
    ASSERT_EQ(gaps.size(), 1u);
    // The mark attached to index 30 is carried by the next data written there, b, and the record
    // sits at offset 30 of the 40-byte read.
    EXPECT_TRUE(SameGap(gaps[0], GapRecord{30, 12, 1, 0}));

    // With a full ring the write index is also the read index: the mark belongs to the data
    // still to come, not to the oldest data.
    auto full = Bytes(100, 0);
    // After the 40-byte read, both indices stand at 40. The 100-byte write fills the ring exactly,
    // so the write index again equals the read index at 40.
    ring.Write(full.data(), 100, 0, 0);
    ring.Write(nullptr, 0, 0, 8);
    std::vector<uint8_t> all(100);
    ASSERT_EQ(ring.Read(all.data(), 100, nullptr, &gaps, false), 100u);
    EXPECT_TRUE(gaps.empty());
    // Only this write, placed at index 40, picks up the loss of 8, which appears at offset 0 of
    // the read.
    ring.Write(b.data(), 10, 0, 0);
    ASSERT_EQ(ring.Read(all.data(), 10, nullptr, &gaps, false), 10u);
    ASSERT_EQ(gaps.size(), 1u);
    EXPECT_EQ(gaps[0].position, 0u);
    EXPECT_EQ(gaps[0].serviceDroppedBytes, 8u);
}

TEST(RingBufferTest, RefusesBlocksLargerThanTheUsableSize) {
    RingBuffer ring(100);
    ASSERT_TRUE(ring.SetUnitSize(3));  // 99 usable bytes
    auto a = Bytes(100, 0);
    // 100 > 99 usable bytes: the write is refused whole. Its loss arguments (1, 1) leave no trace
    // either, since the later read finds no records.
    EXPECT_EQ(ring.Write(a.data(), 100, 1, 1), 0u);
    EXPECT_EQ(ring.Fill(), 0u);
    EXPECT_EQ(ring.Valid(), 0u);
    std::vector<GapRecord> gaps;
    std::vector<uint8_t> out(99);
    // A block of exactly the usable size is accepted.
    EXPECT_EQ(ring.Write(a.data(), 99, 0, 0), 99u);
    ring.Read(out.data(), 99, nullptr, &gaps, false);
    EXPECT_TRUE(gaps.empty());
    EXPECT_EQ(out, Bytes(99, 0));
}

}  // namespace
}  // namespace qvtr
