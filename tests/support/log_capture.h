// Collects what the logger writes to the debugger output while a test runs, and gives the
// logger its level and console setting back afterwards.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "dal/core/log/log.h"
#include "platform/debug_output.h"

namespace qvtr::test {

class LogCapture {
public:
    explicit LogCapture(int32_t level = LOG_WARNING)
        : previousLevel_(GetLogLevel()), previousConsole_(IsConsoleLoggingEnabled()) {
        SetLogLevel(level);
        vrl::platform::SetDebugOutputSink([this](std::string_view piece) {
            std::lock_guard<std::mutex> guard(lock_);
            text_.append(piece);
        });
    }
    ~LogCapture() {
        vrl::platform::SetDebugOutputSink(nullptr);
        SetLogLevel(previousLevel_);
        EnableConsoleLogging(previousConsole_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // What was written so far; Take also starts afresh.
    std::string Text() const {
        std::lock_guard<std::mutex> guard(lock_);
        return text_;
    }
    std::string Take() {
        std::lock_guard<std::mutex> guard(lock_);
        return std::exchange(text_, {});
    }
    bool Contains(const std::string& piece) const { return Text().find(piece) != std::string::npos; }

private:
    int32_t previousLevel_;
    bool previousConsole_;
    mutable std::mutex lock_;
    std::string text_;
};

}  // namespace qvtr::test
