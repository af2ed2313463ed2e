// One long-lived worker of chunked requests: its thread, its flags and the one request it holds.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "dal/core/qvtr_dal.h"

namespace qvtr {

struct WorkerRequest {
    int32_t count = 0;
    uint8_t* buffer = nullptr;  // worker 1 only
    ResultCallback callback = nullptr;
    int32_t user = 0;
};

class WorkerSlot {
public:
    std::thread thread;
    std::atomic<bool> running{false};  // set by the worker while it loops
    std::atomic<bool> keepRunning{false};

    // Claims the slot and stores the request; false while a request is pending.
    bool Place(const WorkerRequest& request) {
        int expected = kIdle;
        if (!state_.compare_exchange_strong(expected, kFilling)) {
            return false;
        }
        request_ = request;
        state_.store(kPending);
        return true;
    }

    // The worker's side: takes the pending request (it stays pending until Finish).
    bool TakePending(WorkerRequest& out) const {
        if (state_.load() != kPending) {
            return false;
        }
        out = request_;
        return true;
    }

    // Frees the slot; called before the callback, so that the callback may place a new request.
    void Finish() { state_.store(kIdle); }

    bool IsPending() const { return state_.load() != kIdle; }

private:
    static constexpr int kIdle = 0;
    static constexpr int kFilling = 1;
    static constexpr int kPending = 2;

    std::atomic<int> state_{kIdle};
    WorkerRequest request_;
};

}  // namespace qvtr
