// The termination requests of the operating system (interrupt and terminate), turned into a flag
// that a program's main loop polls.
#pragma once

#include <cstdint>

namespace vrl::platform {

// Installs the handlers once; later calls change nothing. Also keeps a peer's closed connection
// from ending the process (broken-pipe signals are ignored).
void InstallStopSignalHandlers();

// True once an interrupt or terminate request arrived.
bool StopSignalReceived();

// Waits at most `waitMs` for a request; true when one arrived.
bool WaitForStopSignal(int32_t waitMs);

}  // namespace vrl::platform
