// The service client's logger on top of the process-wide logger. Levels other than 1 to 4 are
// written as plain level-0 text.
#pragma once

#include "dal/link/logger_interface.h"

namespace qvtr {

class TcpbrLogger : public LoggerInterface {
public:
    int Log(int32_t level, const char* format, ...) override QVTR_PRINTF_LIKE(3, 4);
    int EndLine(int32_t level) override;
    int LogLine(int32_t level, const char* format, ...) override QVTR_PRINTF_LIKE(3, 4);
    int AcquireBuffer() override;
    int FlushBuffer(int channel, int32_t level) override;
    int BufferAppend(int channel, int32_t level, const char* format, ...) override QVTR_PRINTF_LIKE(4, 5);
    int BufferNewLine(int channel, int32_t level) override;
    int BufferAppendLine(int channel, int32_t level, const char* format, ...) override QVTR_PRINTF_LIKE(4, 5);
};

}  // namespace qvtr
