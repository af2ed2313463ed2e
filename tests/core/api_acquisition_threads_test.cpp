// The acquisition exports against the simulator, through the loaded library: ring reads, chunk
// requests served by a library worker, single shots on job threads, gap reports.
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/core/api_test_support.h"
#include "tests/core/thread_test_support.h"

namespace qvtr::test {
namespace {

// Buffers are sized as sample counts times this, so a read of 4096 samples needs 8192 bytes.
constexpr int32_t kBytesPerSample = 2;

class ApiAcquisitionThreadsTest : public ApiTest {
protected:
    void SetUp() override {
        // The callback log is cleared before the simulator starts and the library loads, so counts
        // checked by a test never include callbacks from an earlier one.
        CallbackLog::Reset();
        StartSim();
        Load();
    }
    // The ASSERTs here return only from this helper on failure, not from the calling test, which
    // then runs on with acquisition not started.
    void StartAt(uint32_t rateCode) {
        ConnectBoard();
        ASSERT_EQ(DAL(QVTR_DAL_SetQvtrSampleRate)(rateCode), QVTR_API_OK);
        ASSERT_EQ(DAL(QVTR_DAL_StartContinuousAcquisition)(0), QVTR_API_OK);
    }
    // Takes the query export as a parameter, so one helper reads both the continuous flag and the
    // single-shot flag.
    bool Running(decltype(&QVTR_DAL_IsContinuousAcquisition) query) {
        bool flag = false;
        EXPECT_EQ(query(&flag), 0);
        return flag;
    }
    // The count starts at -1 and the records are copied into a vector owned by the test; a null
    // record pointer gives an empty list.
    std::vector<GapRecord> LastGaps() {
        const GapRecord* records = nullptr;
        int32_t count = -1;
        EXPECT_EQ(DAL(QVTR_DAL_GetLastAcquisitionDetailedGapsReport)(&records, &count), QVTR_API_OK);
        return records != nullptr ? std::vector<GapRecord>(records, records + count) : std::vector<GapRecord>();
    }
};

TEST_F(ApiAcquisitionThreadsTest, RingReadsOnlyWhileContinuousAcquisitionRuns) {
    std::vector<uint8_t> buffer(kBytesPerSample * 4096);
    int32_t read = -1, available = -1;
    auto get = DAL(QVTR_DAL_GetContinuousAcquisition);
    auto some = DAL(QVTR_DAL_GetRingAvailableSamples);
    // Before any start, the ring read and both chunk forms are all refused as not running.
    EXPECT_EQ(get(buffer.data(), 4096, &read, &available), QVTR_API_ERR_CAQ_NOT_RUNNING);
    EXPECT_EQ(DAL(QVTR_DAL_GetChunkContinuousAcquisition)(buffer.data(), 16), QVTR_API_ERR_CAQ_NOT_RUNNING);
    EXPECT_EQ(DAL(QVTR_DAL_DoChunkContinuousAcquisition)(buffer.data(), 16, 1, CallbackLog::Result),
              QVTR_API_ERR_CAQ_NOT_RUNNING);
    // These argument errors are reported while acquisition is still stopped: a negative count, a
    // null buffer, and a null available-samples pointer.
    EXPECT_EQ(get(buffer.data(), -1, &read, &available), QVTR_API_ERR_INVALID_INPUT);
    EXPECT_EQ(some(nullptr, 16, &read, &available), QVTR_API_ERR_INVALID_INPUT);
    EXPECT_EQ(get(buffer.data(), 16, &read, nullptr), QVTR_API_ERR_INVALID_INPUT);

    StartAt(1);  // 50 ksps
    // While running, a second start and a single shot are both refused with the running code.
    EXPECT_EQ(DAL(QVTR_DAL_StartContinuousAcquisition)(0), QVTR_API_ERR_CAQ_RUNNING);
    EXPECT_EQ(DAL(QVTR_DAL_GetSingleShotAcquisition)(buffer.data(), 16), QVTR_API_ERR_CAQ_RUNNING);
    EXPECT_TRUE(Running(DAL(QVTR_DAL_IsContinuousAcquisition)));
    bool ongoing = false;
    ASSERT_EQ(DAL(QVTR_DAL_IsAcquisitionOngoing)(&ongoing), QVTR_API_OK);
    EXPECT_TRUE(ongoing);

    // All or nothing: more than the ring holds reads nothing and says what there is.
    std::vector<uint8_t> large(kBytesPerSample * 1000000);
    // One million samples is a 2,000,000-byte buffer. The call succeeds, reads 0 samples, and
    // reports how many the ring holds.
    ASSERT_EQ(get(large.data(), 1000000, &read, &available), 0);
    EXPECT_EQ(read, 0);
    EXPECT_LT(available, 1000000);
    // Unlike the all-or-nothing read, this one takes what is there, up to 4096 samples, so it is
    // polled until at least one sample has arrived.
    ASSERT_TRUE(WaitUntil([&] { return some(buffer.data(), 4096, &read, &available) == 0 && read > 0; }));
    EXPECT_LE(read, 4096);
    EXPECT_GE(available, read);

    ASSERT_EQ(DAL(QVTR_DAL_StopContinuousAcquisition)(), QVTR_API_OK);
    // A second stop is refused as not running.
    EXPECT_EQ(DAL(QVTR_DAL_StopContinuousAcquisition)(), QVTR_API_ERR_CAQ_NOT_RUNNING);
    EXPECT_FALSE(Running(DAL(QVTR_DAL_IsContinuousAcquisition)));
}

TEST_F(ApiAcquisitionThreadsTest, ChunkRequestsOneAtATimeAndEndedByTheStop) {
    StartAt(1);
    std::vector<uint8_t> first(kBytesPerSample * 2000), second(kBytesPerSample * 2000);
    auto post = DAL(QVTR_DAL_DoChunkContinuousAcquisition);
    // The user value 11 is the key under which CallbackLog records this request's result.
    ASSERT_EQ(post(first.data(), 2000, 11, CallbackLog::Result), 0);
    // The worker's slot is taken until its callback.
    const int32_t refused = post(second.data(), 2000, 12, CallbackLog::Result);
    int32_t result = -1;
    ASSERT_TRUE(CallbackLog::WaitFor(11, result));
    EXPECT_EQ(result, 0);
    // The second post may succeed if the first had already finished, so either outcome passes; a
    // refused request must never call back.
    if (refused != 0) {
        EXPECT_EQ(refused, QVTR_API_ERR_SAME_OPERATION_RUNNING);
        EXPECT_EQ(CallbackLog::Count(12), 0);
    } else {
        ASSERT_TRUE(CallbackLog::WaitFor(12, result));  // the first had ended already
    }
    // Blocking chunk reads of 1000 samples and of 0 samples both return OK.
    ASSERT_EQ(DAL(QVTR_DAL_GetChunkContinuousAcquisition)(first.data(), 1000), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_GetChunkContinuousAcquisition)(first.data(), 0), QVTR_API_OK);

