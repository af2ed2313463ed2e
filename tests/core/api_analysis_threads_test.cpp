// The analysis exports on samples from the simulated board, through the loaded library: single
// shots (blocking and on job threads), the newest ring samples, chunk waits on workers 2 to 5,
// and the busy flags that keep two jobs off one engine.
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/core/api_test_support.h"
#include "tests/core/thread_test_support.h"

namespace qvtr::test {
namespace {

// The getters return scaled integers, so a value of 9,500,000 reads as 95.0.
constexpr double kMultiplier = 100000.0;
// Far more than the simulator sends at 50 ksps while a test runs; well inside the ring.
constexpr int32_t kNeverReached = 1000000;
// The two-tone engine on the simulator's single tone: analysed, with its second tone undetectable.
constexpr int32_t kSecondToneMissing = -25;

class ApiAnalysisThreadsTest : public ApiTest {
protected:
    // Only the log is reset here. Each test starts the simulator and loads the library itself,
    // since one needs its own simulator settings and another needs no simulator at all.
    void SetUp() override { CallbackLog::Reset(); }

    // Needs a connected board first, as every caller arranges beforehand.
    void StartContinuous() {
        ASSERT_EQ(DAL(QVTR_DAL_SetQvtrSampleRate)(1), QVTR_API_OK);  // 50 ksps
        ASSERT_EQ(DAL(QVTR_DAL_StartContinuousAcquisition)(0), QVTR_API_OK);
    }
    double Scalar(decltype(&QVTR_DAL_FFT_GetSnrDb) getter) {
        int32_t value = 0;
        EXPECT_EQ(getter(&value), 0);
        return value / kMultiplier;
    }
    double Ksps() {
        int32_t ksps = 0;
        EXPECT_EQ(DAL(QVTR_DAL_GetKspsSampleRate)(&ksps), QVTR_API_OK);
        return ksps;
    }
    // Returns the result the callback reported. A missing callback fails the check and returns the
    // preset 1, which no test expects.
    int32_t Await(int32_t user) {
        int32_t result = 1;
        EXPECT_TRUE(CallbackLog::WaitFor(user, result)) << "no callback " << user;
        return result;
    }
};

TEST_F(ApiAnalysisThreadsTest, GuardsBeforeAnySampleIsTaken) {
    StartSim();
    Load();
    auto doSingle = DAL(QVTR_DAL_FFT_DoSingleShotAcqCalculate);
    // The guards run in order: no host refuses first, and a host without a board refuses as no
    // device.
    EXPECT_EQ(DAL(QVTR_DAL_FFT_SingleShotAcqCalculate)(4096), QVTR_API_ERR_NO_HOST);
    EXPECT_EQ(doSingle(4096, 1, CallbackLog::Result), QVTR_API_ERR_NO_HOST);
    ConnectHost();
    EXPECT_EQ(DAL(QVTR_DAL_FFT2_SingleShotAcqCalculate)(4096), QVTR_API_ERR_NO_DEVICE);
    EXPECT_EQ(DAL(QVTR_DAL_IDNL_DoSingleShotAcqCalculateHistogram)(4096, 2, CallbackLog::Result),
              QVTR_API_ERR_NO_DEVICE);
    // A negative sample count is refused as invalid input even with no board connected.
    EXPECT_EQ(doSingle(-1, 3, CallbackLog::Result), QVTR_API_ERR_INVALID_INPUT);

    // Chunk analyses need continuous acquisition; refused ones never call back.
    EXPECT_EQ(DAL(QVTR_DAL_FFT_DoChunkContinuousAcqCalculate)(4096, 4, CallbackLog::Result),
              QVTR_API_ERR_CAQ_NOT_RUNNING);
    EXPECT_EQ(DAL(QVTR_DAL_IDNL_DoChunkContinuousAcqHistogram)(4096, 5, CallbackLog::Result),
              QVTR_API_ERR_CAQ_NOT_RUNNING);
    EXPECT_EQ(DAL(QVTR_DAL_FFT2_GetChunkContinuousAcqCalculate)(4096), QVTR_API_ERR_CAQ_NOT_RUNNING);
    EXPECT_EQ(DAL(QVTR_DAL_IDNL_GetChunkContinuousAcqCalculate)(4096), QVTR_API_ERR_CAQ_NOT_RUNNING);
    uint32_t read = 7;
    int32_t available = 7;
    // A null available-samples pointer is invalid input. The histogram form refuses with no
    // samples and writes 0 into read, replacing the 7.
    EXPECT_EQ(DAL(QVTR_DAL_FFT_ContinuousAcqCalculate)(4096, &read, nullptr), QVTR_API_ERR_INVALID_INPUT);
    EXPECT_EQ(DAL(QVTR_DAL_IDNL_ContAcqCalculateHistogram)(4096, &read, &available), QVTR_API_ERR_NO_SAMPLES);
    EXPECT_EQ(read, 0u);

    ConnectBoard();
    StartContinuous();
    auto doChunk = DAL(QVTR_DAL_FFT2_DoChunkContinuousAcqCalculate);
    EXPECT_EQ(doChunk(-1, 6, CallbackLog::Result), QVTR_API_ERR_INVALID_INPUT);
    // 60,000,000 samples is 120 MB. Both chunk forms reject it as invalid input, while the
    // newest-samples form below answers no samples.
    EXPECT_EQ(doChunk(60000000, 6, CallbackLog::Result), QVTR_API_ERR_INVALID_INPUT);  // 120 MB: beyond the ring
    EXPECT_EQ(DAL(QVTR_DAL_FFT_GetChunkContinuousAcqCalculate)(60000000), QVTR_API_ERR_INVALID_INPUT);
    // More than the ring holds is never there: nothing copied.
    EXPECT_EQ(DAL(QVTR_DAL_FFT_ContinuousAcqCalculate)(60000000, &read, &available), QVTR_API_ERR_NO_SAMPLES);
    EXPECT_EQ(read, 0u);
    ASSERT_EQ(DAL(QVTR_DAL_StopContinuousAcquisition)(), QVTR_API_OK);
    // None of the requests refused above, users 1 to 6, may ever call back.
    for (int32_t user = 1; user <= 6; ++user) EXPECT_EQ(CallbackLog::Count(user), 0) << user;
}

TEST_F(ApiAnalysisThreadsTest, SingleShotsBlockingAndOnJobThreads) {
    StartSim();
    Load();
    ConnectBoard();
    const double ksps = Ksps();
    // The simulator's tone: 409 cycles in 4096 samples, -1 dBFS, noise far below 16 bits.
    ASSERT_EQ(DAL(QVTR_DAL_FFT_SingleShotAcqCalculate)(4096), QVTR_API_OK);
    EXPECT_GT(Scalar(DAL(QVTR_DAL_FFT_GetSnrDb)), 85.0);
    EXPECT_NEAR(Scalar(DAL(QVTR_DAL_FFT_GetSignal)), -1.0, 0.2);
    // The expected fundamental is 409/4096 of the sample rate, allowed one bin of error:
    // ksps/4096.
    EXPECT_NEAR(Scalar(DAL(QVTR_DAL_FFT_GetFund)), 409.0 / 4096.0 * ksps, ksps / 4096.0);
    std::vector<uint8_t> input(2 * 4096);
    EXPECT_EQ(DAL(QVTR_DAL_FFT_GetInputSamples)(input.data(), 0, 4096), QVTR_API_OK);

    ASSERT_EQ(DAL(QVTR_DAL_IDNL_SingleShotAcqCalculateHistogram)(8192), QVTR_API_OK);
    int32_t low = 0, high = 0;
    ASSERT_EQ(DAL(QVTR_DAL_IDNL_GetHistMinCode)(&low), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_IDNL_GetHistMaxCode)(&high), QVTR_API_OK);
    // 32768 × 10^(-1/20) ≈ 29205, give or take the noise allowed by the tolerance.
    EXPECT_NEAR(low, -29204, 40);  // the peaks of a -1 dBFS sine
    EXPECT_NEAR(high, 29204, 40);

