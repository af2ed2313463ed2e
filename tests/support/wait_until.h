// Waiting in tests for a state that the code under test reaches on threads of its own.
#pragma once

#include <chrono>
#include <thread>

namespace qvtr::test {

// Tests the condition every 2 ms until it holds, and once more at the limit; the limit only
// guards against a hang, so a passing test never waits for it.
template <typename Condition>
bool WaitUntil(Condition&& condition, int limitMs = 10000) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace qvtr::test
