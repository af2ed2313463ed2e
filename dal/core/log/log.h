// The process-wide logger: one lock, one line state, two composing channels.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

namespace qvtr {

enum LogLevel : int32_t {
    LOG_NONE = 0,  // plain text, written at every setting
    LOG_ERROR = 1,
    LOG_WARNING = 2,
    LOG_INFO = 3,
    LOG_DEBUG = 4,
};

inline constexpr int kLogMessageMax = 999;  // longer formatted messages are cut
inline constexpr int kLogChannelBufferSize = 2000;

void SetLogLevel(int32_t level);  // any integer is stored
int32_t GetLogLevel();
void EnableConsoleLogging(bool on);
bool IsConsoleLoggingEnabled();

// Formats and writes one whole line (the line end is added), then marks the line complete.
void LogMessage(int32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// An empty line at that level: only the prefix and the line end.
void LogEmptyLine(int32_t level);

// One piece of a line; returns 0, or -1 when the level does not pass. A null format writes only
// the prefix and the line end. Leaves the line state to the caller (see SetMainLineState).
int LogMessageV(int32_t level, bool withLineEnd, const char* format, va_list args);

// The main stream's line state: a piece that follows an incomplete piece of the same level is a
// continuation and gets no prefix.
void SetMainLineState(bool complete, int32_t level);

// Composing channels 0 and 1, for writing several lines at once.
int LogTakeChannel();  // waits in 10 ms steps while both are busy
int LogToChannelV(int channel, int32_t level, bool withLineEnd, const char* format, va_list args);
void SetChannelLineState(int channel, bool complete, int32_t level);
// Writes the channel when the level passes (0, else -1), then frees it in both cases.
int LogFlushChannel(int channel, int32_t level);

std::string LogLinePrefix(int32_t level);

}  // namespace qvtr
