// Simulated services for the simulator's fuzz targets: the default board, faults and uploads as
// the program builds them from its command line.
#pragma once

#include <memory>

#include "sim/sim_service.h"

namespace vrl::fuzz {

// A fresh service (boards in their start state, no faults, an empty upload folder), so that one
// input's commands do not change what the next one meets; null when it cannot be built.
std::unique_ptr<qvtr::sim::SimService> MakeFuzzSimService();

}  // namespace vrl::fuzz
