/*
 * Turns SIGINT and SIGTERM into an atomic flag that the handler sets and the rest of the program
 * polls, either once or by sleeping in slices of at most 50 ms.
 */
#include "platform/stop_signal.h"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace vrl::platform {
namespace {

std::atomic<bool> g_stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

// The handler does nothing but a lock-free atomic store, as the static_assert requires.
void OnStopSignal(int) { g_stopRequested.store(true); }

}  // namespace

void InstallStopSignalHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, nullptr);
        ::sigaction(SIGTERM, &action, nullptr);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGPIPE, &ignore, nullptr);
    });
}

bool StopSignalReceived() { return g_stopRequested.load(); }

bool WaitForStopSignal(int32_t waitMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs < 0 ? 0 : waitMs);
    while (!g_stopRequested.load()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // For example, waitMs 120 checks the flag every 50 ms and returns false about 150 ms in,
        // because the deadline is only tested between sleeps.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int32_t>(waitMs < 0 ? 50 : waitMs, 50)));
    }
    return true;
}

}  // namespace vrl::platform