    // The asynchronous forms call back on their job threads, the engine free again by then.
    ASSERT_EQ(DAL(QVTR_DAL_FFT_DoSingleShotAcqCalculate)(2048, 11, CallbackLog::Result), QVTR_API_OK);
    EXPECT_EQ(Await(11), 0);
    EXPECT_EQ(DAL(QVTR_DAL_FFT_GetInputSamples)(input.data(), 0, 2048), QVTR_API_OK);
    // The asynchronous INL/DNL over 100000 samples reports through user 12 before its metrics are
    // read.
    ASSERT_EQ(DAL(QVTR_DAL_IDNL_DoSingleShotAcqCalculateHistogramInlDnl)(100000, 12, CallbackLog::Result), QVTR_API_OK);
    EXPECT_EQ(Await(12), 0);
    const IdnlMetrics* metrics = nullptr;
    int32_t count = 0;
    ASSERT_EQ(DAL(QVTR_DAL_IDNL_GetMetrics)(&metrics, &count), QVTR_API_OK);
    // A span over 50000 codes shows the histogram covered most of the ±29204 swing, about 58408
    // codes.
    EXPECT_GT(metrics->dataRange, 50000);
    // With no callback, completion is found by polling the input-sample getter until it returns 0;
    // user 11's count staying at 1 shows no repeat call.
    ASSERT_EQ(DAL(QVTR_DAL_IDNL_DoSingleShotAcqCalculateHistogram)(1000, 13, nullptr), QVTR_API_OK);
    EXPECT_TRUE(WaitUntil([&] { return DAL(QVTR_DAL_IDNL_GetInputSamples)(input.data(), 0, 1000) == 0; }));
    EXPECT_EQ(CallbackLog::Count(11), 1);
}

TEST_F(ApiAnalysisThreadsTest, TwoTonesFromTheBoard) {
    // The tone settings are 409/4096 and 500/4096 of the sample rate, each at -7 dBFS.
    StartSim({"id=1,tone_rel=0.099853515625,tone2_rel=0.1220703125,amp_dbfs=-7,amp2_dbfs=-7"});
    Load();
    ConnectBoard();
    const double ksps = Ksps();
    ASSERT_EQ(DAL(QVTR_DAL_FFT2_DoSingleShotAcqCalculate)(4096, 21, CallbackLog::Result), QVTR_API_OK);
    ASSERT_EQ(Await(21), 0);
    // 409 and 500 cycles in 4096 samples.
    EXPECT_NEAR(Scalar(DAL(QVTR_DAL_FFT2_GetFund1)), 409.0 / 4096.0 * ksps, ksps / 4096.0);
    EXPECT_NEAR(Scalar(DAL(QVTR_DAL_FFT2_GetFund2)), 500.0 / 4096.0 * ksps, ksps / 4096.0);
    EXPECT_NEAR(Scalar(DAL(QVTR_DAL_FFT2_GetSignal1)), -7.0, 0.3);
    EXPECT_NEAR(Scalar(DAL(QVTR_DAL_FFT2_GetSignal2)), -7.0, 0.3);
    const Fft2Metrics* metrics = nullptr;
    int32_t count = 0;
    ASSERT_EQ(DAL(QVTR_DAL_FFT2_GetMetrics)(&metrics, &count), QVTR_API_OK);
    EXPECT_EQ(count, QVTR_FFT2_METRICS_COUNT);
    EXPECT_NEAR(metrics->fund2 / kMultiplier, Scalar(DAL(QVTR_DAL_FFT2_GetFund2)), 1e-4);
    ASSERT_EQ(DAL(QVTR_DAL_FFT2_SingleShotAcqCalculate)(8192), QVTR_API_OK);
    // Twice the samples halves the bin, so the tolerance tightens to ksps/8192.
    EXPECT_NEAR(Scalar(DAL(QVTR_DAL_FFT2_GetFund1)), 409.0 / 4096.0 * ksps, ksps / 8192.0);
}

TEST_F(ApiAnalysisThreadsTest, NewestRingSamplesAndChunksOnTheWorkers) {
    StartSim();
    Load();
    ConnectBoard();
    StartContinuous();
    uint32_t read = 0;
    int32_t available = 0;
    auto newest = DAL(QVTR_DAL_FFT_ContinuousAcqCalculate);
    // Polled until the ring holds 4096 samples; success copies exactly that many.
    ASSERT_TRUE(WaitUntil([&] { return newest(4096, &read, &available) == 0; }));
    EXPECT_EQ(read, 4096u);
    EXPECT_GE(available, 4096);
    // At 50 ksps, 409/4096 × 50 ≈ 4.993, within one bin of 50/4096.
    EXPECT_NEAR(Scalar(DAL(QVTR_DAL_FFT_GetFund)), 409.0 / 4096.0 * 50.0, 50.0 / 4096.0);
    ASSERT_EQ(DAL(QVTR_DAL_IDNL_ContAcqCalculateHistInlDnl)(4096, &read, &available), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_IDNL_ContAcqCalculateHistogram)(4096, &read, &available), QVTR_API_OK);
    // The two-tone engine analyses the simulator's single tone but reports -25 for the missing
    // second tone.
    ASSERT_EQ(DAL(QVTR_DAL_FFT2_ContinuousAcqCalculate)(4096, &read, &available), kSecondToneMissing);

