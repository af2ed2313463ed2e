// Callers' periodic callbacks, texts read on one thread while another replaces the board lists,
// and bootloader scans whose HTTP connection breaks while the keep-alive uses it, through the
// loaded library.
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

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

// The scan runs on the pump while the HTTP keep-alive posts its status requests.
TEST_F(ApiAttachedThreadsTest, ABrokenHttpScanGivesTheLinkCodeAndKeepsListsHostAndLink) {
    StartSim({"id=1,serial=QVB-ONE", "id=3,serial=QVB-BOOT,state=bootloader"});
    Load();
    ConnectHost();
    ASSERT_EQ(DAL(QVTR_DAL_HttpConnect)(), QVTR_API_OK);
    int32_t count = -1;
    ASSERT_EQ(DAL(QVTR_DAL_FindAttachedDevices)(&count), QVTR_API_OK);
    ASSERT_EQ(count, 2);
    struct Case {
        const char* fault;
        int32_t code;
    };
    const Case cases[] = {
        {"fault http close on=scan", QVTR_API_ERR_CONNECTION_SHUTDOWN},    // halfway through the reply
        {"fault http close 0 on=scan", QVTR_API_ERR_CONNECTION_SHUTDOWN},  // before any reply byte
        {"fault http reset on=scan", QVTR_API_ERR_CONNECTION_ABORTED},
        {"fault http reset 0 on=scan", QVTR_API_ERR_CONNECTION_ABORTED},
        {"fault http delay 11000 on=scan", QVTR_API_ERR_RX_TIMEOUT},  // past the 10 s reply deadline
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_EQ(Sim().Command(c.fault).rfind("ok", 0), 0u);
        count = -1;
        EXPECT_EQ(DAL(QVTR_DAL_FindAttachedDevices)(&count), c.code);
        EXPECT_EQ(count, -1);
        const char* serial = nullptr;
        EXPECT_EQ(DAL(QVTR_DAL_GetDeviceSN)(1, &serial), QVTR_API_OK);
        EXPECT_STREQ(serial, "QVB-ONE");
        bool bootloader = false;
        EXPECT_EQ(DAL(QVTR_DAL_IsBootloaderMode)(10001, &bootloader), QVTR_API_OK);
        EXPECT_TRUE(bootloader);
        bool connected = false;
        const char* host = nullptr;
        ASSERT_EQ(DAL(QVTR_DAL_HostGetConnectionStatus)(&connected, &host), QVTR_API_OK);
        EXPECT_TRUE(connected);
        EXPECT_STREQ(host, "127.0.0.1");
        bool open = false;
        int32_t port = 0;
        ASSERT_EQ(DAL(QVTR_DAL_HttpGetConnectionStatus)(&open, &port), QVTR_API_OK);
        EXPECT_TRUE(open);
        // The next scan goes out on a connection of its own.
        EXPECT_EQ(DAL(QVTR_DAL_FindAttachedDevices)(&count), QVTR_API_OK);
        EXPECT_EQ(count, 2);
    }
    EXPECT_EQ(DAL(QVTR_DAL_HttpDisconnect)(), QVTR_API_OK);
}

// Every request on a healthy HTTP link gets its own answer: scans of several threads wait for one
// another's requests, and a connect on the open link changes nothing of what is queued.
TEST_F(ApiAttachedThreadsTest, ScansOnAHealthyHttpLinkAllSucceedBesideOtherScansAndConnects) {
    StartSim({"id=1,serial=QVB-ONE"});
    Load(QVTR_LOG_LEVEL_ERROR);
    ConnectHost();
    ASSERT_EQ(DAL(QVTR_DAL_HttpConnect)(), QVTR_API_OK);
    auto scan = DAL(QVTR_DAL_FindAttachedDevices);
    auto connect = DAL(QVTR_DAL_HttpConnect);
    struct Case {
        const char* name;
        int scanners;
        int scansEach;
        bool connecting;
    };
    const Case cases[] = {
        {"one scanner beside connects", 1, 100, true},
        {"four scanners", 4, 500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> running{c.scanners};
        std::atomic<int> failed{0};
        std::atomic<int32_t> firstFailure{0};
        std::vector<std::thread> scanners;
        for (int t = 0; t < c.scanners; ++t) {
            scanners.emplace_back([&] {
                for (int i = 0; i < c.scansEach; ++i) {
                    int32_t count = -1;
                    const int32_t code = scan(&count);
                    if (code != QVTR_API_OK || count != 1) {
                        int32_t none = 0;
                        firstFailure.compare_exchange_strong(none, code);
                        ++failed;
                    }
                }
                --running;
            });
        }
        int connects = 0;
        while (c.connecting && running.load() > 0) {
            EXPECT_EQ(connect(), QVTR_API_OK);
            ++connects;
            std::this_thread::yield();
        }
        for (std::thread& t : scanners) t.join();
        EXPECT_EQ(failed.load(), 0) << "first failure: " << firstFailure.load();
        if (c.connecting) {
            EXPECT_GT(connects, 0);
        }
    }
}

}  // namespace
}  // namespace qvtr::test
