// A console interpreter over the fake library, run in a folder of its own where relative file
// names land. The log level and console logging that a test changes are put back after it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "cli/command_interpreter_dal.h"
#include "dal/core/log/log.h"
#include "tests/cli/fake_dal.h"
#include "tests/cli/temp_folder.h"

namespace qvtr::test {

class FakeInterpreterTest : public testing::Test {
protected:
    void SetUp() override {
        ResetFake();
        api_ = FakeDalTable();
        interpreter_.SetDalInterface(&api_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.Path());
        savedLevel_ = GetLogLevel();
        savedLogging_ = IsConsoleLoggingEnabled();
    }
    void TearDown() override {
        SetLogLevel(savedLevel_);
        EnableConsoleLogging(savedLogging_);
        std::filesystem::current_path(previous_);
    }

    TempFolder dir_;
    std::filesystem::path previous_;
    int32_t savedLevel_ = 0;
    bool savedLogging_ = false;
    CommandLineInterface console_;
    CommandInterpreter_dal interpreter_{console_, ConsoleFolderSettings{}};
    DalApiTable api_;
};

}  // namespace qvtr::test
