// A simulator inside the calling process, from the same options the program takes: what tests
// and tools use when they need a service on free ports without starting a process.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sim/sim_server.h"

namespace qvtr::sim {

// Parsed, built and listening; nullptr with the reason in error when any step fails.
std::unique_ptr<SimServer> StartSimServer(const std::vector<std::string>& args, std::string& error);

}  // namespace qvtr::sim
