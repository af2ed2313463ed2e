/*
 * Runs each one-off job on a thread of its own and keeps the threads in a list guarded by one
 * mutex. Each thread sets a shared done flag when its job returns or throws. Start moves finished
 * entries out of the list and joins them after releasing the lock. JoinAll empties the list until
 * no job is left, and the destructor calls it.
 */
#include "dal/core/ctrl/job_threads.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

#include "dal/core/log/log.h"
#include "dal/core/status/api_error_code.h"
#include "platform/threads.h"

namespace qvtr {

// The caller gets the body's code, or API_ERR_UNKNOWN after any exception, which is logged with
// its text when it is a std::exception.
int32_t RunJobBody(const std::function<int32_t()>& body) {
    try {
        return body();
    } catch (const std::exception& e) {
        LogMessage(LOG_ERROR, "Job failed: %s", e.what());
    } catch (...) {
        LogMessage(LOG_ERROR, "Job failed");
    }
    return API_ERR_UNKNOWN;
}

JobThreads::~JobThreads() { JoinAll(); }

// Caller holds lock_. Finished entries are spliced into the caller's list, so they can be joined
// without holding lock_. The iterator after the current one is taken first, because splicing moves
// the current node out of jobs_.
void JobThreads::ReapLocked(std::list<Job>& finished) {
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        auto next = std::next(it);
        if (it->done->load()) {
            finished.splice(finished.end(), jobs_, it);
        }
        it = next;
    }
}

bool JobThreads::Start(std::function<void()> job) {
    std::list<Job> finished;
    bool started = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        ReapLocked(finished);
        auto done = std::make_shared<std::atomic<bool>>(false);
        try {
            // The flag is shared with the list entry, so the thread never needs lock_ to report
            // that it has ended.
            std::thread thread([job = std::move(job), done]() {
                vrl::platform::ModuleThreadScope moduleThread;
                try {
                    job();
                } catch (const std::exception& e) {
                    LogMessage(LOG_ERROR, "Job failed: %s", e.what());
                } catch (...) {
                    LogMessage(LOG_ERROR, "Job failed");
                }
                // Set after the job whether it returned or threw, so ReapLocked and Running see
                // every ended job.
                done->store(true);
            });
            jobs_.push_back(Job{std::move(thread), std::move(done)});
            started = true;
        } catch (const std::system_error& e) {
            LogMessage(LOG_ERROR, "Job thread could not be started: %s", e.what());
        }
    }
    // These threads have set their flag but may still be unwinding, so join can wait briefly;
    // lock_ is already released here.
    for (Job& j : finished) {
        j.thread.join();
    }
    return started;
}

void JobThreads::JoinAll() {
    // Repeats because a job that is still running can start another job while the swapped-out
    // batch is being joined.
    for (;;) {
        std::list<Job> all;
        {
            std::lock_guard<std::mutex> guard(lock_);
            all.swap(jobs_);
        }
        if (all.empty()) {
            return;
        }
        for (Job& j : all) {
            j.thread.join();
        }
    }
}

size_t JobThreads::Running() const {
    std::lock_guard<std::mutex> guard(lock_);
    // Counts entries whose flag is still false; entries that have finished but are not yet reaped
    // are left out.
    return static_cast<size_t>(std::count_if(jobs_.begin(), jobs_.end(), [](const Job& j) { return !j.done->load(); }));
}

}  // namespace qvtr
