// Waiting in threaded tests, and counting the threads of the process.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "platform/threads.h"

namespace qvtr {

// Waits for a condition that the code under test makes true; the limit only guards a hang.
inline bool WaitUntil(const std::function<bool()>& condition) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The thread count to come back to. A first thread is started and joined before counting, so that
// helper threads a sanitizer starts with it are already there.
inline int BaselineThreadCount() {
    std::thread([] {}).join();
    return vrl::platform::CountProcessThreads();
}

// A joined thread may linger briefly in the process listing.
inline bool ThreadCountSettlesAt(int expected) {
    return WaitUntil([expected] { return vrl::platform::CountProcessThreads() == expected; });
}

}  // namespace qvtr
