/*
 * Stresses MessageQueue with four posting threads and one pump thread taking at the same time.
 * Each poster pushes 500 requests alternating priority 3 and 4 under a limit of 500, so like
 * requests never reach the cap and no Push should be refused. Afterwards every returned id must be
 * nonzero and unique, and the set taken must equal the set given.
 */
#include "dal/core/queue/message_queue.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace qvtr {
namespace {

TEST(MessageQueueThreadsTest, ConcurrentPostersGetDistinctIdsAndNothingIsLost) {
    MessageQueue queue;
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<std::vector<uint32_t>> ids(kThreads);
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                TxRequest r;
                r.type = t;
                r.priority = 3 + (i % 2);
                ids[t].push_back(queue.Push(&r, kEach));
            }
        });
    }
    std::set<uint32_t> taken;
    std::thread pump([&] {
        TxRequest out;
        int got = 0;
        // The pump spins, yielding when the queue is empty, until all 2000 requests are taken, so
        // it finishes only if none was lost.
        while (got < kThreads * kEach) {
            if (queue.TakeNext(out)) {
                taken.insert(out.id);
                ++got;
            } else {
                std::this_thread::yield();
            }
        }
    });
    for (auto& p : posters) p.join();
    pump.join();
    std::set<uint32_t> given;
    for (auto& list : ids) {
        for (uint32_t id : list) {
            EXPECT_NE(id, 0u);
            given.insert(id);
        }
    }
    EXPECT_EQ(given.size(), static_cast<size_t>(kThreads * kEach));
    EXPECT_EQ(taken, given);
}

}  // namespace
}  // namespace qvtr
