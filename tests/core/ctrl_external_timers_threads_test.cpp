// The callers' periodic callbacks: ids, threads, and starts or stops from inside a callback.
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "dal/core/ctrl/external_timers.h"
#include "dal/core/qvtr_dal.h"
#include "tests/support/wait_until.h"

namespace qvtr {
namespace {

using test::WaitUntil;

// The counters are atomic because timer threads write them while the test thread reads them.
struct Seen {
    std::atomic<int> calls{0};
    std::atomic<int32_t> id{0};
    std::atomic<int32_t> user{0};
};

// Slot 0 is filled by RecordFirst and slot 1 by RecordSecond.
Seen gSeen[2];

void Record(int which, int32_t id, int32_t user) {
    gSeen[which].id = id;
    gSeen[which].user = user;
    ++gSeen[which].calls;
}
void RecordFirst(int32_t id, int32_t user) { Record(0, id, user); }
void RecordSecond(int32_t id, int32_t user) { Record(1, id, user); }

class ExternalTimersTest : public ::testing::Test {
protected:
    // The globals are reset before each test, so counts and ids never carry over from an earlier
    // test.
    void SetUp() override {
        for (Seen& s : gSeen) {
            s.calls = 0;
            s.id = 0;
            s.user = 0;
        }
    }
};

// Each callback receives the id its Start returned, and its user value unchanged, including the
// negative value -3.
TEST_F(ExternalTimersTest, CallbackGetsTheIdItWasGivenAndItsUserValue) {
    ExternalTimers fast(ExternalTimers::Kind::Fast);
    ExternalTimers slow(ExternalTimers::Kind::Slow);
    int32_t fastId = 0;
    int32_t slowId = 0;
    ASSERT_EQ(fast.Start(249, &RecordFirst, 7, fastId), 0);
    ASSERT_EQ(slow.Start(250, &RecordSecond, -3, slowId), 0);
    EXPECT_EQ(fastId, 10001);
    EXPECT_EQ(slowId, 1);
    // A new entry fires on the first pass.
    ASSERT_TRUE(WaitUntil([] { return gSeen[0].calls > 0 && gSeen[1].calls > 0; }));
    EXPECT_EQ(gSeen[0].id, 10001);
    EXPECT_EQ(gSeen[0].user, 7);
    EXPECT_EQ(gSeen[1].id, 1);
    EXPECT_EQ(gSeen[1].user, -3);
}

// Two 5 ms entries share one fast thread. Stopping the first keeps the thread serving the second,
// and the first's count stays frozen while the second advances by more than two calls.
TEST_F(ExternalTimersTest, LastStopEndsTheThreadAndNoCallbackFollows) {
    ExternalTimers fast(ExternalTimers::Kind::Fast);
    int32_t first = 0;
    int32_t second = 0;
    ASSERT_EQ(fast.Start(5, &RecordFirst, 1, first), 0);
    ASSERT_EQ(fast.Start(5, &RecordSecond, 2, second), 0);
    EXPECT_EQ(second, 10002);
    ASSERT_TRUE(WaitUntil([] { return gSeen[0].calls > 2 && gSeen[1].calls > 2; }));

    EXPECT_EQ(fast.Stop(first), 0);
    const int afterStop = gSeen[0].calls;
    EXPECT_TRUE(fast.IsServing());
    const int secondBefore = gSeen[1].calls;
    ASSERT_TRUE(WaitUntil([&] { return gSeen[1].calls > secondBefore + 2; }));
    EXPECT_EQ(gSeen[0].calls, afterStop);

    // Stopping the last entry ends the thread and leaves no entries.
    EXPECT_EQ(fast.Stop(second), 0);
    EXPECT_FALSE(fast.IsServing());
    EXPECT_EQ(fast.EntryCount(), 0u);

    // The freed id is given again and the thread comes back.
    int32_t again = 0;
    // The freed id 10001 is handed out again, and Start brings the thread back.
    ASSERT_EQ(fast.Start(5, &RecordFirst, 3, again), 0);
    EXPECT_EQ(again, 10001);
    EXPECT_TRUE(fast.IsServing());
    ASSERT_TRUE(WaitUntil([] { return gSeen[0].user == 3; }));
}

// Stopping an id that was never issued (42) still returns 0 and leaves the one real entry and its
// thread in place.
TEST_F(ExternalTimersTest, UnknownIdChangesNothingButAnEmptyTimerStops) {
    ExternalTimers slow(ExternalTimers::Kind::Slow);
    int32_t id = 0;
    ASSERT_EQ(slow.Start(300, &RecordFirst, 0, id), 0);
    EXPECT_EQ(slow.Stop(42), 0);
    EXPECT_EQ(slow.EntryCount(), 1u);
    EXPECT_TRUE(slow.IsServing());
    EXPECT_EQ(slow.Stop(id), 0);
    EXPECT_FALSE(slow.IsServing());
}

// A null callback is refused with QVTR_API_ERR_INVALID_INPUT before anything is written: the id
// keeps its -5 and no thread starts.
TEST_F(ExternalTimersTest, NullCallbackIsRefused) {
    ExternalTimers slow(ExternalTimers::Kind::Slow);
    int32_t id = -5;
    EXPECT_EQ(slow.Start(300, nullptr, 0, id), QVTR_API_ERR_INVALID_INPUT);
    EXPECT_EQ(id, -5);
    EXPECT_FALSE(slow.IsServing());
}

// Starting or stopping from inside a callback would wait for the pass that runs the callback.
ExternalTimers* gFast = nullptr;
ExternalTimers* gSlow = nullptr;
// These hold the return codes of the Stop and Start calls made from inside the callback.
std::atomic<int32_t> gOwnStop{0};
std::atomic<int32_t> gOwnStart{0};
std::atomic<int32_t> gCrossStart{0};
std::atomic<int> gInsideCalls{0};

// Only the first call tries the stop and the two starts; the counter keeps growing on later calls,
// so the test can see that the timer kept running.
void StartStopInside(int32_t id, int32_t) {
    if (gInsideCalls++ == 0) {
        int32_t other = 0;
        gOwnStop = gFast->Stop(id);
        gOwnStart = gFast->Start(5, &RecordFirst, 0, other);
        gCrossStart = gSlow->Start(500, &RecordFirst, 0, other);
    }
}

// A stop of the callback's own entry, a start on its own group and a start on the other group are
// all refused with QVTR_API_ERR_INVALID_REQUEST. Afterwards the fast group still holds its one
// entry and the slow group holds none.
TEST_F(ExternalTimersTest, StartOrStopFromInsideACallbackIsRefused) {
    ExternalTimers fast(ExternalTimers::Kind::Fast);
    ExternalTimers slow(ExternalTimers::Kind::Slow);
    gFast = &fast;
    gSlow = &slow;
    gInsideCalls = 0;
    int32_t id = 0;
    ASSERT_EQ(fast.Start(5, &StartStopInside, 0, id), 0);
    ASSERT_TRUE(WaitUntil([] { return gInsideCalls > 1; }));
    EXPECT_EQ(gOwnStop, QVTR_API_ERR_INVALID_REQUEST);
    EXPECT_EQ(gOwnStart, QVTR_API_ERR_INVALID_REQUEST);
    EXPECT_EQ(gCrossStart, QVTR_API_ERR_INVALID_REQUEST);
    EXPECT_EQ(fast.EntryCount(), 1u);
    EXPECT_EQ(slow.EntryCount(), 0u);
    // The same Stop succeeds from the test thread, which is outside any callback.
    EXPECT_EQ(fast.Stop(id), 0);
    EXPECT_FALSE(fast.IsServing());
}

}  // namespace
}  // namespace qvtr
