// The console program on a terminal of its own: a line is edited and recalled with the keys of
// any terminal program, and the length limit of a piped line holds.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "cli/console_program.h"
#include "platform/terminal/pseudo_terminal.h"
#include "tests/cli/temp_folder.h"

namespace qvtr {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Keys as a terminal sends them: Enter is "\r", the up arrow "\x1b[A", the left arrow "\x1b[D".

size_t CountOf(const std::string& text, const std::string& part, size_t from = 0) {
    size_t count = 0;
    for (size_t at = text.find(part, from); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class LineEditingTest : public testing::Test {
protected:
    // A copy of the program with the stand-in library beside it, started on a pseudo terminal;
    // the test goes on once the first prompt is there.
    void SetUp() override {
        fs::create_directories(dir_.Path() / "bin");
        fs::create_directories(dir_.Path() / "work");
        const fs::path program = dir_.Path() / "bin" / "vrl_cli";
        fs::copy_file(VRL_VRL_CLI_PATH, program);
        fs::copy_file(VRL_STAND_IN_DAL_PATH, dir_.Path() / "bin" / kDalLibraryFileName);
        std::string error;
        console_ = vrl::platform::PseudoTerminalProgram::Start(program.string(), {program.string()},
                                                               {"TERM=xterm", "LOCALAPPDATA=" + (dir_ / "appdata")},
                                                               dir_ / "work", &error);
        ASSERT_NE(console_, nullptr) << error;
        ASSERT_TRUE(console_->WaitForOutput("adc> ", 0, 60s)) << console_->Output();
    }

    // Types the keys and waits for the text that they make the program print after the output so far.
    bool TypeAndWaitFor(std::string_view keys, std::string_view text) {
        const size_t from = console_->Output().size();
        return console_->Type(keys) && console_->WaitForOutput(text, from, 20s);
    }

    // The next prompt after the last time the text was printed: the editor reads again.
    bool PromptAfter(std::string_view text) {
        const size_t at = console_->Output().rfind(text);
        return at != std::string::npos && console_->WaitForOutput("adc> ", at, 20s);
    }

    test::TempFolder dir_;
    std::unique_ptr<vrl::platform::PseudoTerminalProgram> console_;
};

TEST_F(LineEditingTest, TypedLineRunsTheArrowsEditAndTheUpArrowRecallsIt) {
    ASSERT_TRUE(TypeAndWaitFor("printcli loglevel\r", "loglevel: warn")) << console_->Output();
    ASSERT_TRUE(PromptAfter("loglevel: warn"));

    // The up arrow brings the line back as it was typed, and Enter runs it again.
    size_t from = console_->Output().size();
    ASSERT_TRUE(TypeAndWaitFor("\x1b[A", "printcli loglevel")) << console_->Output().substr(from);
    ASSERT_TRUE(TypeAndWaitFor("\r", "loglevel: warn")) << console_->Output().substr(from);
    ASSERT_TRUE(PromptAfter("loglevel: warn"));

    // A letter put in three places back from the end.
    from = console_->Output().size();
    ASSERT_TRUE(TypeAndWaitFor("printcli loglvel\x1b[D\x1b[D\x1b[De\r", "loglevel: warn"))
        << console_->Output().substr(from);
    ASSERT_TRUE(PromptAfter("loglevel: warn"));

    ASSERT_TRUE(console_->Type("quit\r"));
    EXPECT_EQ(console_->WaitForExit(30s), 0) << console_->Output();
    const std::string& output = console_->Output();
    EXPECT_EQ(CountOf(output, "loglevel: warn"), 3u) << output;
    EXPECT_EQ(output.find("Unknown command"), std::string::npos) << output;
    EXPECT_NE(output.find("stand-in: QVTR_DAL_Cleanup(0)"), std::string::npos) << output;
}

TEST_F(LineEditingTest, OverlongLineIsRefusedAndCtrlDEndsTheInput) {
    const std::string overlong = "do saq " + std::string(400, 'f') + ".csv";
    ASSERT_TRUE(TypeAndWaitFor(overlong + "\r", "The command line is longer than 299 characters; nothing was run"))
        << console_->Output();
    ASSERT_TRUE(PromptAfter("nothing was run"));
    const size_t from = console_->Output().size();
    ASSERT_TRUE(console_->Type("\x04"));  // Ctrl-D on an empty line: the end of the input
    EXPECT_EQ(console_->WaitForExit(30s), 0) << console_->Output();
    EXPECT_NE(console_->Output().find("stand-in: QVTR_DAL_Cleanup(0)", from), std::string::npos) << console_->Output();
    EXPECT_EQ(console_->Output().find("QVTR_DAL_GetSingleShotAcquisition"), std::string::npos);
}

}  // namespace
}  // namespace qvtr
