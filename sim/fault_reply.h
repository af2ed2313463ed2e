// Sending one reply with the transport faults applied: cut short, late, or after a stray byte.
#pragma once

#include <atomic>
#include <optional>
#include <string_view>

#include "platform/tcp_server.h"
#include "sim/fault_plan.h"

namespace qvtr::sim {

inline constexpr int32_t kReplySendWaitMs = 10000;

// Sends the reply; a close or reset fault sends its first bytes (half unless it counts them) and
// ends the connection. False when the connection is no longer usable (closed by the fault, a send
// failure or the stop).
bool SendReply(vrl::platform::TcpConnection& connection, std::string_view reply, const std::optional<Fault>& fault,
               const std::atomic<bool>& stop);

}  // namespace qvtr::sim
