// The debugger output channel. Linux has no debugger channel, so the text goes to a replaceable
// sink; by default nowhere, unless QVTR_DAL_DEBUG_OUTPUT names a file or "stderr".
#pragma once

#include <functional>
#include <string_view>

namespace vrl::platform {

using DebugSink = std::function<void(std::string_view)>;

void WriteDebugOutput(std::string_view text);

// Replaces the sink (null restores the environment-chosen default). For tests and hosts.
void SetDebugOutputSink(DebugSink sink);

}  // namespace vrl::platform
