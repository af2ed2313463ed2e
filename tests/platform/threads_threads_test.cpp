/*
 * Checks CountProcessThreads against a thread started and held alive by the test, and checks that
 * ModuleThreadScope marks only the thread that holds it, and only while the scope lives.
 */
#include "platform/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace vrl::platform {
namespace {

TEST(ThreadsTest, CountsTheThreadsOfTheProcess) {
    std::thread([] {}).join();  // helper threads a sanitizer starts with the first thread
    const int before = CountProcessThreads();
    ASSERT_GE(before, 1);
    std::atomic<bool> release{false};
    std::thread t([&] {
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // The thread spins until release is set, so it is still alive when it is counted.
    EXPECT_EQ(CountProcessThreads(), before + 1);
    release.store(true);
    t.join();
}

TEST(ThreadsTest, ModuleThreadsAreMarkedWhileTheirScopeLives) {
    EXPECT_FALSE(IsModuleThread());
    std::atomic<bool> inside{false}, after{true}, otherThread{true};
    std::thread t([&] {
        {
            ModuleThreadScope scope;
            inside.store(IsModuleThread());
            // A thread started inside the scope is not marked; the mark does not pass to new
            // threads.
            std::thread other([&] { otherThread.store(IsModuleThread()); });
            other.join();
        }
        after.store(IsModuleThread());
    });
    t.join();
    EXPECT_TRUE(inside.load());
    EXPECT_FALSE(otherThread.load());
    EXPECT_FALSE(after.load());
    EXPECT_FALSE(IsModuleThread());
}

}  // namespace
}  // namespace vrl::platform
