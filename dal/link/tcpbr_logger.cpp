/*
 * Adapts the logger interface to the process-wide log. Plain calls write to the main line, and
 * buffer calls write to a numbered channel taken from the log. Each write first maps its level
 * into the known range. When a write returns 0, the line state (line end and level) is recorded
 * for the main line or for that channel. Empty lines pass a null format through a variadic helper
 * so that a va_list exists to hand on.
 */
#include "dal/link/tcpbr_logger.h"

#include <cstdarg>

#include "dal/core/log/log.h"

namespace qvtr {
namespace {

// Levels from LOG_ERROR through LOG_DEBUG pass unchanged, and any other level becomes LOG_NONE.
int32_t MapLevel(int32_t level) { return level >= LOG_ERROR && level <= LOG_DEBUG ? level : LOG_NONE; }

// LOG_NONE always passes. Other levels pass when they are not above the current log level.
bool Passes(int32_t level) { return level == LOG_NONE || level <= GetLogLevel(); }

int WriteMain(int32_t level, bool lineEnd, const char* format, va_list args) {
    level = MapLevel(level);
    int written = LogMessageV(level, lineEnd, format, args);
    // Line state is recorded only when the write returns 0, and the count is returned as is.
    if (written == 0) SetMainLineState(lineEnd, level);
    return written;
}

int WriteChannel(int channel, int32_t level, bool lineEnd, const char* format, va_list args) {
    level = MapLevel(level);
    int written = LogToChannelV(channel, level, lineEnd, format, args);
    if (written == 0) SetChannelLineState(channel, lineEnd, level);
    return written;
}

// The null format writes only the prefix and the line end; the argument list stays unread.
int EmptyLine(int channel, int32_t level, ...) {
    va_list args;
    va_start(args, level);
    int written =
        channel < 0 ? WriteMain(level, true, nullptr, args) : WriteChannel(channel, level, true, nullptr, args);
    va_end(args);
    return written;
}

}  // namespace

int TcpbrLogger::Log(int32_t level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int written = WriteMain(level, false, format, args);
    va_end(args);
    return written;
}

int TcpbrLogger::LogLine(int32_t level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int written = WriteMain(level, true, format, args);
    va_end(args);
    return written;
}

int TcpbrLogger::EndLine(int32_t level) {
    // The helper's count is dropped, so EndLine always reports 0.
    EmptyLine(-1, level);
    return 0;
}

int TcpbrLogger::AcquireBuffer() { return LogTakeChannel(); }

int TcpbrLogger::FlushBuffer(int channel, int32_t level) {
    level = MapLevel(level);
    bool passes = Passes(level);
    LogFlushChannel(channel, level);
    // The channel is flushed whether or not the level passes. The -1 only reports that the level
    // fails the filter.
    return passes ? 0 : -1;
}

int TcpbrLogger::BufferAppend(int channel, int32_t level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int written = WriteChannel(channel, level, false, format, args);
    va_end(args);
    return written;
}

int TcpbrLogger::BufferAppendLine(int channel, int32_t level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int written = WriteChannel(channel, level, true, format, args);
    va_end(args);
    return written;
}

int TcpbrLogger::BufferNewLine(int channel, int32_t level) {
    // Negative channels are refused here because EmptyLine reads a negative channel as the main
    // line.
    if (channel < 0) return -1;
    return EmptyLine(channel, level);
}

}  // namespace qvtr
