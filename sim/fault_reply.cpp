/*
 * Sends one reply with an optional transport fault applied. Close and reset send a prefix and end
 * the connection. Delay and garbage pause, or send a stray byte, before the normal send. Every
 * other kind sends the reply unchanged here.
 */
#include "sim/fault_reply.h"

#include <algorithm>

#include "dal/core/log/log.h"
#include "sim/connection_reader.h"

namespace qvtr::sim {

bool SendReply(vrl::platform::TcpConnection& connection, std::string_view reply, const std::optional<Fault>& fault,
               const std::atomic<bool>& stop) {
    if (fault) {
        switch (fault->kind) {
            case FaultKind::kClose:
            case FaultKind::kReset: {
                // e.g. a 40-byte reply: kHalfReply keeps 20, value 100 is clamped to 40, and value
                // 0 sends nothing before closing.
                const size_t kept = fault->value == kHalfReply
                                        ? reply.size() / 2
                                        : std::min(static_cast<size_t>(fault->value), reply.size());
                const std::string_view part = reply.substr(0, kept);
                // The result of this send is not checked, because the connection is ended either
                // way.
                connection.SendAll(part.data(), part.size(), kReplySendWaitMs);
                LogMessage(LOG_INFO, "fault: connection %s after %zu of %zu reply bytes",
                           fault->kind == FaultKind::kClose ? "closed" : "reset", part.size(), reply.size());
                if (fault->kind == FaultKind::kClose) {
                    connection.Close();
                } else {
                    connection.CloseWithReset();
                }
                return false;
            }
            case FaultKind::kDelay:
                LogMessage(LOG_INFO, "fault: reply held back for %d ms", fault->value);
                // A stop during the delay returns false and nothing is sent.
                if (!SleepUnlessStopped(fault->value, stop)) return false;
                break;
            case FaultKind::kGarbage: {
                const char stray = static_cast<char>(fault->value);
                // Masked to one byte for the log, as the char sent holds only the low byte.
                LogMessage(LOG_INFO, "fault: stray byte 0x%02x before the reply", fault->value & 0xFF);
                if (!connection.SendAll(&stray, 1, kReplySendWaitMs).ok()) return false;
                if (!SleepUnlessStopped(fault->gapMs, stop)) return false;
                break;
            }
            default: break;
        }
    }
    return connection.SendAll(reply.data(), reply.size(), kReplySendWaitMs).ok();
}

}  // namespace qvtr::sim
