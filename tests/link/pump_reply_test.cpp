/*
 * Feeds hand-made replies straight into the rig's device comm and active bridge, with no board
 * behind them, and checks what lands in the ring. Only whole 2-byte samples are stored, and a
 * trailing odd byte waits for the next data reply. Drop counts become gap records measured from
 * the last data reply, and failed or non-p replies store nothing.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "dal/core/ring/ring_buffer.h"
#include "dal/core/status/api_error_code.h"
#include "dal/link/abstract_bridge.h"
#include "tests/link/bridge_rig.h"

namespace qvtr::test {
namespace {

// Returns count bytes that count up from first and wrap after 255, so each byte's place in a
// stream can be seen.
std::vector<uint8_t> Bytes(size_t count, uint8_t first) {
    std::vector<uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// Continuous data replies handed to the bridge as the pump hands them (no board needed).
class ContinuousReplies : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(rig.Active().StartContinuousAcquisition(0), API_OK); }

    void Deliver(const FakeReply& reply) {
        rig.Comm().OnReply(reply.status);
        if (reply.status.tx.letter == 'p') {
            rig.Active().StoreReceivedSamples(reply.status);
        }
    }

    std::vector<uint8_t> ReadAll(std::vector<GapRecord>* gaps = nullptr) {
        std::vector<uint8_t> out(rig.Comm().Ring().Fill());
        uint32_t fill = 0;
        rig.Comm().Ring().Read(out.data(), static_cast<uint32_t>(out.size()), &fill, gaps, true);
        return out;
    }

    BridgeRig rig;  // the default part: 2 bytes per sample
};

TEST_F(ContinuousReplies, StoresWholeSamplesAndCarriesASplitSampleIntoTheNextReply) {
    const std::vector<uint8_t> first = Bytes(1001, 0);
    const std::vector<uint8_t> second = Bytes(3, static_cast<uint8_t>(1001 % 256));
    Deliver(FakeReply(first));
    EXPECT_EQ(rig.Comm().Ring().Fill(), 1000u) << "500 whole samples";
    // The held byte 1000 and the 3 new bytes make two more samples, so all 1004 bytes end up
    // stored in order.
    Deliver(FakeReply(second));

    std::vector<uint8_t> expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(ReadAll(), expected);
}

TEST_F(ContinuousReplies, AReplyShorterThanASampleIsKeptForTheNext) {
    Deliver(FakeReply({0x11}));
    EXPECT_EQ(rig.Comm().Ring().Fill(), 0u);
    Deliver(FakeReply({0x22, 0x33, 0x44}));
    EXPECT_EQ(ReadAll(), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}));
}

TEST_F(ContinuousReplies, LossesCountFromTheLastDataReplyEvenAcrossMetadataReplies) {
    Deliver(FakeReply(Bytes(10, 0), 100));  // the stream's first reply sets the base
    // A keep-alive's metadata reports what the service dropped since the last data reply.
    Deliver(FakeReply({}, 140, 1, 'm'));
    Deliver(FakeReply(Bytes(10, 10), 140));
    Deliver(FakeReply(Bytes(10, 20), 140));

    std::vector<GapRecord> gaps;
    ReadAll(&gaps);
    ASSERT_EQ(gaps.size(), 2u);
    EXPECT_EQ(gaps[0].position, 0u) << "what the service dropped before the stream began";
    EXPECT_EQ(gaps[0].serviceDroppedBytes, 100u);
    // The counts go 100, then 140 from the m reply. The second gap is therefore 40 bytes at byte
    // 10, where the second data reply begins, with the m reply's MCU flag. The third reply repeats
    // 140 and adds no gap.
    EXPECT_EQ(gaps[1].position, 10u);
    EXPECT_EQ(gaps[1].serviceDroppedBytes, 40u);
    EXPECT_EQ(gaps[1].mcuDroppedFlag, 1u);
}

TEST_F(ContinuousReplies, ASplitSampleBeforeALossIsDropped) {
    Deliver(FakeReply(Bytes(11, 0)));
    // Byte 10 of the first reply is half a sample. The 6-byte loss discards it, so the stored data
    // is bytes 0 to 9 followed by the second reply, with the gap at 10.
    Deliver(FakeReply(Bytes(10, 100), 6));

    std::vector<GapRecord> gaps;
    std::vector<uint8_t> expected = Bytes(10, 0);
    const std::vector<uint8_t> after = Bytes(10, 100);
    expected.insert(expected.end(), after.begin(), after.end());
    EXPECT_EQ(ReadAll(&gaps), expected);
    ASSERT_EQ(gaps.size(), 1u);
    EXPECT_EQ(gaps[0].position, 10u);
    EXPECT_EQ(gaps[0].serviceDroppedBytes, 6u);
}

TEST_F(ContinuousReplies, FailedOrForeignRepliesStoreNothing) {
    FakeReply failed(Bytes(10, 0));
    // A negative result marks the reply as failed. The m reply is then handed to
    // StoreReceivedSamples directly, which skips Deliver's letter check.
    failed.status.result = -110;
    Deliver(failed);
    FakeReply metadataOnly(Bytes(10, 0), 0, 0, 'm');
    rig.Active().StoreReceivedSamples(metadataOnly.status);
    EXPECT_EQ(rig.Comm().Ring().Fill(), 0u);
}

}  // namespace
}  // namespace qvtr::test
