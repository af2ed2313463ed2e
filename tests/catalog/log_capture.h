// Collects what the logger writes while a test runs.
#pragma once

#include <mutex>
#include <string>

#include "dal/core/log/log.h"
#include "platform/debug_output.h"

// Routes debug output into a string for its lifetime; the destructor removes the sink and restores
// the saved log level.
class LogCapture {
public:
    explicit LogCapture(int32_t level = qvtr::LOG_WARNING) : oldLevel_(qvtr::GetLogLevel()) {
        qvtr::SetLogLevel(level);
        // Appends hold the same mutex as Take, so Take never sees a half-written append.
        vrl::platform::SetDebugOutputSink([this](std::string_view text) {
            std::lock_guard<std::mutex> guard(lock_);
            text_.append(text);
        });
    }
    ~LogCapture() {
        vrl::platform::SetDebugOutputSink(nullptr);
        qvtr::SetLogLevel(oldLevel_);
    }
    std::string Take() {
        std::lock_guard<std::mutex> guard(lock_);
        return std::exchange(text_, {});
    }

private:
    int32_t oldLevel_;
    std::mutex lock_;
    std::string text_;
};
