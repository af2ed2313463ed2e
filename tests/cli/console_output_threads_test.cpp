/*
 * Checks that console printing from two threads keeps each line whole and correctly indented. It
 * also checks how the indent level is clamped for each call.
 */
#include "cli/console_output.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>

namespace qvtr {
namespace {

// The acquisition timer thread prints while the console thread does: every line must come out
// whole, with its own thread's indentation.
TEST(ConsoleOutputThreadsTest, LinesOfTwoThreadsNeverMix) {
    constexpr int kLines = 2000;
    const std::string payload(120, 'p');
    testing::internal::CaptureStdout();
    std::thread timer([&] {
        for (int i = 0; i < kLines; ++i) ConsolePrintLine(1, "timer %d %s", i, payload.c_str());
    });
    for (int i = 0; i < kLines; ++i) {
        if (i % 2 == 0)
            ConsolePrintLine(3, "console %d %s", i, payload.c_str());
        else
            ConsolePrintError("console %d %s", i, payload.c_str());
    }
    timer.join();
    std::istringstream output(testing::internal::GetCapturedStdout());

    int timerLines = 0;
    int consoleLines = 0;
    std::string line;
    while (std::getline(output, line)) {
        std::string tail = " " + payload;
        // Each line must end with a space and the full payload, so a line cut or spliced by the
        // other thread fails here.
        ASSERT_GT(line.size(), tail.size()) << line;
        ASSERT_EQ(line.substr(line.size() - tail.size()), tail) << line;
        if (line.rfind("  timer ", 0) == 0) {
            ++timerLines;
        } else if (line.rfind("      console ", 0) == 0 || line.rfind("Error: console ", 0) == 0) {
            ++consoleLines;
        } else {
            FAIL() << "mixed line: " << line;
        }
    }
    EXPECT_EQ(timerLines, kLines);
    EXPECT_EQ(consoleLines, kLines);
}

TEST(ConsoleOutputThreadsTest, IndentationIsClampedPerCall) {
    testing::internal::CaptureStdout();
    // A level of -2 prints no indent, and 45 is capped at 80 spaces. An indented print with no
    // newline is continued on the same line by the plain print.
    ConsolePrintLine(-2, "left");
    ConsolePrintLine(45, "right");
    ConsolePrintIndented(2, "%s", "no end");
    ConsolePrint("|%d\n", 7);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "left\n" + std::string(80, ' ') + "right\n    no end|7\n");
}

}  // namespace
}  // namespace qvtr
