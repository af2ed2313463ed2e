/*
 * Tests DalLifecycle, which builds the library root in Init and destroys it in Cleanup, while
 * RootAccess gives a caller the root for the length of one call. A factory that throws is reported
 * on stderr and through the debug sink, and leaves no root. Cleanup ends the root's threads, and a
 * later Init on the same lifecycle builds nothing. Cleanup is refused on a library thread, or
 * while the calling thread holds a RootAccess. Otherwise it refuses new access at once but waits
 * for accesses already under way.
 */
#include "dal/core/root/dal_lifecycle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "dal/core/log/log.h"
#include "dal/core/qvtr_dal.h"
#include "dal/core/root/device_access.h"
#include "dal/core/root/root_access.h"
#include "dal/link/device_comm.h"
#include "platform/debug_output.h"
#include "platform/threads.h"
#include "thread_test_support.h"

namespace qvtr {
namespace {

// A logic_error and a runtime_error produce different message prefixes, and both are checked.
std::unique_ptr<DeviceAccess> ThrowLogicError() { throw std::logic_error("bad catalogue"); }
std::unique_ptr<DeviceAccess> ThrowRuntimeError() { throw std::runtime_error("no memory for the ring"); }

TEST(DalLifecycleThreadsTest, AFailedBuildIsReportedAndLeavesTheExportsRefusing) {
    struct Case {
        DalLifecycle::RootFactory make;
        const char* text;
    } cases[] = {{ThrowLogicError, "Exception (logic error): bad catalogue\n"},
                 {ThrowRuntimeError, "Exception: no memory for the ring\n"}};
    for (const Case& c : cases) {
        std::string debug;
        // The sink is installed before Init so the debug copy of the message is caught, and
        // removed before any check runs.
        vrl::platform::SetDebugOutputSink([&](std::string_view text) { debug.append(text); });
        DalLifecycle lifecycle(c.make);
        ::testing::internal::CaptureStderr();
        lifecycle.Init();
        std::string error = ::testing::internal::GetCapturedStderr();
        vrl::platform::SetDebugOutputSink(nullptr);
        EXPECT_EQ(error, c.text);
        EXPECT_NE(debug.find(c.text), std::string::npos) << debug;
        EXPECT_FALSE(lifecycle.HasRoot());
        EXPECT_FALSE(RootAccess(lifecycle));
        // Cleanup with no root still returns 0.
        EXPECT_EQ(lifecycle.Cleanup(true), 0);
    }
    // After the failed builds, the log level is expected to stand at LOG_ERROR.
    EXPECT_EQ(GetLogLevel(), LOG_ERROR);
}

TEST(DalLifecycleThreadsTest, CleanupEndsTheRootThreadsAndTheRootIsBuiltOncePerLoad) {
    // The thread count is taken before any root exists, so settling back to it proves every root
    // thread ended.
    const int before = BaselineThreadCount();
    DalLifecycle lifecycle;
    lifecycle.Init();
    ASSERT_TRUE(lifecycle.HasRoot());
    {
        RootAccess root(lifecycle);
        ASSERT_TRUE(root);
        EXPECT_TRUE(root->Comm().PumpTimer().IsRunning());
        EXPECT_EQ(root->BinFolder(), root->InstallFolder() + "/bin");
        EXPECT_EQ(root->ServiceStartCommand(), root->BinFolder() + "/start_service");
    }
    EXPECT_GT(vrl::platform::CountProcessThreads(), before);
    EXPECT_EQ(lifecycle.Cleanup(true), 0);
    EXPECT_FALSE(RootAccess(lifecycle));
    EXPECT_TRUE(ThreadCountSettlesAt(before));
    lifecycle.Init();  // only a reload builds a new root
    EXPECT_FALSE(lifecycle.HasRoot());
    EXPECT_EQ(lifecycle.Cleanup(true), 0);
}

TEST(DalLifecycleThreadsTest, CleanupOnALibraryThreadOrInsideAnExportIsRefusedAtOnce) {
    DalLifecycle lifecycle;
    lifecycle.Init();
    std::atomic<int32_t> onLibraryThread{1};
    // The ModuleThreadScope marks this thread as one of the library's own, which is why its
    // Cleanup is refused and the root survives.
    std::thread callback([&] {
        vrl::platform::ModuleThreadScope scope;
        onLibraryThread.store(lifecycle.Cleanup(true));
    });
    callback.join();
    EXPECT_EQ(onLibraryThread.load(), QVTR_API_ERR_INVALID_REQUEST);
    EXPECT_TRUE(lifecycle.HasRoot());
    {
        RootAccess root(lifecycle);  // a callback run from within an export on this thread
        EXPECT_EQ(lifecycle.Cleanup(true), QVTR_API_ERR_INVALID_REQUEST);
    }
    EXPECT_TRUE(lifecycle.HasRoot());
    EXPECT_EQ(lifecycle.Cleanup(true), 0);
}

TEST(DalLifecycleThreadsTest, CleanupWaitsForExportCallsUnderWay) {
    DalLifecycle lifecycle;
    lifecycle.Init();
    std::atomic<bool> holding{false}, release{false}, cleaned{false};
    // The initial value 99 lets the test tell whether the held call ever stored the queue size.
    std::atomic<size_t> queuedWhileCleaning{99};
    std::thread call([&] {
        RootAccess root(lifecycle);
        ASSERT_TRUE(root);
        holding.store(true);
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        queuedWhileCleaning.store(root->Comm().Queue().Size());  // the root is still whole
    });
    ASSERT_TRUE(WaitUntil([&] { return holding.load(); }));
    std::thread cleanup([&] {
        EXPECT_EQ(lifecycle.Cleanup(true), 0);
        cleaned.store(true);
    });
    // The root is reported gone as soon as Cleanup starts, yet Cleanup does not return while the
    // earlier RootAccess is still held.
    ASSERT_TRUE(WaitUntil([&] { return !lifecycle.HasRoot(); }));
    EXPECT_FALSE(RootAccess(lifecycle));  // new calls are refused at once
    EXPECT_FALSE(cleaned.load());
    release.store(true);
    call.join();
    cleanup.join();
    EXPECT_TRUE(cleaned.load());
    // The held call could still use the root during cleanup, and found its queue empty.
    EXPECT_EQ(queuedWhileCleaning.load(), 0u);
}

}  // namespace
}  // namespace qvtr
