/*
 * Writes levelled, timestamped log text to stdout (when console logging is on) and to the platform
 * debug output, with every write made under one mutex. Callers either write pieces straight to the
 * main stream through LogMessageV, or claim one of two channels with LogTakeChannel, append pieces
 * with LogToChannelV and emit the whole buffer at once with LogFlushChannel, which also frees the
 * channel. A LineState per stream decides whether a piece is a continuation without a prefix; the
 * writers only read it, and LogMessage, LogEmptyLine or the caller update it afterwards. The level
 * filter and console flag are atomics read without the lock.
 */
#include "dal/core/log/log.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/debug_output.h"
#include "platform/never_destroyed.h"

namespace qvtr {
namespace {

// The defaults (complete, LOG_NONE) make the first piece of a fresh stream get a prefix.
struct LineState {
    bool complete = true;
    int32_t level = LOG_NONE;
};

// Fixed buffers: the state is never destroyed, and nothing of it may be left on the heap.
struct Channel {
    // Set by the exchange in LogTakeChannel and cleared only by LogFlushChannel.
    std::atomic<bool> busy{false};
    char buffer[kLogChannelBufferSize];
    // Bytes used in buffer; LogToChannelV keeps it at most kLogChannelBufferSize - 1.
    size_t length = 0;
    LineState line;
};

// Never destroyed: threads may log while the process exits.
struct LogState {
    std::atomic<int32_t> level{LOG_ERROR};
    std::atomic<bool> console{false};
    std::mutex lock;
    LineState main;
    std::array<Channel, 2> channels;
};

LogState& State() {
    static vrl::platform::NeverDestroyed<LogState> state;
    return state.Get();
}

// LOG_NONE passes at every setting; other levels pass when at most the setting. With the setting
// at LOG_WARNING (2), ERROR (1) and WARNING pass and INFO (3) does not; at setting 0 only LOG_NONE
// passes.
bool Passes(int32_t level) { return level == LOG_NONE || level <= State().level.load(); }

const char* LevelWord(int32_t level) {
    switch (level) {
        case LOG_ERROR: return "ERR ";
        case LOG_WARNING: return "WARN";
        case LOG_INFO: return "INFO";
        default: return "DBG ";
    }
}

// vsnprintf works on a copy of args so the caller's va_list is not consumed. It returns the
// untruncated length, hence the clamp to kLogMessageMax; a negative or zero result leaves the text
// empty, and a null format yields only the optional line end.
std::string FormatMessage(bool withLineEnd, const char* format, va_list args) {
    std::string text;
    if (format != nullptr) {
        char buffer[kLogMessageMax + 1];
        va_list copy;
        va_copy(copy, args);
        int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
        va_end(copy);
        if (n > 0) text.assign(buffer, std::min(n, kLogMessageMax));
    }
    if (withLineEnd) text += '\n';
    return text;
}

std::string PrefixFor(const LineState& line, int32_t level) {
    // A continuation needs both an incomplete previous piece and the same level; a level change
    // starts a new prefixed line.
    if (!line.complete && line.level == level) return {};
    return LogLinePrefix(level);
}

void WriteOut(const std::string& prefix, const std::string& text) {
    // One write per stream, so a line from another writer of the console never lands between
    // the prefix and its text.
    const std::string piece = prefix + text;
    if (State().console.load()) {
        std::fwrite(piece.data(), 1, piece.size(), stdout);
        std::fflush(stdout);
    }
    vrl::platform::WriteDebugOutput(piece);
}

}  // namespace

void SetLogLevel(int32_t level) { State().level.store(level); }
int32_t GetLogLevel() { return State().level.load(); }
void EnableConsoleLogging(bool on) { State().console.store(on); }
bool IsConsoleLoggingEnabled() { return State().console.load(); }

std::string LogLinePrefix(int32_t level) {
    if (level == LOG_NONE) return {};
    using namespace std::chrono;
    auto now = system_clock::now().time_since_epoch();
    // Milliseconds since the start of the current UTC day: 45296789 gives 12:34:56:789, and the
    // prefix "12:34:56:789  WARN: " fits in 32 bytes.
    long long ms = duration_cast<milliseconds>(now).count() % (24LL * 3600 * 1000);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d:%03d  %s: ", static_cast<int>(ms / 3600000),
                  static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000),
                  LevelWord(level));
    return text;
}

// Does not touch the line state, so callers writing partial pieces must call SetMainLineState
// themselves.
int LogMessageV(int32_t level, bool withLineEnd, const char* format, va_list args) {
    if (!Passes(level)) return -1;
    LogState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    std::string prefix = PrefixFor(s.main, level);
    WriteOut(prefix, FormatMessage(withLineEnd, format, args));
    return 0;
}

void SetMainLineState(bool complete, int32_t level) {
    LogState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.main.complete = complete;
    s.main.level = level;
}

void LogMessage(int32_t level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int written = LogMessageV(level, true, format, args);
    va_end(args);
    // A filtered message returns -1 and leaves the previous line state in place.
    if (written == 0) SetMainLineState(true, level);
}

namespace {
// Variadic only to obtain a va_list; with a null format the arguments are never read.
int EmptyPiece(int32_t level, ...) {
    va_list args;
    va_start(args, level);
    int written = LogMessageV(level, true, nullptr, args);
    va_end(args);
    return written;
}
}  // namespace

void LogEmptyLine(int32_t level) {
    if (EmptyPiece(level) == 0) SetMainLineState(true, level);
}

int LogTakeChannel() {
    LogState& s = State();
    for (;;) {
        for (int i = 0; i < 2; ++i) {
            // exchange returns the old value, so false means this thread won the channel; the
            // reset happens under the lock.
            if (!s.channels[i].busy.exchange(true)) {
                std::lock_guard<std::mutex> guard(s.lock);
                s.channels[i].length = 0;
                s.channels[i].line = LineState{};
                return i;
            }
        }
        // Both channels busy: polls every 10 ms with no upper bound.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int LogToChannelV(int channel, int32_t level, bool withLineEnd, const char* format, va_list args) {
    if (channel < 0 || channel > 1) return -1;
    if (!Passes(level)) return -1;
    LogState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    Channel& c = s.channels[channel];
    std::string piece = PrefixFor(c.line, level) + FormatMessage(withLineEnd, format, args);
    // length never exceeds 1999, so this cannot underflow; a piece that does not fit is cut, e.g.
    // length 1990 and a 20-byte piece copies 9 bytes.
    size_t room = kLogChannelBufferSize - 1 - c.length;  // the text is cut at 1999 bytes
    size_t n = std::min(room, piece.size());
    std::memcpy(c.buffer + c.length, piece.data(), n);
    c.length += n;
    return 0;
}

void SetChannelLineState(int channel, bool complete, int32_t level) {
    if (channel < 0 || channel > 1) return;
    LogState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.channels[channel].line = LineState{complete, level};
}

int LogFlushChannel(int channel, int32_t level) {
    if (channel < 0 || channel > 1) return -1;
    LogState& s = State();
    // The buffer is discarded whether or not it is written.
    bool written = Passes(level);
    {
        std::lock_guard<std::mutex> guard(s.lock);
        Channel& c = s.channels[channel];
        // Prefixes are already inside the buffer, so none is added here.
        if (written) WriteOut({}, std::string(c.buffer, c.length));
        c.length = 0;
    }
    // Cleared after the lock is released; the next taker resets length and line.
    s.channels[channel].busy.store(false);
    return written ? 0 : -1;
}

}  // namespace qvtr
