#include "platform/debug_output.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace vrl::platform {
namespace {

// Never destroyed: library threads may still write while the process exits.
struct DebugState {
    std::mutex lock;
    DebugSink sink;
    bool defaultChosen = false;
    FILE* file = nullptr;
};

DebugState& State() {
    static DebugState* state = new DebugState();
    return *state;
}

void ChooseDefault(DebugState& s) {
    if (s.defaultChosen) return;
    s.defaultChosen = true;
    const char* target = std::getenv("QVTR_DAL_DEBUG_OUTPUT");
    if (target == nullptr || *target == '\0') return;
    if (std::strcmp(target, "stderr") == 0) {
        s.file = stderr;
    } else {
        s.file = std::fopen(target, "a");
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
    if (s.file != nullptr) {
        std::fwrite(text.data(), 1, text.size(), s.file);
        std::fflush(s.file);
    }
}

void SetDebugOutputSink(DebugSink sink) {
    DebugState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.sink = std::move(sink);
}

}  // namespace vrl::platform
