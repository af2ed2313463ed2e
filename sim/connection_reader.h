// Buffered reading from one accepted connection, in waits short enough for the serving thread to
// notice the simulator stopping.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/tcp_server.h"

namespace qvtr::sim {

class ConnectionReader {
public:
    static constexpr int32_t kSliceMs = 100;

    ConnectionReader(vrl::platform::TcpConnection& connection, const std::atomic<bool>& stop);

    enum class Status { kOk, kTimedOut, kClosed, kStopped };

    // One byte within waitMs.
    Status Byte(uint8_t& out, int32_t waitMs);
    // Exactly n bytes within waitMs in all.
    Status Exact(uint8_t* out, size_t n, int32_t waitMs);
    // Whatever arrives within waitMs, appended to out.
    Status Some(std::vector<uint8_t>& out, int32_t waitMs);
    // Drops what is buffered and what arrives within waitMs.
    void Drain(int32_t waitMs);

private:
    Status Fill(int32_t waitMs);

    vrl::platform::TcpConnection& connection_;
    const std::atomic<bool>& stop_;
    std::vector<uint8_t> buffer_;
    size_t start_ = 0;
    size_t end_ = 0;
};

// Sleeps `ms` in short steps; false when the simulator began to stop meanwhile.
bool SleepUnlessStopped(int32_t ms, const std::atomic<bool>& stop);

}  // namespace qvtr::sim
