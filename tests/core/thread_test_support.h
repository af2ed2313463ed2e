// Waiting in threaded tests, and counting the threads of the process.
#pragma once

#include <functional>
#include <thread>

#include "platform/threads.h"
#include "tests/support/wait_until.h"

namespace qvtr {

using test::WaitUntil;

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
