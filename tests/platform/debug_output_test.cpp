/*
 * Checks that debug output goes to the file named by QVTR_DAL_DEBUG_OUTPUT, that a replaced sink
 * takes it instead, and that clearing the sink returns it to the file.
 */
#include "platform/debug_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vrl::platform {
namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One test: the default target is chosen from the environment at the first write.
TEST(DebugOutputTest, GoesToTheNamedFileOrToAReplacedSink) {
    // The random seed in the name keeps parallel runs apart; removing the file first means the
    // check sees only this test's output.
    auto path = std::filesystem::temp_directory_path() /
                ("vrl_debug_output_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".txt");
    std::filesystem::remove(path);
    ASSERT_EQ(setenv("QVTR_DAL_DEBUG_OUTPUT", path.c_str(), 1), 0);
    WriteDebugOutput("first line\n");
    EXPECT_EQ(ReadAll(path), "first line\n");

    std::string captured;
    SetDebugOutputSink([&](std::string_view text) { captured.append(text); });
    WriteDebugOutput("to the sink");
    EXPECT_EQ(captured, "to the sink");
    EXPECT_EQ(ReadAll(path), "first line\n");

    // Clearing the sink returns to the same file, which is appended to rather than rewritten.
    SetDebugOutputSink(nullptr);
    WriteDebugOutput("second line\n");
    EXPECT_EQ(ReadAll(path), "first line\nsecond line\n");
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace vrl::platform
