// Commands the console refuses before the library is asked anything: each refusal is an error
// line on the console at every log level, never a log line that a quiet level hides.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/cli/fake_interpreter_test.h"

namespace qvtr {
namespace {

namespace fs = std::filesystem;
using test::CallCount;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// The console program's logger: on, at the level the program starts the session with.
class ConsoleRefusalsTest : public test::FakeInterpreterTest {
protected:
    void SetUp() override {
        FakeInterpreterTest::SetUp();
        EnableConsoleLogging(true);
    }

    std::string Run(const std::string& line, CommandLineResult expected) {
        CaptureStdout();
        EXPECT_EQ(interpreter_.ExecuteLine(line), expected) << line;
        return GetCapturedStdout();
    }
};

TEST_F(ConsoleRefusalsTest, RefusalsAreErrorLinesAtEveryLogLevel) {
    struct Case {
        const char* line;
        const char* error;
    };
    const Case cases[] = {
        {"start caq a.csv -t 0", "Error: Acquisition time duration cannot be zero\n"},
        {"start caq a.csv -csv -bin", "Error: Please specify only one format of the acquisition file\n"},
        {"do saq a.csv -csv -bin", "Error: Please specify only one format of the acquisition file\n"},
    };
    for (const char* level : {"none", "err", "warn", "dbg"}) {
        Run(std::string("setcli loglevel ") + level, CLI_RESULT_DONE);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(level) + ": " + c.line);
            const std::string output = Run(c.line, CLI_RESULT_FAILED);
            // At "dbg" the library's own debug lines may come too; the refusal is one plain line.
            if (std::string(level) == "dbg")
                EXPECT_NE(output.find(c.error), std::string::npos) << output;
            else
                EXPECT_EQ(output, c.error);
            EXPECT_EQ(output.find("ERR :"), std::string::npos) << output;
        }
    }
    EXPECT_FALSE(fs::exists("a.csv"));
    EXPECT_EQ(CallCount("StartContinuousAcquisition"), 0u);
    EXPECT_EQ(CallCount("GetSingleShotAcquisition"), 0u);
}

}  // namespace
}  // namespace qvtr
