// For tests only: the product never links it. Signals sent to a program as a user or the system
// sends them, and whether a program that is not this process's child still runs.
#pragma once

namespace vrl::platform {

enum class TestSignal { kInterrupt, kTerminate, kHangUp };

// The signal's number, so that a shell's status of a program it ended is 128 + this.
int SignalNumber(TestSignal signal);

// To the process alone; false when it is not there.
bool SendSignal(long pid, TestSignal signal);

// False once the process has ended (a child of this process is reaped on the way).
bool ProcessRuns(long pid);

}  // namespace vrl::platform
