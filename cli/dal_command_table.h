// The console program's command table: every command with its parameters, patterns and help.
#pragma once

#include <cstdint>

#include "cli/command_descriptor.h"

namespace qvtr {

// The error text of the single shot's size, which `do saq` also gives for a size the machine can
// not hold.
inline constexpr const char* kSingleShotSizeError = "The parameter '%s' is not a valid samples acquisition size.";

extern const CommandDescriptor kDalCommandTable[];
extern const int32_t kDalCommandCount;

}  // namespace qvtr