    // A blocking read waits for far more than comes; another read meanwhile is refused, and the
    // stop ends the wait.
    std::atomic<int32_t> blocking{1};
    std::vector<uint8_t> huge(kBytesPerSample * 5000000);
    // The waiter retries for as long as it gets -341, because the probe read below can collide
    // with its attempt.
    std::thread waiter([&] {
        // Refused (QVTR_API_ERR_CAQ_RUNNING) while the probe below reads at the same instant: the reads exclude each other.
        int32_t code = -341;
        while (code == -341) code = DAL(QVTR_DAL_GetChunkContinuousAcquisition)(huge.data(), 5000000);
        blocking = code;
    });
    int32_t read = 0, available = 0;
    // The poll ends either when the waiter has returned, which the next check reports as a
    // failure, or when the non-blocking probe read returns -344.
    EXPECT_TRUE(WaitUntil([&] {
        return blocking != 1 || DAL(QVTR_DAL_GetContinuousAcquisition)(second.data(), 10, &read, &available) == -344;
    }));
    EXPECT_EQ(blocking, 1) << "the wait ended before the stop";
    // The stop must come before the join: it is what ends the waiter's blocking read.
    EXPECT_EQ(DAL(QVTR_DAL_StopContinuousAcquisition)(), QVTR_API_OK);
    waiter.join();
    EXPECT_EQ(blocking, QVTR_API_ERR_CAQ_NOT_RUNNING);
}

TEST_F(ApiAcquisitionThreadsTest, TheReleaseCallbackReportsBothStagesOnTheStoppingThread) {
    // These are static because the callback is a captureless lambda passed to a C export; statics
    // are the only way it can see the stopping thread's id.
    static std::thread::id stopper;
    static std::atomic<bool> sameThread{true};
    stopper = std::this_thread::get_id();
    sameThread = true;
    auto record = [](int32_t user, int32_t stage) {
        if (std::this_thread::get_id() != stopper) sameThread = false;
        // Logs under user × 10 + stage: user 4 gives keys 41 and 42 for stages 1 and 2.
        CallbackLog::Result(user * 10 + stage, stage);
    };
    ASSERT_EQ(DAL(QVTR_DAL_InstallClbkAcquisitionReleaseDone)(record, 4), QVTR_API_OK);
    StartAt(1);
    ASSERT_EQ(DAL(QVTR_DAL_StopContinuousAcquisition)(), QVTR_API_OK);
    int32_t stage = 0;
    ASSERT_TRUE(CallbackLog::WaitFor(41, stage));
    ASSERT_TRUE(CallbackLog::WaitFor(42, stage));
    EXPECT_TRUE(sameThread);
    // Removed: the next stop calls nobody.
    ASSERT_EQ(DAL(QVTR_DAL_InstallClbkAcquisitionReleaseDone)(nullptr, 5), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_StartContinuousAcquisition)(0), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_StopContinuousAcquisition)(), QVTR_API_OK);
    EXPECT_EQ(CallbackLog::Count(51) + CallbackLog::Count(52), 0);
}

