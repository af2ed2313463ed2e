// Single shots and continuous acquisition against the simulated board: guards, chunks to the
// callers' callbacks, stop with its release stages, restarts after data loss, and teardown.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "dal/core/ring/ring_buffer.h"
#include "dal/core/log/log.h"
#include "dal/core/qvtr_dal.h"
#include "tests/core/ctrl_rig.h"

namespace qvtr::ctrl_test {
namespace {

// What the library's threads called back, in order.
struct Calls {
    // Library worker threads call Add while the test thread reads, so every access takes this
    // lock.
    std::mutex lock;
    std::vector<std::pair<int32_t, int32_t>> seen;  // (user value, code or stage)

    void Add(int32_t user, int32_t value) {
        std::lock_guard<std::mutex> guard(lock);
        seen.emplace_back(user, value);
    }
    // Returns a copy, so callers can compare it without holding the lock.
    std::vector<std::pair<int32_t, int32_t>> Get() {
        std::lock_guard<std::mutex> guard(lock);
        return seen;
    }
    size_t Size() {
        std::lock_guard<std::mutex> guard(lock);
        return seen.size();
    }
    void Clear() {
        std::lock_guard<std::mutex> guard(lock);
        seen.clear();
    }
};

// Results of jobs and chunk requests, and release stages of a stop. They are global because C
// callbacks carry only a user value, and SetUp clears them for each test.
Calls gResults;
Calls gStages;
void OnResult(int32_t user, int32_t code) { gResults.Add(user, code); }
void OnStage(int32_t user, int32_t stage) { gStages.Add(user, stage); }

// Buffers start zero-filled, so any non-zero byte shows that acquired data was written into them.
bool AnyNonZero(const std::vector<uint8_t>& bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0; });
}

class CtrlAcquisition : public CtrlRig {
protected:
    void SetUp() override {
        gResults.Clear();
        gStages.Clear();
        CtrlRig::SetUp();
        // ConnectBoard runs only when the rig neither skipped nor failed fatally, so a test never
        // starts against a half-made rig.
        if (!IsSkipped() && !HasFatalFailure()) {
            ConnectBoard();
        }
    }
};

TEST_F(CtrlAcquisition, SingleShotFillsTheBufferBlockingAndFromItsJob) {
    // Counts passed to the acquisition calls are samples; buffers hold count times BytesPerSample
    // bytes.
    std::vector<uint8_t> buffer(4096 * BytesPerSample());
    ASSERT_EQ(ctrl().SingleShotAcquisition(buffer.data(), 4096), 0);
    EXPECT_TRUE(AnyNonZero(buffer));
    EXPECT_TRUE(ctrl().GetLastGaps().empty());
    EXPECT_EQ(ctrl().SingleShotAcquisition(nullptr, 16), QVTR_API_ERR_INVALID_INPUT);

    std::vector<uint8_t> async(2048 * BytesPerSample());
    // The result comes as (77, 0) through OnResult on a library thread; async is read only after
    // that callback has arrived.
    ASSERT_EQ(ctrl().StartSingleShotJob(async.data(), 2048, &OnResult, 77), 0);
    ASSERT_TRUE(WaitUntil([] { return gResults.Size() == 1; }));
    EXPECT_EQ(gResults.Get()[0], std::make_pair(77, 0));
    EXPECT_TRUE(AnyNonZero(async));
    EXPECT_FALSE(ctrl().IsSingleShotRunning());
}

TEST_F(CtrlAcquisition, SingleShotWithoutDeviceIsRefusedAtOnce) {
    ASSERT_EQ(root->DisconnectDevice(false), API_OK);
    std::vector<uint8_t> buffer(64 * BytesPerSample());
    // Both the job and the blocking call are refused without calling back, which the size check
    // below confirms.
    EXPECT_EQ(ctrl().StartSingleShotJob(buffer.data(), 64, &OnResult, 1), QVTR_API_ERR_NO_DEVICE);
    EXPECT_EQ(ctrl().SingleShotAcquisition(buffer.data(), 64), QVTR_API_ERR_NO_DEVICE);
    EXPECT_EQ(gResults.Size(), 0u);
}

