// The link code of a failed send or receive on one of the service's sockets: the control path
// and the board data path report a broken connection with the same codes.
#pragma once

#include <cstdint>

#include "platform/tcp_socket.h"

namespace qvtr {

// kAborted (reset or abort): COMM_CONNECTION_ABORTED; kPeerClosed, kShutdown:
// COMM_CONNECTION_SHUTDOWN; kTimedOut: COMM_RX_TIMEOUT; any other error: COMM_HOST_ISSUES.
int32_t SocketFailureCode(vrl::platform::SocketErrorKind kind);

}  // namespace qvtr