TEST_F(ApiAcquisitionThreadsTest, AServiceLossShowsInTheGapReports) {
    bool report = false;
    // Switches on backend dropped-byte reporting, confirmed by the matching query before
    // acquisition starts.
    ASSERT_EQ(DAL(QVTR_DAL_ReportBackendDroppedBytes)(1), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_IsReportBackendDroppedBytes)(&report), QVTR_API_OK);
    EXPECT_TRUE(report);
    StartAt(5);  // 250 ksps
    std::vector<uint8_t> chunk(kBytesPerSample * 20000);
    // A clean read before any fault is injected leaves the detailed gap list empty.
    ASSERT_EQ(DAL(QVTR_DAL_GetChunkContinuousAcquisition)(chunk.data(), 20000), QVTR_API_OK);
    EXPECT_TRUE(LastGaps().empty());
    // The simulator's reply must start with "ok"; rfind with position 0 checks only the prefix.
    ASSERT_EQ(Sim().Command("fault board 1 drop 200").rfind("ok", 0), 0u);

    // Up to 50 reads of 20000 samples, stopping at the first one that reports a gap, since the
    // injected drop need not land in the very next read.
    auto readUntilGap = [&] {
        std::vector<GapRecord> found;
        for (int i = 0; i < 50 && found.empty(); ++i) {
            EXPECT_EQ(DAL(QVTR_DAL_GetChunkContinuousAcquisition)(chunk.data(), 20000), QVTR_API_OK);
            found = LastGaps();
        }
        return found;
    };
    std::vector<GapRecord> gaps = readUntilGap();
    ASSERT_EQ(gaps.size(), 1u);
    EXPECT_EQ(gaps[0].serviceDroppedBytes, 200u);
    // The position is a byte offset inside the 40,000-byte chunk, and it falls on a sample
    // boundary.
    EXPECT_LT(gaps[0].position, chunk.size());
    EXPECT_EQ(gaps[0].position % kBytesPerSample, 0u);

    // The sums of the last read replace whatever the out-values held.
    uint8_t mcu = 7;
    // Seeded with nonzero values, so the zeros expected below show that the call overwrote them.
    uint32_t service = 12345, backend = 12345;
    ASSERT_EQ(DAL(QVTR_DAL_GetLastAcquisitionGapsReport)(&mcu, &service, &backend), QVTR_API_OK);
    EXPECT_EQ(mcu, 0);
    EXPECT_EQ(service, 200u);
    EXPECT_EQ(backend, 0u);
    // Every loss is listed and summed, the first one after the start too.
    ASSERT_EQ(DAL(QVTR_DAL_GetAccumulatedGapsReport)(&mcu, &service, &backend), QVTR_API_OK);
    EXPECT_EQ(service, 200u);
    // A second drop of 300 bytes adds to the accumulated sum: 200 + 300 = 500 until the reset
    // clears it to 0.
    ASSERT_EQ(Sim().Command("fault board 1 drop 300").rfind("ok", 0), 0u);
    gaps = readUntilGap();
    ASSERT_EQ(gaps.size(), 1u);
    EXPECT_EQ(gaps[0].serviceDroppedBytes, 300u);
    ASSERT_EQ(DAL(QVTR_DAL_GetAccumulatedGapsReport)(&mcu, &service, &backend), QVTR_API_OK);
    EXPECT_EQ(service, 500u);
    ASSERT_EQ(DAL(QVTR_DAL_ResetAccumulatedGapsReport)(), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_GetAccumulatedGapsReport)(&mcu, &service, &backend), QVTR_API_OK);
    EXPECT_EQ(service, 0u);

    // The next read without a loss empties the list; the records handed out stay readable.
    const GapRecord* records = nullptr;
    int32_t count = 0;
    ASSERT_EQ(DAL(QVTR_DAL_GetLastAcquisitionDetailedGapsReport)(&records, &count), QVTR_API_OK);
    // The record pointer was taken before this read. It still shows the 300-byte record and a
    // count of 1, while the read's own sums at the next getter are back to 0.
    ASSERT_EQ(DAL(QVTR_DAL_GetChunkContinuousAcquisition)(chunk.data(), 20000), QVTR_API_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(records[0].serviceDroppedBytes, 300u);
    ASSERT_EQ(DAL(QVTR_DAL_GetLastAcquisitionGapsReport)(&mcu, &service, &backend), QVTR_API_OK);
    EXPECT_EQ(service, 0u);
    ASSERT_EQ(DAL(QVTR_DAL_StopContinuousAcquisition)(), QVTR_API_OK);
}

