// Job threads are owned: teardown waits for every job, however many ran before.
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "dal/core/ctrl/job_threads.h"

namespace qvtr {
namespace {

// Each job sleeps in 1 ms steps until release is set, so all eight are alive when Running() is
// read. JoinAll may return only after every job has incremented ended.
TEST(JobThreads, JoinAllWaitsForEveryJob) {
    std::atomic<int> ended{0};
    std::atomic<bool> release{false};
    JobThreads jobs;
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(jobs.Start([&] {
            while (!release.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ++ended;
        }));
    }
    EXPECT_EQ(jobs.Running(), 8u);
    release = true;
    jobs.JoinAll();
    EXPECT_EQ(ended, 8);
    EXPECT_EQ(jobs.Running(), 0u);
}

// Leaving the scope destroys the JobThreads object, which must wait for the 20 ms job. The job
// that throws must end without taking the process down.
TEST(JobThreads, DestructionWaitsAndAThrowingJobEndsQuietly) {
    std::atomic<bool> ran{false};
    {
        JobThreads jobs;
        ASSERT_TRUE(jobs.Start([] { throw std::runtime_error("job failure"); }));
        ASSERT_TRUE(jobs.Start([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ran = true;
        }));
    }
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace qvtr
