// One kept-alive connection to the HTTP port: requests one after the other, each answered with
// its header and JSON body in one write.
#pragma once

#include <atomic>

#include "platform/tcp_server.h"

namespace qvtr::sim {

class SimService;

void ServeHttpConnection(vrl::platform::TcpConnection connection, SimService& service, const std::atomic<bool>& stop);

}  // namespace qvtr::sim
