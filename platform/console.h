// The console: standard output and error streams, and a key wait.
#pragma once

#include <string_view>

namespace vrl::platform {

// Writes the text unchanged and flushes the stream.
void WriteStandardOutput(std::string_view text);
void WriteStandardError(std::string_view text);

bool IsStandardInputTerminal();

// Waits for one key press, read unbuffered and without echo, and returns its byte. When
// standard input is not a terminal it returns -1 at once and reads nothing.
int WaitForKeyPress();

}  // namespace vrl::platform
