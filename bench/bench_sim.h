// The board-service simulator for a benchmark: a program of its own on free ports, kept for as
// long as a long benchmark run may need it.
#pragma once

#include <chrono>

#include "tests/support/sim_process.h"

namespace vrl::bench {

inline qvtr::test::SimProcess::Settings BenchSimSettings() {
    qvtr::test::SimProcess::Settings settings;
    settings.lifetime = std::chrono::minutes(30);
    return settings;
}

}  // namespace vrl::bench