// One case per connection: a reply still in flight from an earlier acquisition would take the
// fault meant for the first reply of the next one.
class LossesInTheFirstDataReply : public ApiAcquisitionThreadsTest,
                                  public ::testing::WithParamInterface<std::tuple<const char*, uint32_t, uint32_t>> {};

TEST_P(LossesInTheFirstDataReply, ReachTheGapReports) {
    struct Case {
        const char* fault;
        uint32_t serviceBytes;
        uint32_t mcuFlag;
    };
    ConnectBoard();
    ASSERT_EQ(DAL(QVTR_DAL_SetQvtrSampleRate)(5), QVTR_API_OK);
    std::vector<uint8_t> chunk(kBytesPerSample * 20000);
    // The case is built from the test parameter, and the loop over a one-element list runs once
    // for each instantiation.
    for (const Case& c : {Case{std::get<0>(GetParam()), std::get<1>(GetParam()), std::get<2>(GetParam())}}) {
        SCOPED_TRACE(c.fault);
        // The fault is armed before the start, so it lands in the first data reply and the gap is
        // expected at position 0.
        ASSERT_EQ(Sim().Command(c.fault).rfind("ok", 0), 0u);
        ASSERT_EQ(DAL(QVTR_DAL_StartContinuousAcquisition)(0), QVTR_API_OK);
        ASSERT_EQ(DAL(QVTR_DAL_GetChunkContinuousAcquisition)(chunk.data(), 20000), QVTR_API_OK);
        const std::vector<GapRecord> gaps = LastGaps();
        ASSERT_EQ(gaps.size(), 1u);
        EXPECT_EQ(gaps[0].position, 0u);
        EXPECT_EQ(gaps[0].serviceDroppedBytes, c.serviceBytes);
        EXPECT_EQ(gaps[0].mcuDroppedFlag, c.mcuFlag);
        uint8_t mcu = 0;
        uint32_t service = 0, backend = 0;
        ASSERT_EQ(DAL(QVTR_DAL_GetLastAcquisitionGapsReport)(&mcu, &service, &backend), QVTR_API_OK);
        EXPECT_EQ(service, c.serviceBytes);
        EXPECT_EQ(mcu, c.mcuFlag);
        ASSERT_EQ(DAL(QVTR_DAL_GetAccumulatedGapsReport)(&mcu, &service, &backend), QVTR_API_OK);
        EXPECT_EQ(service, c.serviceBytes);
        EXPECT_EQ(mcu, c.mcuFlag);
        ASSERT_EQ(DAL(QVTR_DAL_StopContinuousAcquisition)(), QVTR_API_OK);
    }
}

