/*
 * Runs real system programs through RunProgram and checks what ProgramResult reports: whether it
 * started, the exit code, the signal, any timeout and the captured output. The cases cover
 * arguments passed without a shell, the started callback, missing programs, killing on timeout,
 * empty input, background children and the inherited signal mask.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/ending_signals.h"

namespace vrl::platform {
namespace {

// Sets output capture plus a wait limit of 20 seconds by default; tests that pass no options rely
// on RunProgram's own defaults.
ProgramOptions Captured(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    ProgramOptions options;
    options.captureOutput = true;
    options.timeout = timeout;
    return options;
}

TEST(RunProgramTest, PassesArgumentsVerbatimWithoutAShell) {
    // printf reuses its format for each argument, so every argument comes back followed by "|";
    // $HOME, ";", "*" and the quotes come back as typed, which a shell would have changed.
    ProgramResult r = RunProgram("printf", {"%s|", "a b", "$HOME", ";", "*", "'q'"}, Captured());
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, "a b|$HOME|;|*|'q'|");
}

TEST(RunProgramTest, ReportsExitCodes) {
    struct Case {
        const char* program;
        std::vector<std::string> arguments;
        int exitCode;
    } cases[] = {{"true", {}, 0}, {"false", {}, 1}, {"sh", {"-c", "exit 3"}, 3}};
    for (const Case& c : cases) {
        ProgramResult r = RunProgram(c.program, c.arguments);
        ASSERT_TRUE(r.started) << c.program;
        EXPECT_EQ(r.exitCode, c.exitCode) << c.program;
        EXPECT_EQ(r.signal, 0) << c.program;
    }
}

TEST(RunProgramTest, TellsTheProgramsProcessIdWhileItRuns) {
    ProgramOptions options = Captured();
    long told = 0;
    options.started = [&told](long pid) { told = pid; };
    // The shell prints $$, its own process id, so the output matching the value the callback saw
    // shows that the callback got the child's id.
    ProgramResult r = RunProgram("sh", {"-c", "echo $$"}, options);
    ASSERT_TRUE(r.started);
    EXPECT_GT(told, 0);
    EXPECT_EQ(r.output, std::to_string(told) + "\n");
}

TEST(RunProgramTest, AMissingProgramIsNotStarted) {
    ProgramResult r = RunProgram("/nonexistent/start_service", {});
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(r.error.empty());
    EXPECT_FALSE(RunProgram("no-such-program-anywhere", {}).started);
}

TEST(RunProgramTest, AProgramThatOutlivesTheWaitIsKilled) {
    // Ending by signal gives exitCode -1 and signal 9 (SIGKILL), well before the 30 second sleep
    // would end.
    ProgramResult r = RunProgram("sleep", {"30"}, Captured(std::chrono::milliseconds(100)));
    ASSERT_TRUE(r.started);
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(r.exitCode, -1);
    EXPECT_EQ(r.signal, 9);
}

TEST(RunProgramTest, InputIsEmptyAndLeftoverChildrenDoNotHoldTheWait) {
    ProgramResult cat = RunProgram("cat", {}, Captured());
    ASSERT_TRUE(cat.started);
    EXPECT_EQ(cat.exitCode, 0);
    EXPECT_EQ(cat.output, "");
    // The background sleep keeps the output pipe open after the shell has ended.
    ProgramResult r = RunProgram("sh", {"-c", "sleep 3 & echo started"}, Captured(std::chrono::seconds(2)));
    ASSERT_TRUE(r.started);
    // The shell ends at once; the wait must not last until the background sleep closes the pipe,
    // which would pass the 2 second limit.
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, "started\n");
}

// The console blocks the signals that end it in every thread; a program it starts (the service's
// start script, which starts the simulator) gets none of them blocked, or a terminate request
// could never stop it.
TEST(RunProgramTest, ProgramGetsNoBlockedSignalsFromItsStarter) {
    ProgramResult result;
    std::thread starter([&] {
        BlockEndingSignals();  // this thread's alone
        // SigBlk in /proc/self/status is the blocked mask of grep's own process, so all zeros
        // means that nothing blocked here reached it.
        result = RunProgram("/bin/sh", {"-c", "grep SigBlk /proc/self/status"}, Captured());
    });
    starter.join();
    ASSERT_TRUE(result.started) << result.error;
    EXPECT_EQ(result.output, "SigBlk:\t0000000000000000\n");
}

}  // namespace
}  // namespace vrl::platform
