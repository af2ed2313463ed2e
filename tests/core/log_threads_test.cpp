/*
 * Runs the logger from several threads against the shared fixture's capture. In the first test
 * four threads each log 200 error lines, and every captured line must be whole and 800 must
 * arrive, so a prefix and its text are never split by another writer. The second shows that
 * LogTakeChannel blocks while both channels are taken and returns the one freed by a flush.
 */
#include "dal/core/log/log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "log_test_support.h"

namespace qvtr {
namespace {

using LogThreadsTest = LogFixture;

TEST_F(LogThreadsTest, LinesFromManyThreadsDoNotInterleave) {
    SetLogLevel(LOG_ERROR);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) LogMessage(LOG_ERROR, "thread %d line %d", t, i);
        });
    }
    for (auto& t : threads) t.join();
    std::istringstream lines(Take());
    std::regex whole(R"(^\d\d:\d\d:\d\d:\d\d\d  ERR : thread \d line \d+$)");
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) EXPECT_TRUE(std::regex_match(line, whole)) << line;
    EXPECT_EQ(count, 800);
}

TEST_F(LogThreadsTest, TakingAChannelWaitsWhileBothAreBusy) {
    int a = LogTakeChannel();
    int b = LogTakeChannel();
    std::atomic<int> third{-1};
    std::thread waiter([&] { third.store(LogTakeChannel()); });
    // Had the waiter not blocked, third would already hold an index after this pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(third.load(), -1);
    LogFlushChannel(b, LOG_NONE);
    waiter.join();
    EXPECT_EQ(third.load(), b);
    LogFlushChannel(a, LOG_NONE);
    LogFlushChannel(b, LOG_NONE);
}

}  // namespace
}  // namespace qvtr
