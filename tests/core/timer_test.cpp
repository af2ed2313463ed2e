/*
 * Drives Timer by hand with RunPass and checks, pass by pass, which entries fire. It covers
 * first-pass firing and periods, id reuse, enabling and disabling, period changes, re-arming from
 * inside and outside a callback, edits to the entry list made by a callback, and a callback that
 * throws. Each callback receives the entry id and the user pointer given to AddTimer. The passes
 * run back to back, so a period of 3000 never elapses between them.
 */
#include "dal/core/timer/timer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace qvtr {
namespace {

// Ignores the id and increments the int that user points to. An entry with a null user must never
// fire, which holds in IdsAreTheSmallestFreeNumber because no pass runs there.
void Count(uint32_t, void* user) { ++*static_cast<int*>(user); }

TEST(TimerTest, NewEntryFiresOnTheFirstPassThenWaitsForItsPeriod) {
    Timer timer;
    int slow = 0, every = 0;
    timer.AddTimer(3000, Count, &slow);
    timer.AddTimer(0, Count, &every);
    timer.AddTimer(0, nullptr, nullptr);  // an entry without callback is harmless
    timer.RunPass();
    timer.RunPass();
    timer.RunPass();
    // The period-3000 entry fires only on its first pass; the period-0 entry fires on each of the
    // three passes.
    EXPECT_EQ(slow, 1);
    EXPECT_EQ(every, 3);
}

TEST(TimerTest, IdsAreTheSmallestFreeNumber) {
    Timer timer;
    EXPECT_EQ(timer.AddTimer(10, Count, nullptr), 1u);
    EXPECT_EQ(timer.AddTimer(10, Count, nullptr), 2u);
    EXPECT_EQ(timer.AddTimer(10, Count, nullptr), 3u);
    EXPECT_TRUE(timer.RemoveTimer(2));
    EXPECT_FALSE(timer.RemoveTimer(2));
    // Removing id 2 frees it, so the next add takes 2 rather than 4, and the one after takes 4.
    EXPECT_EQ(timer.AddTimer(10, Count, nullptr), 2u);
    EXPECT_EQ(timer.AddTimer(10, Count, nullptr), 4u);
    EXPECT_EQ(timer.TimerCount(), 4u);
}

TEST(TimerTest, DisabledEntriesDoNotFireAndUnknownIdsChangeNothing) {
    Timer timer;
    int n = 0;
    uint32_t id = timer.AddTimer(0, Count, &n);
    EXPECT_TRUE(timer.DisableTimer(id));
    timer.RunPass();
    EXPECT_EQ(n, 0);
    // Enabling again lets the entry fire on the very next pass. A disabled period-0 entry does not
    // wait out a fresh period.
    EXPECT_TRUE(timer.EnableTimer(id));
    timer.RunPass();
    EXPECT_EQ(n, 1);
    EXPECT_FALSE(timer.DisableTimer(99));
    EXPECT_FALSE(timer.EnableTimer(99));
    EXPECT_FALSE(timer.SetTimerPeriod(99, 5));
    EXPECT_FALSE(timer.HasTimer(99));
    EXPECT_TRUE(timer.HasTimer(id));
}

TEST(TimerTest, ChangedPeriodAppliesFromTheNextPass) {
    Timer timer;
    int n = 0;
    uint32_t id = timer.AddTimer(3000, Count, &n);
    timer.RunPass();
    timer.RunPass();
    EXPECT_EQ(n, 1);
    // The entry has fired once and is waiting out 3000. Setting the period to 0 makes the third
    // pass fire it.
    EXPECT_TRUE(timer.SetTimerPeriod(id, 0));
    timer.RunPass();
    EXPECT_EQ(n, 2);
}

struct SelfRearm {
    Timer* timer = nullptr;
    int fired = 0;
};

void RearmOwnEntry(uint32_t id, void* user) {
    auto* r = static_cast<SelfRearm*>(user);
    ++r->fired;
    // Only the first firing re-arms, so the count shows whether the re-arm took effect and whether
    // the period applied afterwards.
    if (r->fired == 1) r->timer->FireOnNextPass(id);
}

TEST(TimerTest, ARearmedEntryFiresOnTheNextPassThenWaitsForItsPeriod) {
    Timer timer;
    int n = 0;
    uint32_t id = timer.AddTimer(3000, Count, &n);
    timer.RunPass();
    timer.RunPass();
    EXPECT_EQ(n, 1);
    // Pass 3 fires because of the re-arm, and pass 4 waits for the period again, so n stops at 2.
    EXPECT_TRUE(timer.FireOnNextPass(id));
    timer.RunPass();
    timer.RunPass();
    EXPECT_EQ(n, 2);
    EXPECT_FALSE(timer.FireOnNextPass(99));

    // A re-arm made while the entry's own callback runs holds for the pass after it.
    Timer other;
    SelfRearm rearm{&other};
    other.AddTimer(3000, RearmOwnEntry, &rearm);
    other.RunPass();
    other.RunPass();
    other.RunPass();
    // Pass 1 fires on the first pass and re-arms, pass 2 fires because of the re-arm, and pass 3
    // waits for the period.
    EXPECT_EQ(rearm.fired, 2);
}

struct Edits {
    Timer* timer = nullptr;
    uint32_t other = 0;
    int fired = 0;
    int added = 0;
};

void EditEntries(uint32_t id, void* user) {
    auto* e = static_cast<Edits*>(user);
    ++e->fired;
    // The entry list is not locked during callbacks: a callback may change it.
    e->timer->DisableTimer(e->other);
    // The removed entry is id 1, and AddTimer gives the freed 1 to the new entry.
    e->timer->RemoveTimer(id);
    e->timer->AddTimer(0, Count, &e->added);  // takes the id just freed
}

TEST(TimerTest, CallbacksMayChangeTheEntriesOfTheirOwnTimer) {
    Timer timer;
    Edits edits;
    edits.timer = &timer;
    int other = 0;
    uint32_t id = timer.AddTimer(0, EditEntries, &edits);
    edits.other = timer.AddTimer(0, Count, &other);
    timer.RunPass();
    EXPECT_EQ(edits.fired, 1);
    EXPECT_EQ(other, 0);        // disabled before its turn in the same pass
    EXPECT_EQ(edits.added, 0);  // added during the pass: not part of it
    // HasTimer(id) is true because id now names the entry added in the callback, not the removed
    // one.
    EXPECT_TRUE(timer.HasTimer(id));
    EXPECT_FALSE(timer.IsInCallback(id));
    timer.RunPass();
    EXPECT_EQ(edits.added, 1);  // the new entry under the re-used id fires at once
    // The removed EditEntries entry does not fire again, so fired stays at 1.
    EXPECT_EQ(edits.fired, 1);
}

void Throw(uint32_t, void*) { throw std::runtime_error("task failure"); }

TEST(TimerTest, AFailingTaskDoesNotStopThePass) {
    Timer timer;
    int n = 0;
    uint32_t failing = timer.AddTimer(0, Throw, nullptr);
    timer.AddTimer(0, Count, &n);
    timer.RunPass();
    // The exception from the first entry is caught inside the pass, the second entry still runs,
    // and the failing entry is no longer marked as in its callback.
    EXPECT_EQ(n, 1);
    EXPECT_FALSE(timer.IsInCallback(failing));
}

}  // namespace
}  // namespace qvtr
