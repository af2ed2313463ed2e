// Load, cleanup and unload of the library: building the root once, handing it to the exports,
// and tearing it down so that no library thread outlives it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qvtr {

class DeviceAccess;

std::unique_ptr<DeviceAccess> MakeDeviceAccess();

class DalLifecycle {
public:
    using RootFactory = std::unique_ptr<DeviceAccess> (*)();

    explicit DalLifecycle(RootFactory makeRoot = MakeDeviceAccess);
    ~DalLifecycle();  // tears down a root that is still up

    DalLifecycle(const DalLifecycle&) = delete;
    DalLifecycle& operator=(const DalLifecycle&) = delete;

    // Sets the log level to errors only and builds the root, at most once per lifecycle. A
    // failing build is reported on the error stream and the debugger output; the exports that
    // need the root then refuse with API_ERR_INVALID_REQUEST, and the host process goes on.
    void Init();

    // Withdraws the root from the exports, ends the waits of the export calls still running (a chunk read
    // returns API_ERR_CAQ_NOT_RUNNING, a single shot API_ERR_CONNECTION_SHUTDOWN) and waits for those calls,
    // stops the library's threads and deletes the root; 0, also when there is no root. Refused with API_ERR_INVALID_REQUEST on a
    // library thread or inside an export call (a callback), which it would wait for.
    int32_t Cleanup(bool wait);

    // The unload hook: the same teardown when no cleanup came first, then the exit lines.
    void Detach();

    bool HasRoot() const { return exported_.load() != nullptr; }

private:
    friend class RootAccess;
    DeviceAccess* EnterCall();  // null when there is no root
    void LeaveCall();
    bool InCallOnThisThread();
    bool AnyCallHoldsRoot();

    RootFactory makeRoot_;
    std::mutex creation_;  // Init and Cleanup
    bool created_ = false;
    std::unique_ptr<DeviceAccess> root_;
    std::atomic<DeviceAccess*> exported_{nullptr};
    std::mutex calls_;
    struct Caller {
        std::thread::id thread;
        bool holdsRoot;
    };
    std::vector<Caller> callers_;  // one entry per export call in progress
};

// The library's own lifecycle, in storage that is never destroyed.
DalLifecycle& TheDalLifecycle();

void DalInit();
int32_t DalCleanup(bool wait);
void DalDetach();

}  // namespace qvtr