    // All four workers at once, then the blocking forms.
    ASSERT_EQ(DAL(QVTR_DAL_FFT_DoChunkContinuousAcqCalculate)(2048, 31, CallbackLog::Result), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_FFT2_DoChunkContinuousAcqCalculate)(2048, 32, CallbackLog::Result), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_IDNL_DoChunkContinuousAcqCalculate)(4096, 33, CallbackLog::Result), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_IDNL_DoChunkContinuousAcqHistogram)(512, 34, CallbackLog::Result), QVTR_API_OK);
    for (int32_t user : {31, 33, 34}) EXPECT_EQ(Await(user), 0) << user;
    EXPECT_EQ(Await(32), kSecondToneMissing);
    EXPECT_EQ(DAL(QVTR_DAL_FFT_GetChunkContinuousAcqCalculate)(1024), QVTR_API_OK);
    EXPECT_EQ(DAL(QVTR_DAL_FFT2_GetChunkContinuousAcqCalculate)(1024), kSecondToneMissing);
    EXPECT_EQ(DAL(QVTR_DAL_IDNL_GetChunkContinuousAcqCalculate)(4096), QVTR_API_OK);
    std::vector<uint8_t> input(2 * 1024);
    EXPECT_EQ(DAL(QVTR_DAL_FFT_GetInputSamples)(input.data(), 0, 1024), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_StopContinuousAcquisition)(), QVTR_API_OK);
}

