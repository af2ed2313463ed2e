/*
 * Runs timer entries on one worker thread per Timer. Start spawns Run, which calls RunPass each
 * tick and then sleeps on wake_ until the tick ends, Stop clears keepRunning_, or Nudge sets
 * nudged_. Entries live in slots_ under entriesLock_, while control_ guards the thread's lifecycle
 * (thread_, joining_, nudged_), and passLock_ lets only one pass run at a time. Each slot carries
 * a growing serial, so an entry removed and re-added under the same id during a pass is not taken
 * for the one the pass listed. Callbacks run holding only passLock_, so they can add, remove,
 * start or stop timers, including their own.
 */
#include "dal/core/timer/timer.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

#include "dal/core/log/log.h"
#include "platform/clock.h"
#include "platform/threads.h"

namespace qvtr {

Timer::Timer() = default;

Timer::~Timer() {
    // On the timer's own thread Stop(true) returns without joining, so the thread can still be
    // joinable below.
    Stop(true);
    std::lock_guard<std::mutex> guard(control_);
    // Only when a callback destroys its own timer; nothing better is possible there.
    if (thread_.joinable()) thread_.detach();
}

void Timer::SetName(std::string name) {
    std::lock_guard<std::mutex> guard(entriesLock_);
    name_ = std::move(name);
}

void Timer::SetDescription(std::string description) {
    std::lock_guard<std::mutex> guard(entriesLock_);
    description_ = std::move(description);
}

Timer::Slot* Timer::Find(uint32_t id) {
    auto it = std::find_if(slots_.begin(), slots_.end(), [id](const Slot& s) { return s.entry.id == id; });
    return it == slots_.end() ? nullptr : &*it;
}

const Timer::Slot* Timer::Find(uint32_t id) const { return const_cast<Timer*>(this)->Find(id); }

// Ids start at 1 and the lowest free one is reused: with 1, 2 and 4 in use the new entry gets 3.
// Its serial still differs from any earlier entry's.
uint32_t Timer::AddTimer(uint32_t periodMs, TimerCallback callback, void* user) {
    std::lock_guard<std::mutex> guard(entriesLock_);
    uint32_t id = 1;
    while (Find(id) != nullptr) ++id;
    Slot slot{};
    slot.entry.id = id;
    slot.entry.period = periodMs;
    slot.entry.callback = callback;
    slot.entry.user = user;
    slot.serial = nextSerial_++;
    slots_.push_back(slot);
    return id;
}

bool Timer::RemoveTimer(uint32_t id) {
    std::lock_guard<std::mutex> guard(entriesLock_);
    auto it = std::find_if(slots_.begin(), slots_.end(), [id](const Slot& s) { return s.entry.id == id; });
    if (it == slots_.end()) return false;
    slots_.erase(it);
    return true;
}

bool Timer::EnableTimer(uint32_t id) {
    std::lock_guard<std::mutex> guard(entriesLock_);
    Slot* slot = Find(id);
    if (slot != nullptr) slot->entry.enabled = true;
    return slot != nullptr;
}

bool Timer::DisableTimer(uint32_t id) {
    std::lock_guard<std::mutex> guard(entriesLock_);
    Slot* slot = Find(id);
    if (slot != nullptr) slot->entry.enabled = false;
    return slot != nullptr;
}

// The entry fires on the next pass whatever its period, provided it is enabled.
bool Timer::FireOnNextPass(uint32_t id) {
    std::lock_guard<std::mutex> guard(entriesLock_);
    Slot* slot = Find(id);
    if (slot != nullptr) slot->entry.dueOnNextPass = true;
    return slot != nullptr;
}

bool Timer::SetTimerPeriod(uint32_t id, uint32_t periodMs) {
    std::lock_guard<std::mutex> guard(entriesLock_);
    Slot* slot = Find(id);
    if (slot != nullptr) slot->entry.period = periodMs;
    return slot != nullptr;
}

bool Timer::HasTimer(uint32_t id) const {
    std::lock_guard<std::mutex> guard(entriesLock_);
    return Find(id) != nullptr;
}

bool Timer::IsInCallback(uint32_t id) const {
    std::lock_guard<std::mutex> guard(entriesLock_);
    const Slot* slot = Find(id);
    return slot != nullptr && slot->entry.inCallback;
}

size_t Timer::TimerCount() const {
    std::lock_guard<std::mutex> guard(entriesLock_);
    return slots_.size();
}

void Timer::WaitWhileInCallback(uint32_t id) const {
    // On its own thread the caller would wait for itself, so it returns at once; other threads
    // poll every 10 ms.
    if (OnOwnThread()) return;
    while (IsInCallback(id)) vrl::platform::SleepMilliseconds(10);
}

bool Timer::OnOwnThread() const { return serverId_.load() == std::this_thread::get_id(); }

void Timer::JoinAfterStop(std::unique_lock<std::mutex>& lock) {
    // Joined outside the lock, so that a callback of the ending pass may still start or stop
    // this timer; callers that come meanwhile wait for the join to finish.
    std::thread ending = std::move(thread_);
    joining_ = true;
    lock.unlock();
    ending.join();
    lock.lock();
    joining_ = false;
    joined_.notify_all();
}

void Timer::Start(int32_t tickMs) {
    std::unique_lock<std::mutex> lock(control_);
    if (OnOwnThread()) {
        // From one of this timer's callbacks: the thread is in its loop and keeps serving,
        // unless a stop with wait is already under way.
        if (!joining_) keepRunning_.store(true);
        return;
    }
    for (;;) {
        // After each join the state is checked again, because another Start may have run while the
        // lock was released.
        joined_.wait(lock, [this] { return !joining_; });
        if (!thread_.joinable()) break;
        // If a stop without wait left the thread ending, it is joined first and a fresh thread is
        // started after.
        if (keepRunning_.load()) return;  // serving and not asked to stop
        JoinAfterStop(lock);
    }
    // A tick of 0 or below becomes 1, so the wait in Run never has a zero timeout.
    tickMs_ = std::max<int32_t>(tickMs, 1);
    keepRunning_.store(true);
    running_.store(true);
    thread_ = std::thread(&Timer::Run, this);
}

void Timer::Stop(bool wait) {
    std::unique_lock<std::mutex> lock(control_);
    keepRunning_.store(false);
    wake_.notify_all();
    // Without wait, or from a callback, the thread is only told to stop.
    if (!wait || OnOwnThread()) return;
    for (;;) {
        joined_.wait(lock, [this] { return !joining_; });
        // Gone, or started again after this stop: nothing left to wait for.
        if (!thread_.joinable() || keepRunning_.load()) return;
        JoinAfterStop(lock);
    }
}

void Timer::Run() {
    serverId_.store(std::this_thread::get_id());
    vrl::platform::ModuleThreadScope moduleThread;
    std::string name, description;
    {
        std::lock_guard<std::mutex> guard(entriesLock_);
        // Copied once, so a SetName after the thread starts does not rename it.
        name = name_;
        description = description_;
    }
    vrl::platform::SetCurrentThreadName(name.c_str());
    LogMessage(LOG_DEBUG, "Starting '%s' timers thread (%s)...", name.c_str(), description.c_str());
    for (;;) {
        if (!keepRunning_.load()) break;
        RunPass();
        std::unique_lock<std::mutex> lock(control_);
        wake_.wait_for(lock, std::chrono::milliseconds(tickMs_), [this] { return !keepRunning_.load() || nudged_; });
        // Cleared after every wake, so one Nudge shortens only one wait.
        nudged_ = false;
    }
    LogMessage(LOG_DEBUG, "Exit '%s' timers thread (%s)...", name.c_str(), description.c_str());
    serverId_.store(std::thread::id());
    running_.store(false);
}

void Timer::Nudge() {
    {
        std::lock_guard<std::mutex> guard(control_);
        nudged_ = true;
    }
    wake_.notify_all();
}

void Timer::RunPass() {
    std::lock_guard<std::mutex> pass(passLock_);
    const auto now = static_cast<uint32_t>(vrl::platform::SteadyMilliseconds());
    {
        std::lock_guard<std::mutex> guard(entriesLock_);
        passIds_.clear();
        // Ids and serials are copied first, because callbacks may change slots_ while the pass
        // walks the copy; each entry is looked up again under the lock.
        for (const Slot& s : slots_) passIds_.emplace_back(s.entry.id, s.serial);
    }
    for (const auto& [id, serial] : passIds_) {
        TimerCallback callback = nullptr;
        void* user = nullptr;
        {
            std::lock_guard<std::mutex> guard(entriesLock_);
            Slot* slot = Find(id);
            if (slot == nullptr || slot->serial != serial || !slot->entry.enabled) continue;
            TimerEntry& e = slot->entry;
            // Unsigned subtraction survives the 32-bit clock wrapping: lastFire 4294967290 and now
            // 10 give 16.
            if (!e.dueOnNextPass && static_cast<uint32_t>(now - e.lastFire) < e.period) continue;
            callback = e.callback;
            user = e.user;
            e.inCallback = true;
            e.dueOnNextPass = false;  // cleared before the call, so that a re-arm during it holds
        }
        if (callback != nullptr) {
            // Exceptions are caught so a failing callback neither ends the thread nor leaves
            // inCallback set.
            try {
                callback(id, user);
            } catch (const std::exception& e) {
                LogMessage(LOG_ERROR, "Timer task %u failed: %s", id, e.what());
            } catch (...) {
                LogMessage(LOG_ERROR, "Timer task %u failed", id);
            }
        }
        std::lock_guard<std::mutex> guard(entriesLock_);
        Slot* slot = Find(id);
        if (slot == nullptr || slot->serial != serial) continue;  // removed by its callback
        // Taken after the callback returns, so the period counts from the end of the callback: an
        // entry with a 100 ms period whose callback ran 30 ms is next due 100 ms after it
        // returned.
        slot->entry.lastFire = static_cast<uint32_t>(vrl::platform::SteadyMilliseconds());
        slot->entry.inCallback = false;
    }
}

}  // namespace qvtr
