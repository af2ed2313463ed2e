// A clean-up that meets another thread waiting in a blocking export: it ends that wait instead of
// waiting for it, and both return within the clean-up's usual time.
#include <chrono>
#include <cstdint>
#include <functional>
#include <iostream>
#include <thread>
#include <vector>

#include "tests/core/api_test_support.h"
#include "tests/support/wait_until.h"

namespace qvtr::test {
namespace {

using Clock = std::chrono::steady_clock;

// Far more than the board delivers before the clean-up: the wait would last half a minute.
constexpr uint32_t kLargeCount = 30 * 1000 * 1000;
constexpr size_t kLargestSampleBytes = 3;
constexpr int32_t kMoreThanTheRing = 60 * 1000 * 1000;
// The clean-up stops the acquisition, disconnects and joins the library's threads.
constexpr int64_t kUsualCleanupMs = 5000;

class ApiCleanupWaitsThreadsTest : public ApiTest {
protected:
    void SetUp() override {
        StartSim();
        Load(QVTR_LOG_LEVEL_ERROR);
        ConnectBoard();
        buffer_.resize(size_t{kLargeCount} * kLargestSampleBytes);
    }

    // Starts the blocking call on a thread of its own, waits until it waits, cleans up.
    void ExpectCleanupToEndTheWait(const std::function<int32_t()>& blockingCall, const std::function<bool()>& isWaiting,
                                   int32_t expectedCode) {
        int32_t code = 1;
        std::thread caller([&] { code = blockingCall(); });
        const bool waiting = WaitUntil(isWaiting);
        const auto start = Clock::now();
        const int32_t cleanup = DAL(QVTR_DAL_Cleanup)();
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        caller.join();
        std::cout << "Cleanup beside a waiting call: " << took << " ms, the call ended with " << code << "\n";
        EXPECT_TRUE(waiting);
        EXPECT_EQ(cleanup, QVTR_API_OK);
        EXPECT_LT(took, kUsualCleanupMs);
        EXPECT_EQ(code, expectedCode);
    }

    std::vector<uint8_t> buffer_;
};

TEST_F(ApiCleanupWaitsThreadsTest, CleanupEndsAChunkReadThatWaitsForTheRing) {
    ASSERT_EQ(DAL(QVTR_DAL_StartContinuousAcquisition)(0), QVTR_API_OK);
    auto chunk = DAL(QVTR_DAL_GetChunkContinuousAcquisition);
    auto read = DAL(QVTR_DAL_GetContinuousAcquisition);
    ExpectCleanupToEndTheWait([&] { return chunk(buffer_.data(), static_cast<int32_t>(kLargeCount)); },
                              [&] {
                                  // A read too large for the ring is refused without touching it, after the
                                  // test that gives this code while a blocking read waits.
                                  uint8_t one[kLargestSampleBytes];
                                  int32_t got = 0, available = 0;
                                  return read(one, kMoreThanTheRing, &got, &available) ==
                                         QVTR_API_ERR_RING_ACQUISITION_RUNNING;
                              },
                              QVTR_API_ERR_CAQ_NOT_RUNNING);
}

TEST_F(ApiCleanupWaitsThreadsTest, CleanupEndsABlockingSingleShot) {
    auto shot = DAL(QVTR_DAL_GetSingleShotAcquisition);
    auto running = DAL(QVTR_DAL_IsSingleShotAcquisition);
    ExpectCleanupToEndTheWait([&] { return shot(buffer_.data(), kLargeCount); },
                              [&] {
                                  bool on = false;
                                  return running(&on) == QVTR_API_OK && on;
                              },
                              QVTR_API_ERR_CONNECTION_SHUTDOWN);
}

}  // namespace
}  // namespace qvtr::test
