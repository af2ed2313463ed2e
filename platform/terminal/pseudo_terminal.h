// A program run on a pseudo terminal of its own, as a user runs it on a terminal: what is typed
// reaches its input as keys, what it prints is read back. Only the tests build it.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vrl::platform {

class PseudoTerminalProgram {
public:
    // Starts program (argv[0] of the arguments is the program itself) in folder, with the
    // settings NAME=VALUE added to this process's environment, on an 80-column terminal. nullptr
    // when it could not be started, with the reason in error.
    static std::unique_ptr<PseudoTerminalProgram> Start(const std::string& program,
                                                        const std::vector<std::string>& arguments,
                                                        const std::vector<std::string>& environment,
                                                        const std::string& folder, std::string* error);

    ~PseudoTerminalProgram();  // a program still running is killed and waited for
    PseudoTerminalProgram(const PseudoTerminalProgram&) = delete;
    PseudoTerminalProgram& operator=(const PseudoTerminalProgram&) = delete;

    // Sends keys as typed ("\r" is the Enter key, "\x1b[A" the up arrow).
    bool Type(std::string_view keys);

    // Closes the terminal, as a terminal window that closes or an ssh session that drops: the
    // program's session gets the hang-up. Nothing is typed or read after it.
    void HangUp();

    // Reads what it prints until the output from offset `from` on holds `text`, or the time is up.
    bool WaitForOutput(std::string_view text, size_t from, std::chrono::milliseconds timeout);
    // Everything it printed so far, with the terminal's line ends ("\r\n") and control sequences.
    const std::string& Output() const { return output_; }

    // Waits for it to end, reading its output meanwhile: its exit code, or -1 when it ended by a
    // signal or had not ended in time (then it is killed).
    int WaitForExit(std::chrono::milliseconds timeout);

private:
    PseudoTerminalProgram(int terminal, long pid) : terminal_(terminal), pid_(pid) {}
    enum class Read { kSome, kNothing, kClosed };
    // Reads what is there within the wait.
    Read ReadSome(std::chrono::milliseconds wait);

    int terminal_;  // the controlling side
    long pid_;      // 0 once waited for
    std::string output_;
};

}  // namespace vrl::platform
