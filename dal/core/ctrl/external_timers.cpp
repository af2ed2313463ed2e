#include "dal/core/ctrl/external_timers.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "dal/core/status/api_error_code.h"

namespace qvtr {

namespace {

// The threads that are running a caller's callback, one slot per kind. A start or stop from there
// would wait for the pass that is running it (its own kind) or for the other kind's pass, which
// may be waiting for this one. Plain atomics rather than a thread_local: the library may be
// unloaded, and its dynamic thread-local storage with it, while threads it touched live on.
std::atomic<std::thread::id> gCallbackThreads[2];

bool InExternalCallback() {
    const std::thread::id self = std::this_thread::get_id();
    for (const auto& slot : gCallbackThreads) {
        if (slot.load() == self) return true;
    }
    return false;
}

class CallbackScope {
public:
    explicit CallbackScope(ExternalTimers::Kind kind) : slot_(gCallbackThreads[static_cast<int>(kind)]) {
        slot_.store(std::this_thread::get_id());
    }
    ~CallbackScope() { slot_.store(std::thread::id{}); }
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;

private:
    std::atomic<std::thread::id>& slot_;
};

}  // namespace

ExternalTimers::ExternalTimers(Kind kind) : kind_(kind) {
    timer_.SetName(kind == Kind::Fast ? "High-Speed" : "Low-Speed");
    timer_.SetDescription(kind == Kind::Fast ? "Fast External Timer" : "Slow External Timer");
}

ExternalTimers::~ExternalTimers() { Shutdown(); }

void ExternalTimers::Shutdown(bool wait) { timer_.Stop(wait); }

int32_t ExternalTimers::Start(uint32_t periodMs, ExternalTimerCallback callback, int32_t user, int32_t& callerId) {
    if (InExternalCallback()) {
        return API_ERR_INVALID_REQUEST;
    }
    if (callback == nullptr) {
        return API_ERR_INVALID_INPUT;
    }
    std::lock_guard<std::mutex> serial(startStop_);
    uint32_t id = 0;
    {
        // No pass runs while the entry and its client are added, so the first pass that sees
        // the entry also finds its callback.
        std::lock_guard<std::mutex> pass(timer_.PassLock());
        id = timer_.AddTimer(periodMs, kind_ == Kind::Fast ? &FastExternalTimerTask : &SlowExternalTimerTask, this);
        clients_[id] = Client{callback, user};
    }
    timer_.Start(kind_ == Kind::Fast ? kFastTickMs : kSlowTickMs);  // no second thread
    callerId = static_cast<int32_t>(id) + IdOffset();
    return API_OK;
}

int32_t ExternalTimers::Stop(int32_t callerId) {
    if (InExternalCallback()) {
        return API_ERR_INVALID_REQUEST;
    }
    std::lock_guard<std::mutex> serial(startStop_);
    const int64_t entry = static_cast<int64_t>(callerId) - IdOffset();
    if (entry > 0 && entry <= UINT32_MAX) {
        const auto id = static_cast<uint32_t>(entry);
        timer_.DisableTimer(id);
        timer_.WaitWhileInCallback(id);
        std::lock_guard<std::mutex> pass(timer_.PassLock());
        clients_.erase(id);
        timer_.RemoveTimer(id);
    }
    if (timer_.IsRunning() && timer_.TimerCount() == 0) {
        timer_.Stop(true);
    }
    return API_OK;
}

void ExternalTimers::FastExternalTimerTask(uint32_t id, void* user) { static_cast<ExternalTimers*>(user)->Fire(id); }

void ExternalTimers::SlowExternalTimerTask(uint32_t id, void* user) { static_cast<ExternalTimers*>(user)->Fire(id); }

void ExternalTimers::Fire(uint32_t id) {
    auto it = clients_.find(id);
    if (it == clients_.end() || it->second.callback == nullptr) {
        return;
    }
    CallbackScope scope(kind_);
    it->second.callback(static_cast<int32_t>(id) + IdOffset(), it->second.user);
}

}  // namespace qvtr
