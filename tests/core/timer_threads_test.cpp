/*
 * Runs Timer with Start, where passes happen on a serving thread of the timer. It checks racing
 * starts, stop and destruction right after a start, callbacks that disable, stop or start their
 * own timer, the log lines at thread start and exit, and the module-thread marking. Process thread
 * counts are measured against BaselineThreadCount and checked with ThreadCountSettlesAt, and
 * WaitUntil polls conditions. Callbacks touch test state only through atomics or a mutex, because
 * they run on the serving thread while the test thread reads.
 */
#include "dal/core/timer/timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dal/core/log/log.h"
#include "platform/debug_output.h"
#include "platform/threads.h"
#include "thread_test_support.h"

namespace qvtr {
namespace {

// The atomic counterpart of Count, for callbacks that run on the serving thread.
void CountAtomic(uint32_t, void* user) { static_cast<std::atomic<int>*>(user)->fetch_add(1); }

struct ThreadIds {
    std::mutex lock;
    std::set<std::thread::id> ids;
    std::atomic<int> passes{0};
};

// Records the thread of every pass under the mutex. passes is atomic so WaitUntil can poll it
// without taking the lock.
void RecordThread(uint32_t, void* user) {
    auto* t = static_cast<ThreadIds*>(user);
    std::lock_guard<std::mutex> guard(t->lock);
    t->ids.insert(std::this_thread::get_id());
    t->passes.fetch_add(1);
}

TEST(TimerThreadsTest, ConcurrentStartsLeaveOneServingThread) {
    const int before = BaselineThreadCount();
    ThreadIds seen;
    {
        Timer timer;
        timer.AddTimer(0, RecordThread, &seen);
        std::vector<std::thread> starters;
        // Four threads make 80 Start calls between them. Afterwards the process may have only one
        // extra thread, and every pass must report the same thread id.
        for (int i = 0; i < 4; ++i) {
            starters.emplace_back([&] {
                for (int k = 0; k < 20; ++k) timer.Start(1);
            });
        }
        for (auto& s : starters) s.join();
        ASSERT_TRUE(WaitUntil([&] { return seen.passes.load() >= 20; }));
        EXPECT_EQ(vrl::platform::CountProcessThreads(), before + 1);
        // Stop(true) waits for the serving thread to end, so IsRunning is already false on return.
        timer.Stop(true);
        EXPECT_FALSE(timer.IsRunning());
    }
    // The ids are read after the timer's destruction, when no callback can still insert.
    std::lock_guard<std::mutex> guard(seen.lock);
    EXPECT_EQ(seen.ids.size(), 1u);
    EXPECT_TRUE(ThreadCountSettlesAt(before));
}

TEST(TimerThreadsTest, StopAndDestructionRightAfterStartLeaveNoThread) {
    const int before = BaselineThreadCount();
    std::atomic<int> n{0};
    for (int i = 0; i < 100; ++i) {
        auto timer = std::make_unique<Timer>();
        timer->AddTimer(0, CountAtomic, &n);
        timer->Start(1);
        // Stop(false) returns without waiting. The repeated start, the quick teardown and 100
        // rounds of it must still end with no thread left over.
        timer->Stop(false);
        timer->Start(1);  // waits for the stopping thread, then serves anew
        EXPECT_TRUE(timer->IsRunning());
        // Destruction while serving must end the thread as well.
        timer.reset();
    }
    EXPECT_TRUE(ThreadCountSettlesAt(before));
}

struct Blocking {
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    std::atomic<int> fired{0};
};

void BlockOnce(uint32_t, void* user) {
    auto* b = static_cast<Blocking*>(user);
    b->fired.fetch_add(1);
    b->entered.store(true);
    while (!b->release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(TimerThreadsTest, DisablingDuringItsCallbackLetsItFinishAndStopsIt) {
    Timer timer;
    Blocking blocking;
    std::atomic<int> passes{0};
    uint32_t id = timer.AddTimer(0, BlockOnce, &blocking);
    timer.AddTimer(0, CountAtomic, &passes);
    timer.Start(1);
    ASSERT_TRUE(WaitUntil([&] { return blocking.entered.load(); }));
    EXPECT_TRUE(timer.IsInCallback(id));
    // The call returns while BlockOnce is still looping, which is why release is set only
    // afterwards.
    EXPECT_TRUE(timer.DisableTimer(id));  // does not wait for the callback
    blocking.release.store(true);
    // Returns once BlockOnce has left its callback. From then on the disabled entry must not fire,
    // while the CountAtomic entry shows that passes go on.
    timer.WaitWhileInCallback(id);
    int after = passes.load();
    ASSERT_TRUE(WaitUntil([&] { return passes.load() >= after + 3; }));
    EXPECT_EQ(blocking.fired.load(), 1);
}

struct SelfStop {
    Timer* timer = nullptr;
    std::atomic<int> fired{0};
};

void StopOwnTimer(uint32_t, void* user) {
    auto* s = static_cast<SelfStop*>(user);
    s->fired.fetch_add(1);
    s->timer->Stop(true);  // cannot wait for itself: the thread ends after this pass
}

TEST(TimerThreadsTest, ACallbackMayStopItsOwnTimer) {
    Timer timer;
    SelfStop self;
    self.timer = &timer;
    timer.AddTimer(0, StopOwnTimer, &self);
    timer.Start(1);
    // The serving thread ends after the pass whose callback called Stop, so IsRunning turns false
    // without anyone joining from outside.
    ASSERT_TRUE(WaitUntil([&] { return !timer.IsRunning(); }));
    EXPECT_EQ(self.fired.load(), 1);
    // A second Start serves the same entry again, which fires once more and stops the timer again.
    timer.Start(1);  // entries survive stop and start
    ASSERT_TRUE(WaitUntil([&] { return self.fired.load() == 2 && !timer.IsRunning(); }));
}

struct Restarter {
    Timer* timer = nullptr;
    std::atomic<int> fired{0};
};

void StartOwnTimer(uint32_t, void* user) {
    auto* r = static_cast<Restarter*>(user);
    r->fired.fetch_add(1);
    // Start on a timer that is already serving is called from its own serving thread each pass. It
    // must not block, since fired keeps rising.
    r->timer->Start(1);
}

TEST(TimerThreadsTest, AStopWithWaitEndsATimerWhoseCallbackStartsIt) {
    Timer timer;
    Restarter restarter;
    restarter.timer = &timer;
    timer.AddTimer(0, StartOwnTimer, &restarter);
    timer.Start(1);
    ASSERT_TRUE(WaitUntil([&] { return restarter.fired.load() >= 3; }));
    // Stop(true) from the test thread ends the serving even though every pass calls Start.
    timer.Stop(true);
    EXPECT_FALSE(timer.IsRunning());
}

TEST(TimerThreadsTest, DestroyingAServingTimerReturnsAfterItsExitLine) {
    std::mutex lock;
    std::string captured;
    // All debug output goes into captured under the mutex, because the serving thread writes to
    // it. The level is raised to debug so the start and exit lines are emitted.
    vrl::platform::SetDebugOutputSink([&](std::string_view text) {
        std::lock_guard<std::mutex> guard(lock);
        captured.append(text);
    });
    const int32_t level = GetLogLevel();
    SetLogLevel(LOG_DEBUG);
    {
        Timer timer;
        timer.SetName("High-Speed");
        timer.SetDescription("Fast External Timer");
        std::atomic<int> n{0};
        timer.AddTimer(0, CountAtomic, &n);
        timer.Start(5);
        ASSERT_TRUE(WaitUntil([&] { return n.load() > 0; }));
    }
    SetLogLevel(level);
    vrl::platform::SetDebugOutputSink(nullptr);
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_NE(captured.find("Starting 'High-Speed' timers thread (Fast External Timer)..."), std::string::npos);
    EXPECT_NE(captured.find("Exit 'High-Speed' timers thread (Fast External Timer)..."), std::string::npos);
}

TEST(TimerThreadsTest, ServingThreadsCountAsModuleThreads) {
    Timer timer;
    std::atomic<bool> onModuleThread{false};
    std::atomic<bool> done{false};
    struct Probe {
        std::atomic<bool>* flag;
        std::atomic<bool>* done;
    } probe{&onModuleThread, &done};
    timer.AddTimer(
        0,
        [](uint32_t, void* user) {
            auto* p = static_cast<Probe*>(user);
            // Reports from the serving thread whether it counts as a module thread. The test
            // thread itself must not count as one.
            p->flag->store(vrl::platform::IsModuleThread());
            p->done->store(true);
        },
        &probe);
    timer.Start(1);
    ASSERT_TRUE(WaitUntil([&] { return done.load(); }));
    EXPECT_TRUE(onModuleThread.load());
    EXPECT_FALSE(vrl::platform::IsModuleThread());
}

}  // namespace
}  // namespace qvtr
