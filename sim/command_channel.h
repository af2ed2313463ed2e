// The simulator's own text channel for tests: one command per line, one reply line each,
// "ok ..." or "error ...". The commands are listed in CommandChannelHelp().
#pragma once

#include <atomic>
#include <string>

#include "platform/tcp_server.h"

namespace qvtr::sim {

class SimService;

// Runs one command line and returns its reply (without the line end).
std::string RunCommand(const std::string& line, SimService& service);

const char* CommandChannelHelp();

void ServeCommandConnection(vrl::platform::TcpConnection connection, SimService& service,
                            const std::atomic<bool>& stop);

}  // namespace qvtr::sim
