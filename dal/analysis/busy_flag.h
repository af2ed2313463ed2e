// The busy flag of an analysis job and the claim that holds it.
#pragma once

#include <atomic>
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

}  // namespace qvtr
