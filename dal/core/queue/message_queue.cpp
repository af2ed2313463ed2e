/*
 * Holds copies of TxRequest in a list sorted by descending priority, first come first served
 * within a priority, behind one mutex. Push assigns non-zero wrapping ids and refuses past a
 * per-type limit; TakeNext pops the front. Flush and Purge move requests out under the lock and
 * release payloads after unlocking.
 */
#include "dal/core/queue/message_queue.h"

#include <algorithm>

namespace qvtr {

MessageQueue::MessageQueue(uint32_t lastId) : lastId_(lastId) {}

MessageQueue::~MessageQueue() = default;

uint32_t MessageQueue::Push(TxRequest* request, int32_t maxSame) {
    if (request == nullptr) return 0;
    std::lock_guard<std::mutex> guard(lock_);
    int32_t same = 0;
    auto at = requests_.begin();
    // Stops at the first lower-priority entry, so the new request goes after all of equal or
    // higher priority; with priorities 4,3,3,2, a new 3 lands before the 2 and both 3s of its type
    // count toward same.
    for (; at != requests_.end() && at->priority >= request->priority; ++at) {
        if (at->type == request->type && at->priority == request->priority) ++same;
    }
    // A refused request consumes no id.
    if (same >= maxSame) return 0;
    // After 0xFFFFFFFF the counter wraps to 0 and is bumped to 1.
    if (++lastId_ == 0) lastId_ = 1;
    // Written into the caller's request before the copy, so the queued copy carries it too.
    request->id = lastId_;
    requests_.insert(at, *request);
    return lastId_;
}

bool MessageQueue::TakeNext(TxRequest& out) {
    std::lock_guard<std::mutex> guard(lock_);
    if (requests_.empty()) return false;
    out = requests_.front();
    requests_.pop_front();
    return true;
}

uint32_t MessageQueue::FindIdByType(int32_t type) const {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = std::find_if(requests_.begin(), requests_.end(), [type](const TxRequest& r) { return r.type == type; });
    return it == requests_.end() ? 0 : it->id;
}

bool MessageQueue::IsQueued(uint32_t id) const {
    std::lock_guard<std::mutex> guard(lock_);
    return std::any_of(requests_.begin(), requests_.end(), [id](const TxRequest& r) { return r.id == id; });
}

size_t MessageQueue::Size() const {
    std::lock_guard<std::mutex> guard(lock_);
    return requests_.size();
}

void MessageQueue::Flush() {
    std::list<TxRequest> dropped;
    {
        std::lock_guard<std::mutex> guard(lock_);
        dropped.swap(requests_);
    }
    Release(dropped);
}

void MessageQueue::Purge(int32_t type) {
    std::list<TxRequest> dropped;
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (auto it = requests_.begin(); it != requests_.end();) {
            auto next = std::next(it);
            // next is taken first because after the splice it belongs to dropped and advancing it
            // would walk that list.
            if (it->type == type) dropped.splice(dropped.end(), requests_, it);
            it = next;
        }
    }
    Release(dropped);
}

void MessageQueue::Release(std::list<TxRequest>& dropped) {
    for (TxRequest& r : dropped) {
        // All three must be non-null; done callbacks are not invoked.
        if (r.payloadRelease != nullptr && r.executor != nullptr && r.payload != nullptr) {
            r.payloadRelease(r.executor, r.payload);
        }
    }
}

}  // namespace qvtr
