// Acquisitions against a simulated SAR board, compared sample by sample with what the simulator's
// converter model produced: single shots into the caller's buffer and continuous data into the
// ring, with losses that the simulator injects.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "dal/core/ring/ring_buffer.h"
#include "dal/core/status/api_error_code.h"
#include "dal/link/abstract_bridge.h"
#include "dal/link/bridge_manager.h"
#include "dal/link/request_type.h"
#include "tests/link/bridge_rig.h"
#include "tests/link/bridge_sim.h"

namespace qvtr::test {
namespace {

// Turns a RequestType into the int32_t type code that the request calls take.
constexpr int32_t T(RequestType type) { return static_cast<int32_t>(type); }
constexpr uint32_t kBytesPerSample = 2;  // the default part

// The simulator and the rig are fields, so each test starts with a fresh simulated board. SetUp
// connects to it and reads its metadata once before the test body runs.
class AcquisitionOnSim : public ::testing::Test {
protected:
    explicit AcquisitionOnSim(bool fast = false) : sim({}, fast) {}

    void SetUp() override {
        ASSERT_TRUE(sim.Started()) << sim.Error();
        ASSERT_EQ(rig.ConnectBoard(sim.ControlPort()), API_OK);
        ASSERT_EQ(rig.Active().GetMetadata(), API_OK);
    }

    // A rate change is always followed by a metadata read, and either call failing stops the test.
    void UseRate(uint32_t rateCode) {
        ASSERT_EQ(rig.Active().SetSampleRate(rateCode), API_OK);
        ASSERT_EQ(rig.Active().GetMetadata(), API_OK);
    }