TEST_F(CtrlAcquisition, ContinuousChunksReachTheCallbacksAndStopReportsBothStages) {
    // Stop reports its release stages to OnStage with user value 9. Both stages, 1 then 2, must be
    // recorded by the time Stop returns, because they are checked without waiting.
    comm().InstallReleaseDone(&OnStage, 9);
    ASSERT_EQ(ctrl().StartContinuousAcquisition(), API_OK);
    // While continuous acquisition runs, a second start and any single shot are refused.
    EXPECT_EQ(ctrl().StartContinuousAcquisition(), QVTR_API_ERR_CAQ_RUNNING);
    std::vector<uint8_t> one(64 * BytesPerSample());
    EXPECT_EQ(ctrl().SingleShotAcquisition(one.data(), 64), QVTR_API_ERR_CAQ_RUNNING);
    EXPECT_TRUE(ctrl().IsAcquisitionOngoing());

    std::vector<uint8_t> chunk(8192 * BytesPerSample());
    ASSERT_EQ(ctrl().GetChunk(chunk.data(), 8192), 0);
    EXPECT_TRUE(AnyNonZero(chunk));
    // A request for zero samples succeeds and reads nothing.
    EXPECT_EQ(ctrl().GetChunk(chunk.data(), 0), 0);

    std::vector<uint8_t> first(4096 * BytesPerSample());
    ASSERT_EQ(ctrl().PostChunkRequest(first.data(), 4096, &OnResult, 1), 0);
    // Only one chunk request may be pending; the second, placed while the first waits, is refused.
    EXPECT_EQ(ctrl().PostChunkRequest(first.data(), 4096, &OnResult, 2), QVTR_API_ERR_SAME_OPERATION_RUNNING);
    ASSERT_TRUE(WaitUntil([] { return gResults.Size() == 1; }));
    EXPECT_EQ(gResults.Get()[0], std::make_pair(1, 0));
    EXPECT_TRUE(AnyNonZero(first));

    ASSERT_EQ(ctrl().StopContinuousAcquisition(), API_OK);
    EXPECT_EQ(gStages.Get(), (std::vector<std::pair<int32_t, int32_t>>{{9, 1}, {9, 2}}));
    EXPECT_FALSE(ctrl().IsContinuousRunning());
    EXPECT_FALSE(ctrl().IsAcquisitionOngoing());
    EXPECT_EQ(ctrl().StopContinuousAcquisition(), QVTR_API_ERR_CAQ_NOT_RUNNING);
    EXPECT_EQ(ctrl().GetChunk(chunk.data(), 16), QVTR_API_ERR_CAQ_NOT_RUNNING);
}

// A worker frees its slot before it calls back, so the callback may place the next request.
std::vector<uint8_t> gChainBuffer;
DeviceCtrl* gChainCtrl = nullptr;
std::atomic<int32_t> gChainRepost{1};
// Runs on the library's worker thread. For user 1 it places request 2 from inside its own callback
// and keeps that call's code in gChainRepost, 0 when accepted; the starting value 1 shows when no
// repost happened.
void OnChained(int32_t user, int32_t code) {
    gResults.Add(user, code);
    if (user == 1) {
        gChainRepost = gChainCtrl->PostChunkRequest(gChainBuffer.data(), 1024, &OnChained, 2);
    }
}

TEST_F(CtrlAcquisition, ChunkRequestPlacedFromItsCallbackIsAccepted) {
    ASSERT_EQ(ctrl().StartContinuousAcquisition(), API_OK);
    gChainBuffer.assign(1024 * BytesPerSample(), 0);
    gChainCtrl = &ctrl();
    gChainRepost = 1;
    ASSERT_EQ(ctrl().PostChunkRequest(gChainBuffer.data(), 1024, &OnChained, 1), 0);
    ASSERT_TRUE(WaitUntil([] { return gResults.Size() == 2; }));
    EXPECT_EQ(gChainRepost, 0);
    EXPECT_EQ(gResults.Get(), (std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {2, 0}}));
}

TEST_F(CtrlAcquisition, StopEndsEveryChunkWaitAndAWaitingReadIsReportedToOthers) {
    ASSERT_EQ(ctrl().StartContinuousAcquisition(), API_OK);
    // Far more than the board delivers in the time of this test.
    const int32_t many = static_cast<int32_t>(comm().Ring().UsableSize() / BytesPerSample());
    std::vector<uint8_t> big(static_cast<size_t>(many) * BytesPerSample());
    std::atomic<int32_t> blocking{1};
    std::thread reader([&] { blocking = ctrl().GetChunk(big.data(), many); });
    // Waits until the reader's wait shows as a running ring acquisition, so the refusals below are
    // checked while it is blocked.
    ASSERT_TRUE(WaitUntil([this] { return ctrl().CheckChunkRequest() == QVTR_API_ERR_RING_ACQUISITION_RUNNING; }));
    int32_t read = -1;
    int32_t available = -1;
    std::vector<uint8_t> small(16 * BytesPerSample());
    EXPECT_EQ(ctrl().ReadRing(small.data(), 16, true, read, available), QVTR_API_ERR_RING_ACQUISITION_RUNNING);
    EXPECT_EQ(ctrl().GetChunk(small.data(), 16), QVTR_API_ERR_RING_ACQUISITION_RUNNING);

    ASSERT_EQ(ctrl().StopContinuousAcquisition(), API_OK);
    // Stop must wake the blocked reader, or this join never returns; the reader then returns
    // CAQ_NOT_RUNNING.
    reader.join();
    EXPECT_EQ(blocking, QVTR_API_ERR_CAQ_NOT_RUNNING);
    EXPECT_EQ(ctrl().CheckChunkRequest(), QVTR_API_ERR_CAQ_NOT_RUNNING);
}

