// The busy flag of an analysis job and the claim that holds it.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

namespace qvtr {

// Holds a claimed flag and clears it when it goes out of scope, on every exit path.
class BusyClaim {
public:
    BusyClaim() = default;
    explicit BusyClaim(std::atomic<bool>* flag) : flag_(flag) {}
    BusyClaim(BusyClaim&& other) noexcept : flag_(std::exchange(other.flag_, nullptr)) {}
    BusyClaim& operator=(BusyClaim&& other) noexcept {
        if (this != &other) {
            Release();
            flag_ = std::exchange(other.flag_, nullptr);
        }
        return *this;
    }
    BusyClaim(const BusyClaim&) = delete;
    BusyClaim& operator=(const BusyClaim&) = delete;
    ~BusyClaim() { Release(); }

    explicit operator bool() const { return flag_ != nullptr; }

    void Release() {
        if (flag_ != nullptr) {
            flag_->store(false);
            flag_ = nullptr;
        }
    }

private:
    std::atomic<bool>* flag_ = nullptr;
};

class BusyFlag {
public:
    // One atomic test-and-set: an empty claim when the flag was already set.
    BusyClaim TryClaim() { return flag_.exchange(true) ? BusyClaim() : BusyClaim(&flag_); }
    bool IsBusy() const { return flag_.load(); }

private:
    std::atomic<bool> flag_{false};
};

// A calculation on the caller's samples takes its engine's lock before its busy flag and keeps
// it from its first step on, so that whoever finds the flag set finds the lock held: a getter
// that comes once the calculation has begun waits for its result. While the flag is set by
// another job the claim is refused at once (an empty claim, the lock not held) instead of waiting
// for the lock; a lock held only by a getter or another engine step is waited for in short polls.
template <typename TryClaim, typename IsBusy>
BusyClaim LockThenClaim(std::unique_lock<std::mutex>& hold, TryClaim&& tryClaim, IsBusy&& isBusy) {
    while (!hold.try_lock()) {
        if (isBusy()) return BusyClaim();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    BusyClaim claim = tryClaim();
    if (!claim) hold.unlock();
    return claim;
}

}  // namespace qvtr