// A 400-byte service drop with no MCU flag, and an MCU drop that reports 0 service bytes with the
// flag set to 1.
INSTANTIATE_TEST_SUITE_P(ServiceAndMcu, LossesInTheFirstDataReply,
                         ::testing::Values(std::make_tuple("fault board 1 drop 400", 400u, 0u),
                                           std::make_tuple("fault board 1 mcudrop 0", 0u, 1u)));

TEST_F(ApiAcquisitionThreadsTest, SingleShotsBlockingAndOnAJobThread) {
    std::vector<uint8_t> buffer(kBytesPerSample * 20000);
    // With a host but no board, the asynchronous single shot is refused, and user 21's callback
    // never fires.
    ConnectHost();
    EXPECT_EQ(DAL(QVTR_DAL_DoSingleShotAcquisition)(buffer.data(), 20000, 21, CallbackLog::Result),
              QVTR_API_ERR_NO_DEVICE);
    ConnectBoard();
    ASSERT_EQ(DAL(QVTR_DAL_GetSingleShotAcquisition)(buffer.data(), 20000), QVTR_API_OK);
    EXPECT_TRUE(LastGaps().empty());
    bool nonZero = false;
    // A buffer with any nonzero byte shows that samples were actually written into it.
    for (uint8_t b : buffer) nonZero = nonZero || b != 0;
    EXPECT_TRUE(nonZero);

    std::fill(buffer.begin(), buffer.end(), 0);
    ASSERT_EQ(DAL(QVTR_DAL_DoSingleShotAcquisition)(buffer.data(), 20000, 22, CallbackLog::Result), QVTR_API_OK);
    int32_t result = -1;
    ASSERT_TRUE(CallbackLog::WaitFor(22, result));
    EXPECT_EQ(result, 0);
    // By the time the callback has reported, the single-shot flag is clear again.
    EXPECT_FALSE(Running(DAL(QVTR_DAL_IsSingleShotAcquisition)));
    EXPECT_EQ(CallbackLog::Count(21), 0);
    // A null buffer is refused in both the blocking and the callback forms.
    EXPECT_EQ(DAL(QVTR_DAL_GetSingleShotAcquisition)(nullptr, 16), QVTR_API_ERR_INVALID_INPUT);
    EXPECT_EQ(DAL(QVTR_DAL_DoSingleShotAcquisition)(nullptr, 16, 23, CallbackLog::Result), QVTR_API_ERR_INVALID_INPUT);
}

}  // namespace
}  // namespace qvtr::test
