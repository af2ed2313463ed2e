/*
 * Writes text to standard output or error and flushes each write, and waits for one key by putting
 * the terminal in raw input for a single read and then back.
 */
#include "platform/console.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vrl::platform {
namespace {

void WriteTo(FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

}  // namespace

void WriteStandardOutput(std::string_view text) { WriteTo(stdout, text); }
void WriteStandardError(std::string_view text) { WriteTo(stderr, text); }

bool IsStandardInputTerminal() { return isatty(STDIN_FILENO) == 1; }

int WaitForKeyPress() {
    if (!IsStandardInputTerminal()) return -1;
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return -1;
    termios raw = saved;
    // Without ICANON the read returns at each byte instead of each line; without ECHO the key is
    // not shown.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return -1;
    unsigned char key = 0;
    ssize_t n;
    do {
        n = read(STDIN_FILENO, &key, 1);
    } while (n < 0 && errno == EINTR);
    // The saved mode comes back whatever the read gave; end of input (n of 0) yields -1.
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return n == 1 ? key : -1;
}

}  // namespace vrl::platform
