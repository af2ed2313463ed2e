// Owned threads of the one-off jobs (single shots, firmware uploads): each runs one job and ends;
// finished ones are joined when the next starts, and teardown joins the rest.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace qvtr {

// Runs the body of a job that a caller waits to hear from: an exception becomes API_ERR_UNKNOWN
// (logged), so that the job still ends with a code.
int32_t RunJobBody(const std::function<int32_t()>& body);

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