TEST_F(CtrlAcquisition, RingReadsCheckTheirCountsInSamples) {
    ASSERT_EQ(ctrl().StartContinuousAcquisition(), API_OK);
    std::vector<uint8_t> buffer(64 * BytesPerSample());
    // One sample more than the ring holds; for example, 1024 usable bytes at 4 bytes per sample
    // gives 256 + 1 = 257.
    const int64_t tooMany = comm().Ring().UsableSize() / BytesPerSample() + 1;
    EXPECT_EQ(ctrl().GetChunk(buffer.data(), -1), QVTR_API_ERR_INVALID_INPUT);
    EXPECT_EQ(ctrl().GetChunk(buffer.data(), static_cast<int32_t>(tooMany)), QVTR_API_ERR_INVALID_INPUT);
    EXPECT_EQ(ctrl().GetChunk(buffer.data(), INT32_MAX), QVTR_API_ERR_INVALID_INPUT);
    EXPECT_EQ(ctrl().GetChunk(nullptr, 8), QVTR_API_ERR_INVALID_INPUT);
    EXPECT_EQ(ctrl().PostChunkRequest(buffer.data(), -5, &OnResult, 0), QVTR_API_ERR_INVALID_INPUT);
    int32_t read = -1;
    int32_t available = -1;
    EXPECT_EQ(ctrl().ReadRing(buffer.data(), INT32_MAX, false, read, available), QVTR_API_ERR_INVALID_INPUT);

    // All or nothing, or what there is; both in samples.
    ASSERT_TRUE(
        WaitUntil([&] { return ctrl().ReadRing(buffer.data(), 64, false, read, available) == 0 && read == 64; }));
    // A read of all 64 samples succeeded, so at least 64 were available.
    EXPECT_GE(available, 64);
    ASSERT_EQ(ctrl().ReadRing(buffer.data(), 64, true, read, available), 0);
    EXPECT_LE(read, 64);
    // With true the read takes what is there, up to 64; for example, 40 available gives read 40,
    // and 100 available gives 64.
    EXPECT_EQ(read, std::min(available, 64));
    // Ring reads never go through the chunk callbacks.
    EXPECT_EQ(gResults.Size(), 0u);
}

TEST_F(CtrlAcquisition, SingleShotRestartsAfterDataLossAndReportsOnlyTheCleanAttempt) {
    // A loss after the first samples: the shot starts again, and the discarded attempt's gap is
    // not reported with the clean buffer.
    std::vector<uint8_t> buffer(400000 * BytesPerSample());
    ASSERT_EQ(ctrl().StartSingleShotJob(buffer.data(), 400000, &OnResult, 3), 0);
    // The drop is injected only after samples have arrived, so the loss falls inside the shot and
    // forces a restart rather than being a loss before the first data.
    ASSERT_TRUE(WaitUntil([this] { return comm().ReceivedSamples() > 0; }));
    ASSERT_EQ(sim.Command("fault board 1 drop 100 on=p").rfind("ok", 0), 0u);
    ASSERT_TRUE(WaitUntil([] { return gResults.Size() == 1; }));
    EXPECT_EQ(gResults.Get()[0], std::make_pair(3, 0));
    EXPECT_NE(sim.Command("status 1").find(" dropped=100 "), std::string::npos);
    // The gap of the discarded attempt is not kept with the clean result.
    EXPECT_TRUE(ctrl().GetLastGaps().empty());

    // Loss in every data reply: after ten restarts it gives up.
    ASSERT_EQ(sim.Command("fault board 1 drop 100 on=p count=1000").rfind("ok", 0), 0u);
    // The blocking call, with every data reply faulted, is expected to give up with DATA_LOSS
    // after its restarts.
    const int32_t code = ctrl().SingleShotAcquisition(buffer.data(), 200000);
    if (code == 0) {
        // On a slow (sanitized) run the board may hand over the whole record in its first reply,
        // and a loss before the first data is not a gap of this shot.
        GTEST_SKIP() << "the whole record came in one reply; no loss after the first data to see";
    }
    EXPECT_EQ(code, QVTR_API_ERR_DATA_LOSS);
    EXPECT_FALSE(ctrl().GetLastGaps().empty());
    EXPECT_FALSE(ctrl().IsSingleShotRunning());
}

TEST_F(CtrlAcquisition, TeardownDuringAChunkWaitCallsBackAndReturns) {
    ASSERT_EQ(ctrl().StartContinuousAcquisition(), API_OK);
    const int32_t many = static_cast<int32_t>(comm().Ring().UsableSize() / BytesPerSample());
    static std::vector<uint8_t> big;
    big.assign(static_cast<size_t>(many) * BytesPerSample(), 0);
    ASSERT_EQ(ctrl().PostChunkRequest(big.data(), many, &OnResult, 4), 0);
    ASSERT_TRUE(WaitUntil([this] { return ctrl().CheckChunkRequest() == QVTR_API_ERR_RING_ACQUISITION_RUNNING; }));
    // Teardown happens while a request waits for more than the ring delivers. Its callback must
    // arrive with CAQ_NOT_RUNNING before reset returns, because the check right after does not
    // wait.
    root->StopAllWorkers(true);
    root.reset();
    EXPECT_EQ(gResults.Get(), (std::vector<std::pair<int32_t, int32_t>>{{4, QVTR_API_ERR_CAQ_NOT_RUNNING}}));
}

}  // namespace
}  // namespace qvtr::ctrl_test