TEST_F(ApiAnalysisThreadsTest, BusyEnginesRefuseUntilTheStopEndsTheWait) {
    StartSim();
    Load();
    ConnectBoard();
    StartContinuous();
    uint32_t read = 0;
    int32_t available = 0;
    std::vector<uint8_t> samples(2 * 4096);

    // A blocking single-tone chunk wait that never fills holds the engine: it is seen through
    // the input-sample getter, which claims nothing.
    std::atomic<int32_t> blocking{1};
    // This wait never fills at 50 ksps, so the single-tone engine stays held until the stop.
    std::thread waiter([&] { blocking = DAL(QVTR_DAL_FFT_GetChunkContinuousAcqCalculate)(kNeverReached); });
    EXPECT_TRUE(
        WaitUntil([&] { return blocking != 1 || DAL(QVTR_DAL_FFT_GetInputSamples)(samples.data(), 0, 16) == -340; }));
    // Every single-tone entry point is refused while held, including the analysis of caller
    // samples.
    EXPECT_EQ(DAL(QVTR_DAL_FFT_DoChunkContinuousAcqCalculate)(16, 42, CallbackLog::Result),
              QVTR_API_ERR_SAME_OPERATION_RUNNING);
    EXPECT_EQ(DAL(QVTR_DAL_FFT_GetChunkContinuousAcqCalculate)(16), QVTR_API_ERR_SAME_OPERATION_RUNNING);
    EXPECT_EQ(DAL(QVTR_DAL_FFT_ContinuousAcqCalculate)(16, &read, &available), QVTR_API_ERR_SAME_OPERATION_RUNNING);
    EXPECT_EQ(DAL(QVTR_DAL_FFT_PerformCalculation)(samples.data(), 0, 4096), QVTR_API_ERR_SAME_OPERATION_RUNNING);
    EXPECT_EQ(DAL(QVTR_DAL_FFT_SingleShotAcqCalculate)(16), QVTR_API_ERR_SAME_OPERATION_RUNNING);
    // The other engine is not held; its worker then holds it.
    EXPECT_TRUE(WaitUntil(
        [&] { return DAL(QVTR_DAL_FFT2_ContinuousAcqCalculate)(1024, &read, &available) == kSecondToneMissing; }));
    // The two-tone worker takes an endless wait as well, and the two-tone requests after it are
    // then refused.
    EXPECT_EQ(DAL(QVTR_DAL_FFT2_DoChunkContinuousAcqCalculate)(kNeverReached, 41, CallbackLog::Result), QVTR_API_OK);
    EXPECT_EQ(DAL(QVTR_DAL_FFT2_DoChunkContinuousAcqCalculate)(16, 45, CallbackLog::Result),
              QVTR_API_ERR_SAME_OPERATION_RUNNING);
    EXPECT_EQ(DAL(QVTR_DAL_FFT2_ContinuousAcqCalculate)(16, &read, &available), QVTR_API_ERR_SAME_OPERATION_RUNNING);

    // Histogram only running: INL/DNL refused, from every source.
    EXPECT_EQ(DAL(QVTR_DAL_IDNL_DoChunkContinuousAcqHistogram)(kNeverReached, 43, CallbackLog::Result), QVTR_API_OK);
    EXPECT_EQ(DAL(QVTR_DAL_IDNL_ContAcqCalculateHistInlDnl)(16, &read, &available),
              QVTR_API_ERR_SAME_OPERATION_RUNNING);
    EXPECT_EQ(DAL(QVTR_DAL_IDNL_DoChunkContinuousAcqCalculate)(16, 44, CallbackLog::Result),
              QVTR_API_ERR_SAME_OPERATION_RUNNING);
    EXPECT_EQ(DAL(QVTR_DAL_IDNL_PerformHistInlDnlCalculation)(samples.data(), 0, 4096),
              QVTR_API_ERR_SAME_OPERATION_RUNNING);
    // The plain histogram on caller samples is refused too, while the histogram worker holds its
    // engine.
    EXPECT_EQ(DAL(QVTR_DAL_IDNL_PerformHistogramCalculation)(samples.data(), 0, 4096),
              QVTR_API_ERR_SAME_OPERATION_RUNNING);
    EXPECT_EQ(DAL(QVTR_DAL_DeviceSelectPartNo)("TQS7430D-10"),
              QVTR_API_ERR_ACQUISITION_ONGOING);  // the acquisition first

    // The stop ends every wait, blocking or on a worker.
    EXPECT_EQ(blocking.load(), 1);
    // The stop ends the blocking waiter and both worker waits with the not-running code. The
    // refused users 42, 44 and 45 never call back.
    EXPECT_EQ(DAL(QVTR_DAL_StopContinuousAcquisition)(), QVTR_API_OK);
    waiter.join();
    EXPECT_EQ(blocking.load(), QVTR_API_ERR_CAQ_NOT_RUNNING);
    EXPECT_EQ(Await(41), QVTR_API_ERR_CAQ_NOT_RUNNING);
    EXPECT_EQ(Await(43), QVTR_API_ERR_CAQ_NOT_RUNNING);
    for (int32_t user : {42, 44, 45}) EXPECT_EQ(CallbackLog::Count(user), 0) << user;

    // Every flag is free again.
    EXPECT_NE(DAL(QVTR_DAL_FFT_ContinuousAcqCalculate)(16, &read, &available), QVTR_API_ERR_SAME_OPERATION_RUNNING);
    EXPECT_NE(DAL(QVTR_DAL_FFT2_ContinuousAcqCalculate)(16, &read, &available), QVTR_API_ERR_SAME_OPERATION_RUNNING);
    EXPECT_NE(DAL(QVTR_DAL_IDNL_ContAcqCalculateHistInlDnl)(16, &read, &available),
              QVTR_API_ERR_SAME_OPERATION_RUNNING);
    EXPECT_EQ(DAL(QVTR_DAL_DeviceSelectPartNo)("TQS7430D-10"), QVTR_API_OK);
}

