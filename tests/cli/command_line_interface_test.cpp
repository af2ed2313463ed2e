/*
 * Drives the console's read loop from a string. RunLoop connects a CommandLineInterface to an
 * istringstream and records every line its callback receives. It also captures what the loop
 * prints and keeps whatever input the loop did not consume. The callback's answer steers the loop:
 * 0 lets it read on, and 1, given for the quit line, ends it. The tests check the prompts, how
 * input is split into lines, the refusal of long lines and where reading stops.
 */
#include "cli/command_line_interface.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace qvtr {
namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Everything one run of the loop leaves behind, compared field by field by the tests.
struct Session {
    std::vector<std::string> lines;  // what the callback was handed
    std::string output;
    std::string unread;  // what the loop left in the input
};

Session RunLoop(const std::string& input, const std::string& quitLine = "quit", const char* suffix = "") {
    Session session;
    CommandLineInterface console;
    console.SetPrompt("adc>");
    console.SetPromptSuffix(suffix);
    // Captures the session by reference, so the lines land in the Session returned below; only an
    // exact match with quitLine ends the loop, so "quit " with a trailing space would not.
    console.SetLineCallback([&](const std::string& line) {
        session.lines.push_back(line);
        return line == quitLine ? 1 : 0;
    });
    std::istringstream in(input);
    // Capture starts after setup, so only the prompts and messages of Run itself are counted.
    CaptureStdout();
    console.Run(in);
    session.output = GetCapturedStdout();
    // Reads from where Run left the stream up to its end; the result is empty when the loop
    // consumed everything.
    session.unread.assign(std::istreambuf_iterator<char>(in), {});
    return session;
}

TEST(CommandLineInterfaceTest, HandsOverWholeLinesUntilTheInputEnds) {
    // The "\r" stays in its line, the empty line is handed over as "", and "last" counts although
    // no newline follows it.
    Session s = RunLoop("help\n\nstatus caq\r\nlast");
    EXPECT_EQ(s.lines, (std::vector<std::string>{"help", "", "status caq\r", "last"}));
    // One prompt per read, and the last one's line is ended at the end of input.
    EXPECT_EQ(s.output, "adc> adc> adc> adc> adc> \n");
}

TEST(CommandLineInterfaceTest, QuitAnswerEndsTheLoopAndLeavesTheRest) {
    Session s = RunLoop("help\nquit\nhelp\n");
    EXPECT_EQ(s.lines, (std::vector<std::string>{"help", "quit"}));
    EXPECT_EQ(s.output, "adc> adc> ");
    EXPECT_EQ(s.unread, "help\n");
}

TEST(CommandLineInterfaceTest, OverlongLineIsRefusedWhole) {
    // A line of exactly kCommandLineMax characters is accepted; the next one is longer, is dropped
    // whole, and reading goes on to "help".
    const std::string longest(kCommandLineMax, 'x');
    const std::string tooLong = "do saq " + std::string(kCommandLineMax, 'f');
    Session s = RunLoop(longest + "\n" + tooLong + "\nhelp\n");
    EXPECT_EQ(s.lines, (std::vector<std::string>{longest, "help"}));
    EXPECT_EQ(s.output,
              "adc> adc> Error: The command line is longer than 299 characters; nothing was run\n"
              "adc> adc> \n");

    // Also at the very end of the input, without a line end.
    s = RunLoop(tooLong);
    EXPECT_TRUE(s.lines.empty());
}

TEST(CommandLineInterfaceTest, PromptCarriesTheSuffix) {
    // Empty input still shows one prompt, with the suffix before its space, and then ends it with
    // a newline; a console with no prompt set shows "> ".
    EXPECT_EQ(RunLoop("", "quit", "~").output, "adc>~ \n");
    CommandLineInterface console;
    EXPECT_EQ(console.GetPrompt(), "> ");
}

}  // namespace
}  // namespace qvtr
