// The console program on a terminal of its own: a line is edited and recalled with the keys of
// any terminal program, and the length limit of a piped line holds.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/console_program.h"
#include "platform/terminal/pseudo_terminal.h"
#include "platform/testing/process_signals.h"
#include "tests/cli/temp_folder.h"
#include "tests/cli/whole_recording.h"
#include "tests/support/wait_until.h"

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
    // A copy of the program with the stand-in library beside it.
    void SetUp() override {
        fs::create_directories(dir_.Path() / "bin");
        fs::create_directories(dir_.Path() / "work");
        fs::copy_file(VRL_VRL_CLI_PATH, program_);
        fs::copy_file(VRL_STAND_IN_DAL_PATH, dir_.Path() / "bin" / kDalLibraryFileName);
    }

    // The program on a pseudo terminal, with the settings added to its environment; the test goes
    // on once the first prompt is there.
    void StartConsole(const std::vector<std::string>& settings = {}) {
        std::vector<std::string> environment = {"TERM=xterm", "LOCALAPPDATA=" + (dir_ / "appdata"),
                                                "ASAN_OPTIONS=verify_asan_link_order=0"};
        environment.insert(environment.end(), settings.begin(), settings.end());
        std::string error;
        console_ = vrl::platform::PseudoTerminalProgram::Start(program_.string(), {program_.string()}, environment,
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
    const fs::path program_ = dir_.Path() / "bin" / "vrl_cli";
    std::unique_ptr<vrl::platform::PseudoTerminalProgram> console_;
};

TEST_F(LineEditingTest, TypedLineRunsTheArrowsEditAndTheUpArrowRecallsIt) {
    ASSERT_NO_FATAL_FAILURE(StartConsole());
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

// Ctrl-D typed as soon as the prompt shows: the prompt after the refusal is held while it is
// drawn (as a loaded machine holds the program there), and the key comes meanwhile. The terminal
// must already be in the editor's settings then; in its line discipline's own, Ctrl-D became an
// end-of-file mark that the editor read as a NUL byte, and the program waited for ever.
TEST_F(LineEditingTest, OverlongLineIsRefusedAndCtrlDEndsTheInput) {
    const std::string held = dir_ / "prompt_held";
    const std::string release = dir_ / "prompt_release";
    ASSERT_NO_FATAL_FAILURE(
        StartConsole({"LD_PRELOAD=" + std::string(VRL_WRITE_SEAMS_PATH), "VRL_HOLD_WRITE_TEXT=adc> ",
                      "VRL_HOLD_WRITE_NTH=2", "VRL_HOLD_WRITE_MARK=" + held, "VRL_HOLD_WRITE_RELEASE=" + release}));
    const std::string overlong = "do saq " + std::string(400, 'f') + ".csv";
    ASSERT_TRUE(TypeAndWaitFor(overlong + "\r", "The command line is longer than 299 characters; nothing was run"))
        << console_->Output();
    ASSERT_TRUE(test::WaitUntil([&] { return fs::exists(held); }, 20000));
    const size_t from = console_->Output().size();
    ASSERT_TRUE(console_->Type("\x04"));  // Ctrl-D on an empty line: the end of the input
    test::WriteFileBytes(release, "go\n");
    EXPECT_EQ(console_->WaitForExit(30s), 0) << console_->Output();
    EXPECT_NE(console_->Output().find("stand-in: QVTR_DAL_Cleanup(0)", from), std::string::npos) << console_->Output();
    EXPECT_EQ(console_->Output().find("QVTR_DAL_GetSingleShotAcquisition"), std::string::npos);
}

// Ctrl-D typed while a command still runs (here a single shot that the library holds) ends the
// input once the command is done, as it would have at the prompt.
TEST_F(LineEditingTest, CtrlDTypedWhileACommandRunsEndsTheInputAfterIt) {
    const std::string release = dir_ / "shot_release";
    ASSERT_NO_FATAL_FAILURE(StartConsole({"STAND_IN_DAL_SINGLE_SHOT_RELEASE=" + release}));
    ASSERT_TRUE(TypeAndWaitFor("do saq x.bin -bin -s 4\r", "QVTR_DAL_GetSingleShotAcquisition(4) waits in process"))
        << console_->Output();
    ASSERT_TRUE(console_->Type("\x04"));
    test::WriteFileBytes(release, "go\n");
    EXPECT_EQ(console_->WaitForExit(30s), 0) << console_->Output();
    const size_t failed = console_->Output().find("Singleshot acquisition failed with error: -300");
    ASSERT_NE(failed, std::string::npos) << console_->Output();
    EXPECT_NE(console_->Output().find("stand-in: QVTR_DAL_Cleanup(0)", failed), std::string::npos)
        << console_->Output();
}

// A typed name with letters beyond ASCII reaches the console as typed, whatever the locale's
// character set, and is refused as the same line from a pipe is; nothing is written under the name
// that is left when the letters are dropped.
TEST_F(LineEditingTest, TypedNameOfOtherLettersIsRefusedAsWhenPiped) {
    const char* names[] = {"f\xC3\xAFle.csv", "\xD0\xB4\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5.csv",
                           "Messwert_gr\xC3\xB6\xC3\x9F"
                           "e.csv"};
    for (const char* locale : {"C.UTF-8", "C"}) {
        SCOPED_TRACE(locale);
        ASSERT_NO_FATAL_FAILURE(StartConsole({std::string("LC_ALL=") + locale}));
        for (const char* name : names) {
            const std::string refusal = std::string("The parameter '") + name + "' is not a valid file name";
            ASSERT_TRUE(TypeAndWaitFor(std::string("do saq ") + name + " -s 100\r", refusal)) << console_->Output();
            ASSERT_TRUE(PromptAfter(refusal));
        }
        ASSERT_TRUE(console_->Type("quit\r"));
        EXPECT_EQ(console_->WaitForExit(30s), 0) << console_->Output();
        EXPECT_EQ(console_->Output().find("QVTR_DAL_GetSingleShotAcquisition"), std::string::npos);
        EXPECT_EQ(test::NamesIn(dir_.Path() / "appdata" / "Quelmor" / "Varnello" / "Data"), std::vector<std::string>{});
    }
}

// The number after `label` and a blank in the output, or 0 before it came.
long NumberAfter(const std::string& output, const std::string& label) {
    for (size_t at = output.find(label); at != std::string::npos; at = output.find(label, at + 1)) {
        const size_t digits = at + label.size();
        if (digits < output.size() && std::isdigit(static_cast<unsigned char>(output[digits])) != 0)
            return std::stol(output.substr(digits));
    }
    return 0;
}

class ConsoleFromShellTest : public LineEditingTest {
protected:
    // A shell on a pseudo terminal (its output with the terminal's line ends): it runs `script`,
    // or with none reads commands as a user's interactive shell does.
    void StartShell(const std::string& script) {
        std::vector<std::string> arguments = {"/bin/bash", "--norc", "--noprofile"};
        if (script.empty()) {
            arguments.push_back("-i");
        } else {
            arguments.insert(arguments.end(), {"-c", script});
        }
        std::string error;
        shell_ = vrl::platform::PseudoTerminalProgram::Start(
            arguments[0], arguments,
            {"TERM=xterm", "PS1=shell$ ", "HISTFILE=" + (dir_ / "history"), "LOCALAPPDATA=" + (dir_ / "appdata"),
             "STAND_IN_DAL_RING_SAMPLES=65536"},
            dir_ / "work", &error);
        ASSERT_NE(shell_, nullptr) << error;
    }

    // The line that starts the console, which prints its process first.
    std::string ConsoleCommand() const { return "sh -c 'echo console-pid $$; exec \"$0\"' " + program_.string(); }

    std::unique_ptr<vrl::platform::PseudoTerminalProgram> shell_;
};

// The terminal of an interactive shell closes while its console records: the kernel's hang-up and
// the shell's own reach the console at once, and the whole samples written until then are under
// the file's name, with no temporary file left.
TEST_F(ConsoleFromShellTest, ClosedTerminalKeepsTheWholeRecordingUnderItsName) {
    const fs::path data = dir_.Path() / "appdata" / "Quelmor" / "Varnello" / "Data";
    constexpr int kRounds = 6;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove_all(data);
        ASSERT_NO_FATAL_FAILURE(StartShell(""));
        ASSERT_TRUE(shell_->WaitForOutput("shell$ ", 0, 30s)) << shell_->Output();
        ASSERT_TRUE(shell_->Type(ConsoleCommand() + "\r"));
        ASSERT_TRUE(shell_->WaitForOutput("adc> ", 0, 60s)) << shell_->Output();
        const long console = NumberAfter(shell_->Output(), "console-pid ");
        ASSERT_NE(console, 0) << shell_->Output();
        ASSERT_TRUE(shell_->Type("start caq rec.csv -t 600\r"));
        // The recording is writing: its passes have reached the file.
        ASSERT_TRUE(test::WaitUntil([&] { return test::PartFileBytes(data) > 100000; }, 30000)) << shell_->Output();
        shell_->HangUp();
        EXPECT_TRUE(test::WaitUntil([&] { return !vrl::platform::ProcessRuns(console); }, 30000));
        EXPECT_TRUE(test::HoldsWholeRecording(data, "rec.csv"));
        shell_.reset();
    }
}

// A signal sent to the console alone while it reads a line on a terminal ends the console alone,
// by that signal, with the terminal's own settings back, and neither the script that started it
// nor a sibling of the console hears of it.
TEST_F(ConsoleFromShellTest, SignalAtThePromptEndsTheConsoleAlone) {
    const vrl::platform::TestSignal signals[] = {vrl::platform::TestSignal::kTerminate,
                                                 vrl::platform::TestSignal::kInterrupt,
                                                 vrl::platform::TestSignal::kHangUp};
    for (const vrl::platform::TestSignal signal : signals) {
        const int number = vrl::platform::SignalNumber(signal);
        SCOPED_TRACE("signal " + std::to_string(number));
        // After the console: whether the terminal reads lines again, as before the console's editor.
        ASSERT_NO_FATAL_FAILURE(StartShell("sleep 600 & echo sibling-pid $!; " + ConsoleCommand() +
                                           "; echo console-status $?; kill -0 $! && echo sibling-alive; kill $!;"
                                           " stty -a | tr ' ' '\\n' | grep -x -e icanon -e -icanon"));
        ASSERT_TRUE(shell_->WaitForOutput("adc> ", 0, 60s)) << shell_->Output();
        const long console = NumberAfter(shell_->Output(), "console-pid ");
        ASSERT_NE(console, 0) << shell_->Output();
        ASSERT_TRUE(vrl::platform::SendSignal(console, signal));
        EXPECT_EQ(shell_->WaitForExit(30s), 0) << shell_->Output();
        EXPECT_NE(
            shell_->Output().find("console-status " + std::to_string(128 + number) + "\r\nsibling-alive\r\nicanon\r\n"),
            std::string::npos)
            << shell_->Output();
        shell_.reset();
    }
}

}  // namespace
}  // namespace qvtr