TEST_F(ApiAnalysisThreadsTest, HistogramAcceptedWhileInlDnlRuns) {
    StartSim();
    Load();
    ConnectBoard();
    StartContinuous();
    uint32_t read = 0;
    int32_t available = 0;
    // The INL/DNL worker holds its flag, and the blocking INL/DNL form is refused. Plain
    // histograms, from the ring and from a worker, are still accepted.
    ASSERT_EQ(DAL(QVTR_DAL_IDNL_DoChunkContinuousAcqCalculate)(kNeverReached, 51, CallbackLog::Result), QVTR_API_OK);
    EXPECT_EQ(DAL(QVTR_DAL_IDNL_GetChunkContinuousAcqCalculate)(16), QVTR_API_ERR_SAME_OPERATION_RUNNING);
    // Polled until the ring holds the 1024 samples the histogram needs.
    ASSERT_TRUE(WaitUntil([&] { return DAL(QVTR_DAL_IDNL_ContAcqCalculateHistogram)(1024, &read, &available) == 0; }));
    ASSERT_EQ(DAL(QVTR_DAL_IDNL_DoChunkContinuousAcqHistogram)(256, 52, CallbackLog::Result), QVTR_API_OK);
    EXPECT_EQ(Await(52), 0);
    int32_t low = 0;
    EXPECT_EQ(DAL(QVTR_DAL_IDNL_GetHistMinCode)(&low), QVTR_API_OK);
    EXPECT_LT(low, 0);
    // Cleanup with the wait still pending: it ends, calls back, and nothing hangs.
    EXPECT_EQ(DAL(QVTR_DAL_Cleanup)(), QVTR_API_OK);
    EXPECT_EQ(Await(51), QVTR_API_ERR_CAQ_NOT_RUNNING);
}

