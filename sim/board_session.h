// One connection to a board's data port: single-letter requests, their acknowledges, metadata
// and data replies, and the binary commands that follow 'w' and 'W'.
#pragma once

#include <atomic>

#include "platform/tcp_server.h"

namespace qvtr::sim {

class Board;
class FaultPlan;

// Serves until the peer closes, the board leaves its application, a fault ends the connection
// or the simulator stops.
void ServeBoardConnection(vrl::platform::TcpConnection connection, Board& board, FaultPlan& faults,
                          const std::atomic<bool>& stop);

}  // namespace qvtr::sim
