/*
 * Runs a program on a pseudo terminal of its own and drives it as a user at a terminal would.
 * Start opens the controlling side and builds the child's environment and argument arrays before
 * the fork. The child then makes the other side its controlling terminal and standard streams, and
 * calls execve. Type writes keys to the controlling side, and ReadSome polls it and appends what
 * arrives to output_, which WaitForOutput and WaitForExit keep filling while they wait. pid_ is 0
 * once the child is reaped and terminal_ is -1 once hung up.
 */
#include "platform/terminal/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace vrl::platform {
namespace {

using Clock = std::chrono::steady_clock;

// This must run before anything else can change errno, which is why each failure path below takes
// the reason before it closes the terminal.
std::string Reason(const char* step) { return std::string(step) + ": " + std::strerror(errno); }

}  // namespace

std::unique_ptr<PseudoTerminalProgram> PseudoTerminalProgram::Start(const std::string& program,
                                                                    const std::vector<std::string>& arguments,
                                                                    const std::vector<std::string>& environment,
                                                                    const std::string& folder, std::string* error) {
    auto fail = [&](const char* step) {
        if (error != nullptr) *error = Reason(step);
        return nullptr;
    };
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0) return fail("posix_openpt");
    char name[128] = {};
    if (grantpt(terminal) != 0 || unlockpt(terminal) != 0 || ptsname_r(terminal, name, sizeof name) != 0) {
        std::unique_ptr<PseudoTerminalProgram> none = fail("the pseudo terminal");
        close(terminal);
        return none;
    }
    // The size is set on the controlling side before the child exists, so the program reads 80
    // columns and 24 rows from its first query. A failed ioctl is not checked.
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    ioctl(terminal, TIOCSWINSZ, &size);

    // Everything the child needs is made before the fork: after it only calls that are safe in a
    // copy of a threaded process run.
    std::vector<std::string> variables;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view current(*entry);
        bool replaced = false;
        for (const std::string& setting : environment) {
            const size_t equals = setting.find('=');
            if (equals != std::string::npos && current.substr(0, equals + 1) == setting.substr(0, equals + 1))
                replaced = true;
        }
        if (!replaced) variables.emplace_back(current);
    }
    variables.insert(variables.end(), environment.begin(), environment.end());
    // envp and argv point into variables and argumentCopies, so those vectors must not grow or go
    // away before the execve.
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<std::string> argumentCopies = arguments.empty() ? std::vector<std::string>{program} : arguments;
    std::vector<char*> argv;
    for (std::string& argument : argumentCopies) argv.push_back(argument.data());
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) {
        std::unique_ptr<PseudoTerminalProgram> none = fail("fork");
        close(terminal);
        return none;
    }
    // setsid gives the child a session without a controlling terminal, so TIOCSCTTY can make the
    // program's side its controlling terminal. A failure here, at chdir or at execve ends the
    // child with 127, which WaitForExit then returns.
    if (pid == 0) {
        setsid();
        const int side = open(name, O_RDWR);
        if (side < 0) _exit(127);
        ioctl(side, TIOCSCTTY, 0);
        dup2(side, STDIN_FILENO);
        dup2(side, STDOUT_FILENO);
        dup2(side, STDERR_FILENO);
        if (side > STDERR_FILENO) close(side);
        if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    return std::unique_ptr<PseudoTerminalProgram>(new PseudoTerminalProgram(terminal, pid));
}

PseudoTerminalProgram::~PseudoTerminalProgram() {
    if (pid_ != 0) {
        kill(static_cast<pid_t>(pid_), SIGKILL);
        waitpid(static_cast<pid_t>(pid_), nullptr, 0);
    }
    if (terminal_ >= 0) close(terminal_);
}

void PseudoTerminalProgram::HangUp() {
    if (terminal_ >= 0) close(terminal_);
    terminal_ = -1;
}

// write may take only part of the keys, so the loop writes the rest. An interrupted write is
// retried, and a write of nothing or any other error gives false.
bool PseudoTerminalProgram::Type(std::string_view keys) {
    while (!keys.empty()) {
        const ssize_t n = write(terminal_, keys.data(), keys.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        keys.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

PseudoTerminalProgram::Read PseudoTerminalProgram::ReadSome(std::chrono::milliseconds wait) {
    if (terminal_ < 0) return Read::kClosed;
    pollfd ready{terminal_, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(wait.count()));
    if (polled == 0 || (polled < 0 && errno == EINTR)) return Read::kNothing;
    if (polled < 0) return Read::kClosed;
    char buffer[4096];
    const ssize_t n = read(terminal_, buffer, sizeof buffer);
    if (n > 0) {
        output_.append(buffer, static_cast<size_t>(n));
        return Read::kSome;
    }
    if (n < 0 && errno == EINTR) return Read::kNothing;
    return Read::kClosed;  // EIO: no process has the program's side open any more
}

// The text is looked for before every read, so text already in output_ is found at once, and a
// from past the end finds nothing. Reads come in slices of at most 50 ms, and a closed terminal
// ends the wait early.
bool PseudoTerminalProgram::WaitForOutput(std::string_view text, size_t from, std::chrono::milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    for (;;) {
        if (output_.size() >= from && output_.find(text, from) != std::string::npos) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0) return false;
        if (ReadSome(std::min(left, std::chrono::milliseconds(50))) == Read::kClosed)
            return output_.size() >= from && output_.find(text, from) != std::string::npos;
    }
}

int PseudoTerminalProgram::WaitForExit(std::chrono::milliseconds timeout) {
    if (pid_ == 0) return -1;
    const auto end = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        // WNOHANG only asks whether the child has ended. Between the asks its output is read for
        // up to 20 ms, so a program that prints much keeps going.
        const pid_t done = waitpid(static_cast<pid_t>(pid_), &status, WNOHANG);
        if (done == static_cast<pid_t>(pid_)) {
            pid_ = 0;
            // What it printed last may still wait in the terminal.
            while (ReadSome(std::chrono::milliseconds(0)) == Read::kSome) {}
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        // Past the deadline the child is killed and reaped, and the caller gets -1, as for a
        // signal.
        if (Clock::now() >= end) {
            kill(static_cast<pid_t>(pid_), SIGKILL);
            waitpid(static_cast<pid_t>(pid_), nullptr, 0);
            pid_ = 0;
            return -1;
        }
        ReadSome(std::chrono::milliseconds(20));
    }
}

}  // namespace vrl::platform
