// The service's well-known ports, and their overrides from the environment (so that tests and
// several services can run side by side).
#pragma once

#include <cstdint>

namespace qvtr {

inline constexpr uint16_t ServiceControlPort = 12120;

// The port named by the environment variable `name` when it holds a whole number from 1 to
// 65535, else `fallback`.
uint16_t ServicePortFromEnvironment(const char* name, uint16_t fallback);

// QVTR_DAL_CONTROL_PORT, else ServiceControlPort.
uint16_t ConfiguredControlPort();

}  // namespace qvtr