    SimBoards sim;
    BridgeRig rig;
};

TEST_F(AcquisitionOnSim, ASingleShotHoldsExactlyTheSamplesTheBoardProduced) {
    const uint32_t count = 5000;
    const uint64_t first = sim.State().nextSample;
    // Prefilling with 0xEE makes any byte the acquisition did not write show up in the comparison.
    std::vector<uint8_t> buffer(count * kBytesPerSample, 0xEE);
    // gaps starts with one stale record, so the test can show that the call clears the vector
    // before filling it.
    std::vector<GapRecord> gaps{GapRecord{}};
    ASSERT_EQ(rig.Comm().AcquireSamples(buffer.data(), count, &gaps), API_OK);
    EXPECT_TRUE(gaps.empty()) << "records of an earlier attempt do not describe this buffer";
    EXPECT_EQ(rig.Comm().ReceivedSamples(), count);
    EXPECT_EQ(buffer, sim.ExpectedBytes(first, count));
    EXPECT_EQ(sim.State().nextSample, first + count + 2) << "one reply, sized for the request and two spare";
}

TEST_F(AcquisitionOnSim, ALossAfterTheFirstDataEndsTheSingleShotWithItsRecord) {
    UseRate(1);  // 50 ksps: the board needs half a second for these, so many polls bring them
    const uint32_t count = 25000;
    std::vector<uint8_t> buffer(count * kBytesPerSample);
    std::vector<GapRecord> gaps;
    std::atomic<bool> armed{false};
    // The injector waits until the first samples have been received before asking for a 64-byte
    // drop. The loss therefore lands after the first data and never at position 0.
    std::thread injector([&] {
        while (rig.Comm().ReceivedSamples() == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        armed.store(sim.Command("fault board 1 drop 64"));
    });
    const int32_t code = rig.Comm().AcquireSamples(buffer.data(), count, &gaps);
    injector.join();
    ASSERT_TRUE(armed.load());
    EXPECT_EQ(code, API_ERR_DATA_LOSS);
    ASSERT_EQ(gaps.size(), 1u);
    EXPECT_GT(gaps[0].position, 0u);
    // The position is a byte offset into the caller's buffer. It must lie strictly between 0 and
    // 50000 (25000 samples of 2 bytes) and on a sample boundary.
    EXPECT_LT(gaps[0].position, count * kBytesPerSample);
    EXPECT_EQ(gaps[0].position % kBytesPerSample, 0u);
    EXPECT_EQ(gaps[0].serviceDroppedBytes, 64u);
    EXPECT_EQ(rig.Comm().Queue().Size(), 0u) << "the stop purged what was still queued";
}

TEST_F(AcquisitionOnSim, ContinuousDataFillsTheRingAndALossBehindAKeepAliveIsStillAGap) {
    UseRate(5);  // 250 ksps
    AbstractBridge& bridge = rig.Active();
    RingBuffer& ring = rig.Comm().Ring();
    // The ring is emptied and first is read before the start, so the ring's bytes should begin
    // with sample first.
    ring.Reset();
    const uint64_t first = sim.State().nextSample;
    ASSERT_EQ(bridge.StartContinuousAcquisition(0), API_OK);
    ASSERT_EQ(rig.Comm().SetPacketLength(bridge.GetContinuousPacketLength()), API_OK);

    // Polls until the ring holds at least fill bytes and gives up after 1000 cycles of 10 ms; the
    // results of AcquireData are ignored, and only the fill counts.
    auto pollUntil = [&](uint32_t fill) {
        for (int cycle = 0; cycle < 1000 && ring.Fill() < fill; ++cycle) {
            (void)bridge.AcquireData(nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    pollUntil(20000);
    ASSERT_TRUE(sim.Command("fault board 1 drop 200"));
    // A metadata reply sees the grown count before the next data reply does.
    ASSERT_EQ(bridge.GetMetadata(), API_OK);
    // Asks for 20000 more bytes beyond the current fill, so data from after the loss reaches the
    // ring.
    pollUntil(ring.Fill() + 20000);
    ASSERT_EQ(bridge.StopContinuousAcquisition(), API_OK);
    (void)bridge.WaitLatestRequest(T(RequestType::DataPolling));

    std::vector<uint8_t> data(ring.Fill());
    std::vector<GapRecord> gaps;
    uint32_t fill = 0;
    ASSERT_EQ(ring.Read(data.data(), static_cast<uint32_t>(data.size()), &fill, &gaps, false), data.size());
    ASSERT_EQ(gaps.size(), 1u);
    EXPECT_EQ(gaps[0].serviceDroppedBytes, 200u);
    EXPECT_EQ(gaps[0].mcuDroppedFlag, 0u);

    // For example, a gap at byte 30000 gives before = 15000 samples. The 200 dropped bytes are 100
    // samples, so the rest is expected to start at first + 15100 and run to the end of data.
    const uint32_t before = gaps[0].position / kBytesPerSample;
    const size_t after = data.size() / kBytesPerSample - before;
    std::vector<uint8_t> expected = sim.ExpectedBytes(first, before);
    const std::vector<uint8_t> rest = sim.ExpectedBytes(first + before + 200 / kBytesPerSample, after);
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_TRUE(data == expected) << "the samples on both sides of the gap are the board's, in order";
}

TEST_F(AcquisitionOnSim, LossesInTheFirstDataReplyOfAContinuousAcquisitionAreGaps) {
    UseRate(5);
    AbstractBridge& bridge = rig.Active();
    RingBuffer& ring = rig.Comm().Ring();
    struct Case {
        const char* fault;
        uint32_t serviceBytes;
        uint32_t mcuFlag;
    };
    // The first case drops 200 service bytes from the first p reply, and the second sets only the
    // MCU drop flag. Either must appear as one gap at position 0.
    for (const Case& c : {Case{"fault board 1 drop 200 on=p", 200, 0}, Case{"fault board 1 mcudrop 0 on=p", 0, 1}}) {
        SCOPED_TRACE(c.fault);
        ring.Reset();
        ASSERT_TRUE(sim.Command(c.fault));
        ASSERT_EQ(bridge.StartContinuousAcquisition(0), API_OK);
        ASSERT_EQ(rig.Comm().SetPacketLength(bridge.GetContinuousPacketLength()), API_OK);
        for (int cycle = 0; cycle < 1000 && ring.Fill() < 20000; ++cycle) {
            (void)bridge.AcquireData(nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(bridge.StopContinuousAcquisition(), API_OK);
        (void)bridge.WaitLatestRequest(T(RequestType::DataPolling));

        std::vector<uint8_t> data(ring.Fill());
        std::vector<GapRecord> gaps;
        uint32_t fill = 0;
        ASSERT_EQ(ring.Read(data.data(), static_cast<uint32_t>(data.size()), &fill, &gaps, false), data.size());
        ASSERT_EQ(gaps.size(), 1u);
        EXPECT_EQ(gaps[0].position, 0u);
        EXPECT_EQ(gaps[0].serviceDroppedBytes, c.serviceBytes);
        EXPECT_EQ(gaps[0].mcuDroppedFlag, c.mcuFlag);
    }
}

TEST_F(AcquisitionOnSim, ASingleShotEndsAtOnceWhenTheLinkDies) {
    ASSERT_TRUE(sim.Command("fault board 1 close on=p"));
    std::vector<uint8_t> buffer(5000 * kBytesPerSample);
    const int32_t code = rig.Comm().AcquireSamples(buffer.data(), 5000, nullptr);
    // Codes below -99 are taken as the link's codes. Data loss is excluded because the link died
    // rather than samples being dropped.
    EXPECT_LT(code, -99);
    EXPECT_NE(code, API_ERR_DATA_LOSS);
    // The close comes at the first poll, so fewer than all 5000 samples can have arrived.
    EXPECT_LT(rig.Comm().ReceivedSamples(), 5000u);
}

// The same fixture, with the simulator created with fast set to true.
class FastAcquisitionOnSim : public AcquisitionOnSim {
protected:
    FastAcquisitionOnSim() : AcquisitionOnSim(true) {}
};

TEST_F(FastAcquisitionOnSim, ALargeSingleShotShrinksItsLastPacketAndStaysExact) {
    // More than the largest packet: two replies, the second sized for what is missing.
    const uint32_t count = 1200000;
    const uint64_t first = sim.State().nextSample;
    std::vector<uint8_t> buffer(count * kBytesPerSample);
    ASSERT_EQ(rig.Comm().AcquireSamples(buffer.data(), count, nullptr), API_OK);
    EXPECT_TRUE(buffer == sim.ExpectedBytes(first, count));
    // The first reply carries kMaxPacketLength bytes, which is kMaxPacketLength / 2 samples. The
    // board's last data length must equal the single-shot packet length for the samples still
    // missing.
    const uint32_t firstReplySamples = AbstractBridge::kMaxPacketLength / kBytesPerSample;
    EXPECT_EQ(sim.State().dataLength, rig.Active().GetSingleShotPacketLength(count - firstReplySamples));
}

}  // namespace
}  // namespace qvtr::test
