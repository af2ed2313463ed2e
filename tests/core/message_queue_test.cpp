/*
 * Tests MessageQueue, which holds TxRequest records. Push stores a request, writes a nonzero id
 * into the caller's record and returns it, or returns 0 when it refuses. TakeNext serves the
 * highest priority value first and, within a priority, arrival order. Push's second argument caps
 * how many requests of the same type and priority may wait. Flush and Purge drop requests, calling
 * each payload's release callback with the executor as owner but never the done callback.
 */
#include "dal/core/queue/message_queue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

namespace qvtr {
namespace {

TxRequest Request(int32_t type, int32_t priority) {
    TxRequest r;
    r.type = type;
    r.priority = priority;
    return r;
}

// Pops until TakeNext reports empty, returning the types in the order they were served.
std::vector<int32_t> DrainTypes(MessageQueue& queue) {
    std::vector<int32_t> types;
    TxRequest out;
    while (queue.TakeNext(out)) types.push_back(out.type);
    return types;
}

TEST(MessageQueueTest, ServesHigherPriorityFirstThenArrivalOrder) {
    MessageQueue queue;
    const std::pair<int32_t, int32_t> posted[] = {{1, 3}, {2, 4}, {3, 3}, {4, 4}, {5, 3}};
    for (auto [type, priority] : posted) {
        TxRequest r = Request(type, priority);
        EXPECT_NE(queue.Push(&r, 10), 0u);
    }
    // Priority 4 requests (types 2 and 4) come before the priority 3 ones (1, 3, 5), each group in
    // posting order.
    EXPECT_EQ(DrainTypes(queue), (std::vector<int32_t>{2, 4, 1, 3, 5}));
    TxRequest out;
    EXPECT_FALSE(queue.TakeNext(out));
}

TEST(MessageQueueTest, RefusesWhenTooManyLikeRequestsWait) {
    MessageQueue queue;
    TxRequest first = Request(7, 3);
    ASSERT_EQ(queue.Push(&first, 1), 1u);
    EXPECT_EQ(first.id, 1u);

    TxRequest same = Request(7, 3);
    // With a limit of 1, a second waiting request of type 7 at priority 3 is refused and its id
    // stays 0. A different priority or type is counted separately.
    EXPECT_EQ(queue.Push(&same, 1), 0u);
    EXPECT_EQ(same.id, 0u);
    EXPECT_EQ(queue.Size(), 1u);

    TxRequest otherPriority = Request(7, 4);
    EXPECT_EQ(queue.Push(&otherPriority, 1), 2u);
    TxRequest otherType = Request(8, 3);
    EXPECT_EQ(queue.Push(&otherType, 1), 3u);

    TxRequest second = Request(7, 3);
    // The limit is judged on each call: with 2 allowed, the second like request is accepted and
    // the third refused. A limit of 0, or a null request, is always refused.
    EXPECT_EQ(queue.Push(&second, 2), 4u);
    TxRequest third = Request(7, 3);
    EXPECT_EQ(queue.Push(&third, 2), 0u);
    TxRequest never = Request(9, 3);
    EXPECT_EQ(queue.Push(&never, 0), 0u);
    EXPECT_EQ(queue.Push(nullptr, 5), 0u);
    EXPECT_EQ(queue.Size(), 4u);
}

TEST(MessageQueueTest, IdsSkipZeroWhenTheCounterWraps) {
    // The first id becomes UINT32_MAX, and the counter then wraps past 0 to 1, keeping 0 free as
    // the refusal value.
    MessageQueue queue(UINT32_MAX - 1);
    TxRequest a = Request(1, 3), b = Request(1, 3), c = Request(1, 3);
    EXPECT_EQ(queue.Push(&a, 10), UINT32_MAX);
    EXPECT_EQ(queue.Push(&b, 10), 1u);
    EXPECT_EQ(queue.Push(&c, 10), 2u);
}

TEST(MessageQueueTest, FindsQueuedRequestsByTypeAndId) {
    MessageQueue queue;
    EXPECT_EQ(queue.FindIdByType(5), 0u);
    EXPECT_FALSE(queue.IsQueued(1));
    TxRequest low = Request(5, 3), high = Request(5, 4);
    uint32_t lowId = queue.Push(&low, 1);
    uint32_t highId = queue.Push(&high, 1);
    EXPECT_EQ(queue.FindIdByType(5), highId);  // the first in serving order
    EXPECT_TRUE(queue.IsQueued(lowId));
    TxRequest out;
    ASSERT_TRUE(queue.TakeNext(out));
    EXPECT_EQ(out.id, highId);
    EXPECT_FALSE(queue.IsQueued(highId));
    // Once the high-priority request is taken, the lookup moves to the remaining low one.
    EXPECT_EQ(queue.FindIdByType(5), lowId);
}

struct Counts {
    std::map<void*, int> released;
    int done = 0;
};

// Globals let the plain-function callbacks reach the test's counters and queue.
Counts* g_counts = nullptr;
MessageQueue* g_queue = nullptr;

void CountRelease(void* owner, void* payload) {
    EXPECT_EQ(owner, g_counts);
    ++g_counts->released[payload];
}

void ReleaseAndRepost(void* owner, void* payload) {
    CountRelease(owner, payload);
    TxRequest again = Request(99, 3);
    g_queue->Push(&again, 1);  // must not deadlock on the queue's own lock
}

void CountDone(int32_t, void*) { ++g_counts->done; }

TEST(MessageQueueTest, FlushReleasesEachPayloadOnceAndCallsNoDone) {
    Counts counts;
    g_counts = &counts;
    MessageQueue queue;
    g_queue = &queue;
    int payloads[4] = {};
    // CountRelease expects owner to equal the counts object, which confirms that the executor
    // reaches the release callback as its owner.
    auto* owner = reinterpret_cast<AbstractBridge*>(&counts);
    for (int i = 0; i < 4; ++i) {
        TxRequest r = Request(i, 3);
        r.payload = &payloads[i];
        r.payloadRelease = i == 3 ? ReleaseAndRepost : CountRelease;
        r.executor = i == 2 ? nullptr : owner;  // no executor: nothing to release through
        r.done = CountDone;
        ASSERT_NE(queue.Push(&r, 1), 0u);
    }
    queue.Flush();
    EXPECT_EQ(counts.released.size(), 3u);
    for (int i : {0, 1, 3}) EXPECT_EQ(counts.released[&payloads[i]], 1) << i;
    EXPECT_EQ(counts.done, 0);
    // The request pushed from inside a release callback is still queued afterwards, so Flush drops
    // only what was waiting when it began.
    EXPECT_EQ(DrainTypes(queue), (std::vector<int32_t>{99}));
    g_counts = nullptr;
    g_queue = nullptr;
}

TEST(MessageQueueTest, PurgeDropsOneTypeAndKeepsTheOrderOfTheRest) {
    Counts counts;
    g_counts = &counts;
    MessageQueue queue;
    int payload = 0;
    const int32_t types[] = {1, 2, 1, 3, 2, 1};
    for (int32_t type : types) {
        TxRequest r = Request(type, 3);
        if (type == 1) {
            r.payload = &payload;
            r.payloadRelease = CountRelease;
            r.executor = reinterpret_cast<AbstractBridge*>(&counts);
        }
        ASSERT_NE(queue.Push(&r, 10), 0u);
    }
    queue.Purge(1);
    // All three type-1 payloads were released, and the other types keep their relative order 2, 3,
    // 2.
    EXPECT_EQ(counts.released[&payload], 3);
    EXPECT_EQ(DrainTypes(queue), (std::vector<int32_t>{2, 3, 2}));
    g_counts = nullptr;
}

}  // namespace
}  // namespace qvtr
