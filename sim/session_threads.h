// The threads that serve accepted connections: owned here, reaped when they end, joined all
// together when the simulator stops.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace qvtr::sim {

class SessionThreads {
public:
    static constexpr size_t kMaxSessions = 64;

    ~SessionThreads() { JoinAll(); }

    // Runs the body on a thread of its own; false (nothing started) when kMaxSessions run.
    bool Start(std::function<void()> body);
    void JoinAll();
    size_t Running();

private:
    struct Session {
        std::thread thread;
        std::atomic<bool> done{false};
    };
    void ReapLocked();

    std::mutex lock_;
    std::list<std::unique_ptr<Session>> sessions_;
};

}  // namespace qvtr::sim
