// How the service client logs: pieces of lines on the main stream, or lines composed in one of
// the logger's two channels and written at once.
#pragma once

#include <cstdint>

#define QVTR_PRINTF_LIKE(fmt, args) __attribute__((format(printf, fmt, args)))

namespace qvtr {

class LoggerInterface {
public:
    // One piece of a line without line end.
    virtual int Log(int32_t level, const char* format, ...) QVTR_PRINTF_LIKE(3, 4) = 0;
    // An empty line (prefix and line end only).
    virtual int EndLine(int32_t level) = 0;
    // One piece with line end.
    virtual int LogLine(int32_t level, const char* format, ...) QVTR_PRINTF_LIKE(3, 4) = 0;
    // Takes a free channel (waits while both are taken); returns 0 or 1.
    virtual int AcquireBuffer() = 0;
    // Writes a channel out when the level passes, and frees it in any case.
    virtual int FlushBuffer(int channel, int32_t level) = 0;
    virtual int BufferAppend(int channel, int32_t level, const char* format, ...) QVTR_PRINTF_LIKE(4, 5) = 0;
    virtual int BufferNewLine(int channel, int32_t level) = 0;
    virtual int BufferAppendLine(int channel, int32_t level, const char* format, ...) QVTR_PRINTF_LIKE(4, 5) = 0;
    virtual ~LoggerInterface() = default;
};

}  // namespace qvtr
