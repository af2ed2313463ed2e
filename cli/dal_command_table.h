// The console program's command table: every command with its parameters, patterns and help.
#pragma once

#include <cstdint>

#include "cli/command_descriptor.h"

namespace qvtr {

extern const CommandDescriptor kDalCommandTable[];
extern const int32_t kDalCommandCount;

}  // namespace qvtr
