// The claim of a board setting at work, which keeps single shots from being accepted meanwhile.
#pragma once

#include <atomic>
#include <utility>

namespace qvtr {

// Counts one setting at work in the controller's count from its creation until it is released
// or goes out of scope; settings at work do not exclude one another.
class SettingClaim {
public:
    SettingClaim() = default;
    explicit SettingClaim(std::atomic<int>* count) : count_(count) { count_->fetch_add(1); }
    SettingClaim(SettingClaim&& other) noexcept : count_(std::exchange(other.count_, nullptr)) {}
    SettingClaim& operator=(SettingClaim&& other) noexcept {
        if (this != &other) {
            Release();
            count_ = std::exchange(other.count_, nullptr);
        }
        return *this;
    }
    SettingClaim(const SettingClaim&) = delete;
    SettingClaim& operator=(const SettingClaim&) = delete;
    ~SettingClaim() { Release(); }

    explicit operator bool() const { return count_ != nullptr; }

    void Release() {
        if (count_ != nullptr) {
            count_->fetch_sub(1);
            count_ = nullptr;
        }
    }

private:
    std::atomic<int>* count_ = nullptr;
};

}  // namespace qvtr
