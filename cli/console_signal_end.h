// The end of the console by a signal (an interrupt, a terminate request, a closed terminal, the
// quit key). It runs in normal context on the thread that takes the signals, whatever the
// console's own thread is doing (reading a line, waiting in a library call): the recording's task
// and the library's acquisition stop, every file being written is cut to its whole records and
// takes its name (or keeps its temporary name, which the end says), a file with nothing whole in
// it is removed, and the terminal gets its own settings back. The process then ends as the signal
// asks.
#pragma once

#include <functional>

namespace qvtr {

// While set, the end calls it first to stop a running recording. Clearing it (nullptr) waits for a
// call under way, so what it uses may go once it is cleared.
void SetRecordingStopForSignal(std::function<void()> stop);

void EndConsoleForSignal();

}  // namespace qvtr
