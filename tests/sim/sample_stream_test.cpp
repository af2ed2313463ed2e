// The firmware sample stream in time: what a poll finds after a given time, what a slow client
// loses, and how runs and restarts move the sample index. Time points are given, not waited for.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "sim/sample_stream.h"

namespace qvtr::sim {
namespace {

using namespace std::chrono_literals;
using Clock = SampleStream::Clock;

std::shared_ptr<const ConverterModel> Model(uint32_t rate) {
    return std::make_shared<const ConverterModel>(ConverterFormat{}, rate, SignalSpec{});
}

TEST(SampleStream, PollsTakeWhatWasProducedSinceTheRunBeganInOrder) {
    SampleStream stream(false);
    stream.Restart(Model(1000000));
    const Clock::time_point t0{};
    auto first = stream.Next(1000000, t0);
    EXPECT_EQ(first.count, 0u);  // the run starts with this poll
    auto a = stream.Next(1000000, t0 + 10ms);
    EXPECT_EQ(a.first, 0u);
    EXPECT_EQ(a.count, 10000u);
    auto b = stream.Next(2 * 3000 + 1, t0 + 20ms);  // at most 3000 whole samples per reply
    EXPECT_EQ(b.first, 10000u);
    EXPECT_EQ(b.count, 3000u);
    auto c = stream.Next(1000000, t0 + 20ms);
    EXPECT_EQ(c.first, 13000u);
    EXPECT_EQ(c.count, 7000u);
    EXPECT_EQ(a.droppedBytes + b.droppedBytes + c.droppedBytes, 0u);
}

TEST(SampleStream, ClientThatFallsBehindLosesTheOldestSamplesAndTheyAreCounted) {
    const size_t capacity = 20000;  // bytes: 10000 samples of 2 bytes
    SampleStream stream(false, capacity);
    stream.Restart(Model(1000000));
    const Clock::time_point t0{};
    stream.Next(100, t0);
    stream.Next(100, t0 + 100ms);  // 100000 produced, at most 10000 kept
    auto late = stream.Next(1000000, t0 + 900ms);
    EXPECT_GT(late.droppedBytes, 0u);
    EXPECT_EQ(late.count, 10000u);
    EXPECT_EQ(late.first + late.count, 900000u);  // the newest samples survive
}

TEST(SampleStream, IdleSpellEndsTheRunWithoutLossAndTheIndexGoesOn) {
    SampleStream stream(false);
    stream.Restart(Model(100000));
    const Clock::time_point t0{};
    stream.Next(1000, t0);
    auto a = stream.Next(1000, t0 + 100ms);  // 10000 produced, 500 taken
    EXPECT_EQ(a.count, 500u);
    const Clock::time_point later = t0 + 100ms + std::chrono::milliseconds(SampleStream::kRunIdleMs + 1000);
    auto restart = stream.Next(1000, later);
    EXPECT_EQ(restart.count, 0u);
    EXPECT_EQ(restart.droppedBytes, 0u);
    auto b = stream.Next(1000, later + 10ms);
    EXPECT_EQ(b.first, 500u);
}

TEST(SampleStream, RestartLossesAndFastMode) {
    SampleStream fast(true);
    EXPECT_EQ(fast.Next(1000, Clock::time_point{}).count, 0u);  // no model: no samples
    fast.Restart(Model(50000));
    auto a = fast.Next(1000, Clock::time_point{});
    EXPECT_EQ(a.count, 500u);
    fast.Lose(100);
    EXPECT_EQ(fast.Next(1000, Clock::time_point{}).first, 600u);
    fast.Restart(Model(50000));
    EXPECT_EQ(fast.NextIndex(), 0u);
}

}  // namespace
}  // namespace qvtr::sim
