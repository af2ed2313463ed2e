// Captures what the logger writes to the debugger output, and restores its settings afterwards.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "dal/core/log/log.h"
#include "platform/debug_output.h"

namespace qvtr {

class LogCapture : public ::testing::Test {
protected:
    void SetUp() override {
        level_ = GetLogLevel();
        console_ = IsConsoleLoggingEnabled();
        SetMainLineState(true, LOG_NONE);
        vrl::platform::SetDebugOutputSink([this](std::string_view text) {
            std::lock_guard<std::mutex> guard(lock_);
            captured_.append(text);
        });
    }
    void TearDown() override {
        vrl::platform::SetDebugOutputSink(nullptr);
        SetLogLevel(level_);
        EnableConsoleLogging(console_);
        SetMainLineState(true, LOG_NONE);
    }
    std::string Take() {
        std::lock_guard<std::mutex> guard(lock_);
        std::string text;
        text.swap(captured_);
        return text;
    }

private:
    std::mutex lock_;
    std::string captured_;
    int32_t level_ = LOG_ERROR;
    bool console_ = false;
};

}  // namespace qvtr