TEST_F(ApiAnalysisThreadsTest, PartSelectionRefusedWhileAnAnalysisRuns) {
    Load();
    // A histogram of many caller samples keeps its flag for a while; the refusals are checked
    // between two sightings of that flag, so they fall inside the analysis.
    std::vector<uint8_t> many(2u << 22);
    // Fills the buffer with a fixed spread of byte values, the same on every run.
    for (size_t k = 0; k < many.size(); ++k) many[k] = static_cast<uint8_t>(k * 2654435761u >> 13);
    std::vector<uint8_t> probe(16);
    // Treats -340 from the input-sample getter as the sign that the histogram flag is held, as the
    // test above does.
    auto busy = [&] { return DAL(QVTR_DAL_IDNL_GetInputSamples)(probe.data(), 0, 4) == -340; };
    bool seen = false;
    // Up to 10 attempts, because a job can finish before its flag is ever seen.
    for (int attempt = 0; attempt < 10 && !seen; ++attempt) {
        std::atomic<bool> done{false};
        std::thread job([&] {
            EXPECT_EQ(DAL(QVTR_DAL_IDNL_PerformHistogramCalculation)(many.data(), 0, 1u << 22), QVTR_API_OK);
            done = true;
        });
        while (!done && !busy()) std::this_thread::yield();
        if (!done) {
            const int32_t select = DAL(QVTR_DAL_DeviceSelectPartNo)("TQS7410-05");
            const int32_t again = DAL(QVTR_DAL_IDNL_PerformHistogramCalculation)(probe.data(), 0, 8);
            // The flag must still be held after both calls. Only then did they surely fall inside
            // the analysis, and only then does the attempt count.
            if (busy()) {
                seen = true;
                EXPECT_EQ(select, QVTR_API_ERR_SAME_OPERATION_RUNNING);
                EXPECT_EQ(again, QVTR_API_ERR_SAME_OPERATION_RUNNING);
            }
        }
        job.join();
    }
    EXPECT_TRUE(seen);
    // Once the job has joined, the same part selection succeeds.
    EXPECT_EQ(DAL(QVTR_DAL_DeviceSelectPartNo)("TQS7410-05"), QVTR_API_OK);
}

}  // namespace
}  // namespace qvtr::test
