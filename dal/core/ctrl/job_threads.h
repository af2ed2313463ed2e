// Owned threads of the one-off jobs (single shots, firmware uploads): each runs one job and ends;
// finished ones are joined when the next starts, and teardown joins the rest.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace qvtr {

class JobThreads {
public:
    JobThreads() = default;
    ~JobThreads();
    JobThreads(const JobThreads&) = delete;
    JobThreads& operator=(const JobThreads&) = delete;

    // Runs the job on a new thread; false when no thread could be created (the job is dropped).
    bool Start(std::function<void()> job);
    // Waits until every job has ended. Must not be called from a job.
    void JoinAll();
    // Jobs that have not ended yet.
    size_t Running() const;

private:
    struct Job {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void ReapLocked(std::list<Job>& finished);

    mutable std::mutex lock_;
    std::list<Job> jobs_;
};

}  // namespace qvtr
