// Running a program and waiting for it: an argument list, never a shell, and a bounded wait.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace vrl::platform {

struct ProgramResult {
    bool started = false;   // false: the program could not be run (missing, not executable)
    bool timedOut = false;  // the wait ran out; the program was killed
    int exitCode = -1;      // when it exited by itself
    int signal = 0;         // the signal that ended it, or 0
    std::string output;     // its standard output, when asked for
    std::string error;      // why it could not be started
};

struct ProgramOptions {
    std::chrono::milliseconds timeout{10000};
    bool captureOutput = false;  // otherwise its output goes to ours
    // Called with the program's process id once it runs, before the wait, on the calling thread.
    std::function<void(long pid)> started;
};

// Runs program with the arguments (argv[0] is the program itself). A program name without a
// slash is looked up in PATH. Standard input is /dev/null.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const ProgramOptions& options = {});

// The id of this process, and of the user it runs as.
long CurrentProcessId();
unsigned long CurrentUserId();

}  // namespace vrl::platform
