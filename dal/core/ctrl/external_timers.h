// The callers' periodic callbacks of one kind (fast or slow): one Timer whose entries call the
// caller's function with the id that the caller was given.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>

#include "dal/core/qvtr_dal.h"
#include "dal/core/timer/timer.h"

namespace qvtr {

class ExternalTimers {
public:
    // Periods below this run on the fast timer, the others on the slow one.
    static constexpr uint32_t kSlowFromMs = 250;
    static constexpr int32_t kFastTickMs = 5;
    static constexpr int32_t kSlowTickMs = 50;
    // Ids of fast entries are handed out with this added, so the two kinds never share an id.
    static constexpr int32_t kFastIdOffset = 10000;

    enum class Kind { Fast, Slow };

    explicit ExternalTimers(Kind kind);
    ~ExternalTimers();
    ExternalTimers(const ExternalTimers&) = delete;
    ExternalTimers& operator=(const ExternalTimers&) = delete;

    // Adds an entry (enabled at once) and starts the thread when it does not run. Returns 0 with the caller's
    // id, or API_ERR_INVALID_REQUEST from inside an external-timer callback (it would wait for its own pass)
    // and API_ERR_INVALID_INPUT for a null callback.
    int32_t Start(uint32_t periodMs, ExternalTimerCallback callback, int32_t user, int32_t& callerId);
    // Removes the entry of the caller's id once its callback has returned, and ends the thread
    // when no entry is left. 0, or API_ERR_INVALID_REQUEST from inside an external-timer callback.
    int32_t Stop(int32_t callerId);
    // Ends the thread (with wait: returns once it has ended); the entries stay.
    void Shutdown(bool wait = true);

    bool IsServing() const { return timer_.IsRunning(); }
    size_t EntryCount() const { return timer_.TimerCount(); }
    int32_t IdOffset() const { return kind_ == Kind::Fast ? kFastIdOffset : 0; }

    // The tasks of the two kinds; user is the ExternalTimers.
    static void FastExternalTimerTask(uint32_t id, void* user);
    static void SlowExternalTimerTask(uint32_t id, void* user);

private:
    struct Client {
        ExternalTimerCallback callback = nullptr;
        int32_t user = 0;
    };

    void Fire(uint32_t id);

    const Kind kind_;
    Timer timer_;
    // Serialises Start and Stop of this kind.
    std::mutex startStop_;
    // Written under the timer's pass lock, read by the pass that holds it.
    std::map<uint32_t, Client> clients_;
};

}  // namespace qvtr
