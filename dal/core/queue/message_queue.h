// The transmit queue of device requests between the bridges and the request pump: highest
// priority first, arrival order within a priority, a limit on like requests waiting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>

#include "dal/core/queue/tx_request.h"

namespace qvtr {

class MessageQueue {
public:
    // lastId: the id counter's start; the first accepted request gets the id after it.
    explicit MessageQueue(uint32_t lastId = 0);
    virtual ~MessageQueue();  // drops what is still queued without releasing payloads

    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // Queues a copy of the request and returns its id (also stored in *request). Returns 0, and
    // queues nothing, for a null request or when maxSame requests of the same type and priority
    // already wait (so maxSame below 1 refuses every request). Ids run 1, 2, ... and skip 0.
    uint32_t Push(TxRequest* request, int32_t maxSame);

    // Copies the front request out and removes it; false when the queue is empty.
    bool TakeNext(TxRequest& out);

    // Id of the first queued request of that type, or 0.
    uint32_t FindIdByType(int32_t type) const;
    bool IsQueued(uint32_t id) const;
    size_t Size() const;

    // Drops every queued request, or those of one type, releasing each payload once through
    // its release function (when it has one, an executor and a payload). Done functions are
    // not called. Releases run after the queue lock is given up, so they may post again.
    void Flush();
    void Purge(int32_t type);

private:
    static void Release(std::list<TxRequest>& dropped);

    mutable std::mutex lock_;
    uint32_t lastId_;
    std::list<TxRequest> requests_;  // front is served next
};

}  // namespace qvtr
