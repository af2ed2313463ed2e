// A set of polled software timers served by one thread of its own: each entry fires whenever
// its period has elapsed, tested once per tick.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dal/core/timer/timer_entry.h"

namespace qvtr {

class Timer {
public:
    Timer();
    // Stops the serving thread and waits until it has ended.
    virtual ~Timer();

    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void SetName(std::string name);
    void SetDescription(std::string description);

    // Adds an enabled entry under the smallest free id and returns that id. The entry list has a
    // lock of its own that is never held across a callback, so these operations may be called
    // from any thread, also from a callback of this timer.
    uint32_t AddTimer(uint32_t periodMs, TimerCallback callback, void* user);
    bool RemoveTimer(uint32_t id);
    bool EnableTimer(uint32_t id);
    bool DisableTimer(uint32_t id);
    bool SetTimerPeriod(uint32_t id, uint32_t periodMs);
    // The entry fires on the next pass, as a newly added one does, and keeps its period after.
    bool FireOnNextPass(uint32_t id);
    bool HasTimer(uint32_t id) const;
    bool IsInCallback(uint32_t id) const;
    size_t TimerCount() const;
    // Polls every 10 ms while the entry's callback runs; returns at once on the timer's thread.
    void WaitWhileInCallback(uint32_t id) const;

    // Starts the serving thread with the tick (at least 1 ms). Changes nothing while a thread
    // serves and has not been asked to stop; a thread that was asked to stop is first waited for,
    // so there is never more than one serving thread.
    void Start(int32_t tickMs);
    // Asks the serving thread to leave its loop; with wait, returns once it has ended (on the
    // timer's own thread it cannot wait, and the thread ends after its pass).
    void Stop(bool wait);
    // Ends the current wait between passes: the next pass starts now, not at the end of the tick.
    void Nudge();
    // From Start until the serving thread has left its loop.
    bool IsRunning() const { return running_.load(); }
    bool IsKeepRunning() const { return keepRunning_.load(); }

    // One pass over the entries, as the serving thread makes once per tick: every enabled entry
    // whose period has elapsed fires once. The pass holds PassLock() throughout.
    void RunPass();

    // Held by the serving thread for each whole pass, so that an owner can change data its
    // callbacks read in step with the passes. Never take it inside a callback of this timer.
    std::mutex& PassLock() { return passLock_; }

private:
    struct Slot {
        TimerEntry entry;
        uint64_t serial;  // tells a re-used id apart across a callback
    };

    void Run();
    bool OnOwnThread() const;
    void JoinAfterStop(std::unique_lock<std::mutex>& lock);
    Slot* Find(uint32_t id);
    const Slot* Find(uint32_t id) const;

    // Start, stop and the sleep between passes.
    std::mutex control_;
    std::condition_variable wake_;    // ends the sleep between passes early on stop or a nudge
    bool nudged_ = false;             // under control_
    std::condition_variable joined_;  // a join by another caller has finished
    bool joining_ = false;
    std::thread thread_;
    std::atomic<std::thread::id> serverId_{};
    int32_t tickMs_ = 0;
    std::atomic<bool> running_{false};
    std::atomic<bool> keepRunning_{false};

    std::mutex passLock_;

    // The entry list and the texts.
    mutable std::mutex entriesLock_;
    std::string name_;
    std::string description_;
    std::vector<Slot> slots_;
    uint64_t nextSerial_ = 1;
    std::vector<std::pair<uint32_t, uint64_t>> passIds_;  // used by the pass only
};

}  // namespace qvtr
