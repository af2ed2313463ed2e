// One connection to the control port: one command ("lst" or "b" and a board id, ending with
// CR LF), one JSON reply ending with CR LF, then the service closes the connection.
#pragma once

#include <atomic>
#include <string>

#include "platform/tcp_server.h"

namespace qvtr::sim {

class SimService;

// The reply text to one control command (without the line end).
std::string ControlReply(const std::string& command, SimService& service);

void ServeControlConnection(vrl::platform::TcpConnection connection, SimService& service,
                            const std::atomic<bool>& stop);

}  // namespace qvtr::sim
