// Waiting in the desktop tests for a state that the library's threads reach: the event loop runs
// meanwhile, since their completions arrive as queued calls on the UI thread.
#pragma once

#include <QTest>

#include <utility>

namespace vrlgui::test {

// Runs the event loop until the condition holds or the time is up; the limit only guards against
// a hang, so a passing test never waits for it.
template <typename Condition>
bool waitFor(Condition&& condition, int timeoutMs = 20000) {
    return QTest::qWaitFor(std::forward<Condition>(condition), timeoutMs);
}

}  // namespace vrlgui::test
