// The process-wide logger: one lock, one line state, two composing channels.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

namespace qvtr {

enum LogLevel : int32_t {
    LOG_NONE = 0,     // plain text, written at every setting
    LOG_ERROR = 1,
    LOG_WARNING = 2,
    LOG_INFO = 3,
    LOG_DEBUG = 4,
};

void SetLogLevel(int32_t level);
int32_t GetLogLevel();
void EnableConsoleLogging(bool on);
bool IsConsoleLoggingEnabled();

// Formats and writes one whole line (the line end is added).
void LogMessage(int32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// One piece of a line; returns 0, or -1 when the level does not pass. A null format writes only
// the prefix and the line end.
int LogMessageV(int32_t level, bool withLineEnd, const char* format, va_list args);

// Like LogMessageV, but appends to composing channel 0 or 1 instead of writing.
int LogToChannelV(int channel, int32_t level, bool withLineEnd, const char* format, va_list args);

std::string LogLinePrefix(int32_t level);

}  // namespace qvtr
