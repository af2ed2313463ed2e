// A test fixture that captures what the logger writes and leaves the logger as it found it.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dal/core/log/log.h"
#include "tests/support/log_capture.h"

namespace qvtr {

class LogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetMainLineState(true, LOG_NONE);
        capture_.emplace(GetLogLevel());
    }
    void TearDown() override {
        capture_.reset();
        SetMainLineState(true, LOG_NONE);
    }
    std::string Take() { return capture_->Take(); }

private:
    std::optional<test::LogCapture> capture_;
};

}  // namespace qvtr
