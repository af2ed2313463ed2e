/*
 * Spawns a program with posix_spawn and polls it until it ends. The child gets /dev/null as input,
 * an empty signal mask and, when asked, a pipe as its output. The caller loops on waitpid with
 * WNOHANG and drains the pipe between checks, until the program exits, the wait fails or the
 * deadline passes and the program is killed. ReadAvailable and Fill turn the pipe and the wait
 * status into the ProgramResult.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace vrl::platform {
namespace {

constexpr size_t kMaxOutput = 16u * 1024u * 1024u;

// Reads what the pipe holds now; false once it is closed.
bool ReadAvailable(int fd, std::string& output) {
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            // Output past kMaxOutput (16 MiB) is still read but dropped, so a talkative program
            // never stalls on a full pipe.
            size_t room = kMaxOutput - std::min(kMaxOutput, output.size());
            output.append(buffer, std::min(static_cast<size_t>(n), room));
            continue;
        }
        if (n == 0) return false;
        if (errno == EINTR) continue;
        // EAGAIN means the pipe is empty but still open; any other error ends reading as a close
        // does.
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

void Fill(ProgramResult& result, int status) {
    // A normal exit sets exitCode, and death by a signal sets signal and leaves exitCode at -1.
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
}

}  // namespace

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const ProgramOptions& options) {
    ProgramResult result;
    std::vector<std::string> words;
    words.push_back(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // posix_spawn takes non-const char pointers, so argv points into the copies in words, which
    // must outlive the spawn call.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    if (options.captureOutput && pipe2(pipeFds, O_CLOEXEC) != 0) {
        result.error = std::strerror(errno);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The dup onto standard output clears close-on-exec for that descriptor only; both original
    // pipe ends still close at exec.
    if (options.captureOutput) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);

    // The console blocks the signals that end it in every thread, so that one thread takes them; a
    // program it starts (the service's start script, a document viewer) must not inherit that.
    // Signals this process ignores stay ignored there.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

    pid_t pid = -1;
    bool searchPath = program.find('/') == std::string::npos;
    int rc = searchPath ? posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ)
                        : posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end, so the read end reports end-of-file once the child and
    // anything it started close theirs.
    if (options.captureOutput) close(pipeFds[1]);
    if (rc != 0) {
        result.error = std::strerror(rc);
        if (options.captureOutput) close(pipeFds[0]);
        return result;
    }
    result.started = true;
    if (options.started) options.started(static_cast<long>(pid));

    int readFd = options.captureOutput ? pipeFds[0] : -1;
    // Non-blocking, so ReadAvailable returns when the pipe is empty instead of waiting for more
    // output.
    if (readFd >= 0) fcntl(readFd, F_SETFL, fcntl(readFd, F_GETFL) | O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + options.timeout;
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            Fill(result, status);
            break;
        }
        if (done < 0 && errno != EINTR) break;  // reaped elsewhere (SIGCHLD ignored): code unknown
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
            result.timedOut = true;
            Fill(result, status);
            // Set after Fill, so a program that exited just before the kill still reports no exit
            // code.
            result.exitCode = -1;
            break;
        }
        if (readFd >= 0) {
            pollfd p{readFd, POLLIN, 0};
            if (poll(&p, 1, 5) > 0 && !ReadAvailable(readFd, result.output)) {
                close(readFd);
                readFd = -1;
            }
        } else {
            // With no pipe to poll, this sleep sets the 5 ms pace of the waitpid checks.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // A program that left children holding the pipe does not keep us here.
    if (readFd >= 0) {
        ReadAvailable(readFd, result.output);
        close(readFd);
    }
    return result;
}

long CurrentProcessId() { return static_cast<long>(getpid()); }

unsigned long CurrentUserId() { return static_cast<unsigned long>(getuid()); }

}  // namespace vrl::platform
