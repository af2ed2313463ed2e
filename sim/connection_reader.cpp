/*
 * Buffers bytes from one TCP connection into a 65536-byte vector, with start_ and end_ marking the
 * unread part. Fill is the only place that receives, and it does so in waits of at most kSliceMs
 * so the stop flag is checked between them. Byte, Exact and Some consume from the buffer and call
 * Fill only when it is empty. Drain throws data away until the line goes quiet. SleepUnlessStopped
 * uses the same short steps for plain pauses.
 */
#include "sim/connection_reader.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace qvtr::sim {
namespace {

using Clock = std::chrono::steady_clock;

// Clamped at zero, so a deadline already past gives a zero wait rather than a negative one.
int32_t MsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int32_t>(left) : 0;
}

}  // namespace

ConnectionReader::ConnectionReader(vrl::platform::TcpConnection& connection, const std::atomic<bool>& stop)
    : connection_(connection), stop_(stop), buffer_(65536) {}

ConnectionReader::Status ConnectionReader::Fill(int32_t waitMs) {
    // Rewinding an empty buffer lets the receive use the whole 65536 bytes again.
    if (start_ == end_) start_ = end_ = 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (stop_.load()) return Status::kStopped;
        // Splits the wait into slices, e.g. waitMs 250 gives receives of 100, 100 and 50 ms, with
        // the stop flag read before each one.
        const int32_t wait = std::min(kSliceMs, MsLeft(deadline));
        auto r = connection_.Receive(buffer_.data() + end_, buffer_.size() - end_, wait);
        if (r.status == vrl::platform::StreamStatus::kOk) {
            end_ += r.bytes;
            return Status::kOk;
        }
        // Every status other than kOk and kTimedOut is reported as kClosed.
        if (r.status != vrl::platform::StreamStatus::kTimedOut) return Status::kClosed;
        // A slice that timed out with time still left loops; with waitMs 0 there is one zero-wait
        // receive and then kTimedOut.
        if (MsLeft(deadline) == 0) return Status::kTimedOut;
    }
}

ConnectionReader::Status ConnectionReader::Byte(uint8_t& out, int32_t waitMs) {
    if (start_ == end_) {
        Status s = Fill(waitMs);
        if (s != Status::kOk) return s;
    }
    out = buffer_[start_++];
    return Status::kOk;
}

ConnectionReader::Status ConnectionReader::Exact(uint8_t* out, size_t n, int32_t waitMs) {
    // One deadline covers all the fills. On failure, the bytes already copied to out have left the
    // buffer and are not seen again.
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    size_t got = 0;
    while (got < n) {
        if (start_ == end_) {
            Status s = Fill(MsLeft(deadline));
            if (s != Status::kOk) return s;
        }
        const size_t take = std::min(n - got, end_ - start_);
        std::memcpy(out + got, buffer_.data() + start_, take);
        start_ += take;
        got += take;
    }
    return Status::kOk;
}

ConnectionReader::Status ConnectionReader::Some(std::vector<uint8_t>& out, int32_t waitMs) {
    if (start_ == end_) {
        Status s = Fill(waitMs);
        if (s != Status::kOk) return s;
    }
    out.insert(out.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_),
               buffer_.begin() + static_cast<std::ptrdiff_t>(end_));
    // Some takes everything buffered at once, so the buffer can be rewound.
    start_ = end_ = 0;
    return Status::kOk;
}

// Each arrival starts a fresh waitMs, so Drain returns only after waitMs with no data, or on close
// or stop.
void ConnectionReader::Drain(int32_t waitMs) {
    start_ = end_ = 0;
    while (Fill(waitMs) == Status::kOk) start_ = end_ = 0;
}

bool SleepUnlessStopped(int32_t ms, const std::atomic<bool>& stop) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    // Sleeps in steps of at most 10 ms. The final check means a stop at the very end still returns
    // false.
    while (Clock::now() < deadline) {
        if (stop.load()) return false;
        std::this_thread::sleep_for(
            std::min(std::chrono::milliseconds(10),
                     std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())));
    }
    return !stop.load();
}

}  // namespace qvtr::sim
