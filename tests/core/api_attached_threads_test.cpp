// Callers' periodic callbacks, and texts read on one thread while another replaces the board
// lists, through the loaded library.
#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "tests/core/api_test_support.h"
#include "tests/core/thread_test_support.h"

namespace qvtr::test {
namespace {

class ApiAttachedThreadsTest : public ApiTest {
protected:
    void SetUp() override { CallbackLog::Reset(); }
};

// Set by the test before the callback can run, read on the timer's thread.
std::atomic<decltype(&QVTR_DAL_StopExternalTimer)> g_stopFromCallback{nullptr};
std::atomic<int32_t> g_stopFromCallbackResult{1};

// Recorded under the user value, with the timer id as the result.
void TimerFired(int32_t id, int32_t user) { CallbackLog::Result(user, id); }

void StopSelf(int32_t id, int32_t user) {
    g_stopFromCallbackResult = g_stopFromCallback.load()(id);
    CallbackLog::Result(user, id);
}

TEST_F(ApiAttachedThreadsTest, ExternalTimersCallBackWithTheIdTheyHandedOut) {
    Load();
    auto start = DAL(QVTR_DAL_StartExternalTimer);
    auto stop = DAL(QVTR_DAL_StopExternalTimer);
    int32_t fast = 0, slow = 0;
    ASSERT_EQ(start(&fast, 249, TimerFired, 31), 0);
    ASSERT_EQ(start(&slow, 250, TimerFired, 32), 0);
    EXPECT_EQ(fast, 10001);
    EXPECT_EQ(slow, 1);
    int32_t seen = 0;
    ASSERT_TRUE(CallbackLog::WaitFor(31, seen));
    EXPECT_EQ(seen, fast);
    ASSERT_TRUE(CallbackLog::WaitFor(32, seen));
    EXPECT_EQ(seen, slow);
    EXPECT_EQ(stop(fast), 0);
    EXPECT_EQ(stop(slow), 0);
    EXPECT_EQ(stop(12345), 0);  // no such timer: nothing to do

    // From inside its own callback a stop would wait for itself: refused instead.
    g_stopFromCallback = stop;
    int32_t self = 0;
    ASSERT_EQ(start(&self, 20, StopSelf, 33), 0);
    ASSERT_TRUE(CallbackLog::WaitFor(33, seen));
    EXPECT_EQ(g_stopFromCallbackResult.load(), QVTR_API_ERR_INVALID_REQUEST);
    EXPECT_EQ(stop(self), 0);
}

TEST_F(ApiAttachedThreadsTest, TextsStayIntactWhileAnotherThreadReplacesTheLists) {
    StartSim({"id=1,serial=QVB-FIRST-BOARD,desc=A board with a long description"});
    Load(QVTR_LOG_LEVEL_ERROR);
    ConnectHost();
    std::atomic<bool> done{false};
    std::thread refresher([&] {
        int32_t count = 0;
        for (int i = 0; i < 150; ++i) EXPECT_EQ(DAL(QVTR_DAL_FindAttachedDevices)(&count), QVTR_API_OK);
        done = true;
    });
    int reads = 0;
    while (!done) {
        const char* serial = nullptr;
        const char* name = nullptr;
        bool connected = false;
        const char* host = nullptr;
        ASSERT_EQ(DAL(QVTR_DAL_GetDeviceSN)(1, &serial), QVTR_API_OK);
        ASSERT_EQ(DAL(QVTR_DAL_GetBridgeName)(1, &name), QVTR_API_OK);
        ASSERT_EQ(DAL(QVTR_DAL_HostGetConnectionStatus)(&connected, &host), QVTR_API_OK);
        EXPECT_STREQ(serial, "QVB-FIRST-BOARD");
        EXPECT_STREQ(name, "A board with a long description");
        EXPECT_STREQ(host, "127.0.0.1");
        ++reads;
    }
    refresher.join();
    EXPECT_GT(reads, 0);
}

}  // namespace
}  // namespace qvtr::test
