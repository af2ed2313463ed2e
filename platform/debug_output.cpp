/*
 * Sends debug text under one mutex to a sink set by SetDebugOutputSink or, without one, to a
 * descriptor chosen once from the environment; with neither, the text is dropped.
 */
#include "platform/debug_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/never_destroyed.h"

namespace vrl::platform {
namespace {

// Never destroyed: library threads may still write while the process exits. A plain descriptor
// rather than a stream, so that unloading the library leaves no buffer behind.
struct DebugState {
    std::mutex lock;
    DebugSink sink;
    bool defaultChosen = false;
    int fd = -1;
};

DebugState& State() {
    static NeverDestroyed<DebugState> state;
    return state.Get();
}

void ChooseDefault(DebugState& s) {
    // The environment is read once, at the first write without a sink: a file that failed to open
    // leaves fd at -1 and is not tried again, and a later change of the variable is not seen.
    if (s.defaultChosen) return;
    s.defaultChosen = true;
    const char* target = std::getenv("QVTR_DAL_DEBUG_OUTPUT");
    if (target == nullptr || *target == '\0') return;
    if (std::strcmp(target, "stderr") == 0) {
        s.fd = STDERR_FILENO;
    } else {
        s.fd = open(target, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
}

void WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        // A zero-byte or failed write drops the rest of the text.
        if (n <= 0) return;
        text.remove_prefix(static_cast<size_t>(n));
    }
}

}  // namespace

void WriteDebugOutput(std::string_view text) {
    DebugState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.sink) {
        s.sink(text);
        return;
    }
    ChooseDefault(s);
    if (s.fd >= 0) WriteAll(s.fd, text);
}

void SetDebugOutputSink(DebugSink sink) {
    DebugState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.sink = std::move(sink);
}

}  // namespace vrl::platform
