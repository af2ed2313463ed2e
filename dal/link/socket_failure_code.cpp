/*
 * Translates a socket error kind into the link's COMM_ result code.
 */
#include "dal/link/socket_failure_code.h"

#include "dal/link/comm_error_code.h"

namespace qvtr {

int32_t SocketFailureCode(vrl::platform::SocketErrorKind kind) {
    using vrl::platform::SocketErrorKind;
    switch (kind) {
        case SocketErrorKind::kNone: return COMM_OK;
        case SocketErrorKind::kAborted: return COMM_CONNECTION_ABORTED;
        case SocketErrorKind::kPeerClosed:
        case SocketErrorKind::kShutdown: return COMM_CONNECTION_SHUTDOWN;
        case SocketErrorKind::kTimedOut: return COMM_RX_TIMEOUT;
        case SocketErrorKind::kOther: break;
    }
    // kOther, and any value not listed in the switch, ends here as COMM_HOST_ISSUES.
    return COMM_HOST_ISSUES;
}

}  // namespace qvtr
