/*
 * Owns one thread per served connection, in a list guarded by a mutex. Each session thread sets
 * its done flag as its last step. Start and Running reap finished sessions by joining them, and
 * JoinAll takes the whole list and waits for every thread.
 */
#include "sim/session_threads.h"

#include <exception>

#include "dal/core/log/log.h"

namespace qvtr::sim {

void SessionThreads::ReapLocked() {
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        if ((*it)->done.load()) {
            (*it)->thread.join();
            it = sessions_.erase(it);
        } else {
            ++it;
        }
    }
}

bool SessionThreads::Start(std::function<void()> body) {
    std::lock_guard<std::mutex> guard(lock_);
    ReapLocked();
    if (sessions_.size() >= kMaxSessions) return false;
    auto session = std::make_unique<Session>();
    Session* s = session.get();
    // The lambda keeps a raw pointer to its Session. That Session is erased only after its thread
    // has been joined.
    s->thread = std::thread([s, body = std::move(body)] {
        try {
            body();
        } catch (const std::exception& e) {
            LogMessage(LOG_ERROR, "connection ended by an error: %s", e.what());
        }
        s->done.store(true);
    });
    sessions_.push_back(std::move(session));
    return true;
}

void SessionThreads::JoinAll() {
    std::list<std::unique_ptr<Session>> all;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The list is swapped out under the lock and joined outside it, so the lock is not held
        // while waiting on threads.
        all.swap(sessions_);
    }
    for (auto& s : all) s->thread.join();
}

size_t SessionThreads::Running() {
    std::lock_guard<std::mutex> guard(lock_);
    ReapLocked();
    return sessions_.size();
}

}  // namespace qvtr::sim
