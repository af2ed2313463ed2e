// Continuous acquisition over a fake library: the 50 ms task on the console's timer thread drains
// the ring into the file until a stop from the console, from the library or at the end of its time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "cli/command_interpreter_dal.h"
#include "cli/console_output.h"
#include "platform/testing/file_size_limit.h"
#include "tests/cli/fake_dal.h"
#include "tests/cli/temp_folder.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"

namespace qvtr {
namespace {

using test::WaitUntil;

namespace fs = std::filesystem;
using test::CallCount;
using test::Fake;
using test::FakeDalState;
using test::ReadFileBytes;
using testing::HasSubstr;
using testing::Not;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Little-endian 16-bit words of the codes.
std::vector<uint8_t> Words(std::initializer_list<int16_t> codes) {
    std::vector<uint8_t> bytes;
    for (int16_t code : codes) {
        bytes.push_back(static_cast<uint8_t>(code & 0xFF));
        bytes.push_back(static_cast<uint8_t>((code >> 8) & 0xFF));
    }
    return bytes;
}

size_t RingReads() {
    std::lock_guard<std::mutex> guard(Fake().lock);
    return Fake().ringIndex;
}

class ContinuousAcquisitionTest : public testing::Test {
protected:
    void SetUp() override {
        test::ResetFake();
        api_ = test::FakeDalTable();
        interpreter_.SetDalInterface(&api_);
        previous_ = fs::current_path();
        fs::current_path(dir_.Path());
        CaptureStdout();
    }
    void TearDown() override {
        interpreter_.StopContinuousAcquisitionForExit();
        Output();
        fs::current_path(previous_);
    }

    CommandLineResult Execute(const std::string& line) { return interpreter_.ExecuteLine(line); }
    // Everything printed since the last call, by both threads.
    std::string Output() {
        if (!capturing_) return {};
        std::string text = GetCapturedStdout();
        capturing_ = false;
        return text;
    }
    void Capture() {
        if (!capturing_) CaptureStdout();
        capturing_ = true;
    }
    // An acquisition the task ended by itself: the state turns idle before the task prints its
    // prompt, so the wait goes on until the task's pass is over (the exit stop joins it).
    bool WaitForTheTaskToStopIt() {
        if (!WaitUntil([this] { return !interpreter_.IsContinuousAcquisitionRunning(); })) return false;
        interpreter_.StopContinuousAcquisitionForExit();
        return true;
    }
    void SetRing(std::vector<FakeDalState::RingStep> steps) {
        std::lock_guard<std::mutex> guard(Fake().lock);
        Fake().ringSteps = std::move(steps);
    }

    test::TempFolder dir_;
    fs::path previous_;
    CommandLineInterface console_;
    CommandInterpreter_dal interpreter_{console_, ConsoleFolderSettings{}};
    DalApiTable api_;
    bool capturing_ = true;
};

TEST_F(ContinuousAcquisitionTest, ConsoleStopEndsTheTaskBeforeTheLibrary) {
    SetRing({{0, Words({1, -2})}, {0, Words({3})}, {0, Words({-32768, 32767})}});
    ASSERT_EQ(Execute("start caq x.csv -t 60"), CLI_RESULT_DONE);
    EXPECT_EQ(console_.GetPrompt(), ">~ ");  // the interpreter's console still has its first prompt text
    ASSERT_TRUE(WaitUntil([] { return RingReads() == 3; }));
    ASSERT_EQ(Execute("stop caq"), CLI_RESULT_DONE);
    const std::string output = Output();

    EXPECT_EQ(output,
              "  Continuous acquisition set to run for 60 seconds...\n"
              "  Continuous acquisition successfully started for device id: 1\n"
              "  Continuous acquisition successfully stopped for device id: 1\n"
              "  Continuous acquisition samples saved in file: x.csv\n");
    EXPECT_EQ(ReadFileBytes("x.csv"), "1\r\n-2\r\n3\r\n-32768\r\n32767\r\n");
    EXPECT_EQ(console_.GetPrompt(), "> ");
    // No ring read after the library's stop, so no "not running" message either.
    std::lock_guard<std::mutex> guard(Fake().lock);
    const auto& calls = Fake().calls;
    auto stop = std::find(calls.begin(), calls.end(), "StopContinuousAcquisition");
    ASSERT_NE(stop, calls.end());
    EXPECT_EQ(std::find(stop, calls.end(), "GetRingAvailableSamples"), calls.end());
}

TEST_F(ContinuousAcquisitionTest, LibraryStoppingByItselfStillClosesAndReportsTheFile) {
    SetRing({{0, Words({7, 8})}, {-330, {}}});
    ASSERT_EQ(Execute("start caq y.csv"), CLI_RESULT_DONE);
    ASSERT_TRUE(WaitForTheTaskToStopIt());
    const std::string output = Output();
    EXPECT_THAT(output, HasSubstr("  Continuous acquisition is not running or was automatically stopped\n"
                                  "  Continuous acquisition successfully stopped for device id: 1\n"
                                  "  Continuous acquisition samples saved in file: y.csv\n"
                                  "> "));
    EXPECT_EQ(ReadFileBytes("y.csv"), "7\r\n8\r\n");
    EXPECT_EQ(console_.GetPrompt(), "> ");

    Capture();
    EXPECT_EQ(Execute("stop caq"), CLI_RESULT_DONE);
    EXPECT_EQ(Output(), "  Continuous acquisition is already stopped.\n");
}

TEST_F(ContinuousAcquisitionTest, AcquisitionEndsByItselfWhenItsTimeIsUp) {
    ASSERT_EQ(Execute("start caq z.bin -bin -t 1"), CLI_RESULT_DONE);
    SetRing({{0, Words({-2, 258})}});
    ASSERT_TRUE(WaitForTheTaskToStopIt());
    const std::string output = Output();
    EXPECT_THAT(output, HasSubstr("\n  Time duration of 1 seconds for continuous acquisition expired...\n"
                                  "  Continuous acquisition will be automatically stopped now.\n"
                                  "  Continuous acquisition successfully stopped for device id: 1\n"
                                  "  Continuous acquisition samples saved in file: z.bin\n"));
    EXPECT_EQ(ReadFileBytes("z.bin"), std::string("\xFE\xFF\x02\x01", 4));
    EXPECT_EQ(CallCount("StopContinuousAcquisition"), 1u);
}

// The board's link breaks under a recording: the library ends it, and the console says it ended on
// the lost link with the link's error line and tells no successful stop. Samples before the break
// are saved; a recording that never received one saves nothing (no empty file under the name, an
// older file left as it was), as does a stop typed at once after the start.
TEST_F(ContinuousAcquisitionTest, RecordingOnALostLinkSaysSoAndAnEmptyOneSavesNothing) {
    const struct {
        const char* what;
        std::vector<FakeDalState::RingStep> ring;
        bool lost;  // else: stopped by the console at once
        const char* fileLine;
    } cases[] = {
        {"lost after samples", {{0, Words({3, 4})}}, true, "  Continuous acquisition samples saved in file: c.csv\n"},
        {"lost before samples",
         {},
         true,
         "  Continuous acquisition received no samples: file 'c.csv' was not written\n"},
        {"stopped at once", {}, false, "  Continuous acquisition received no samples: file 'c.csv' was not written\n"},
    };
    for (const auto& c : cases) {
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (existing ? ", over a file" : ""));
            for (const fs::directory_entry& entry : fs::directory_iterator(dir_.Path())) fs::remove_all(entry.path());
            if (existing) test::WriteFileBytes("c.csv", "older\r\n");
            test::ResetFake();
            SetRing(c.ring);
            Capture();
            ASSERT_EQ(Execute("start caq c.csv -t 60"), CLI_RESULT_DONE);
            if (c.lost) {
                ASSERT_TRUE(WaitUntil([&] { return RingReads() >= c.ring.size(); }));
                {
                    // What the library does when the board's link breaks: it ends the acquisition and
                    // forgets the host.
                    std::lock_guard<std::mutex> guard(Fake().lock);
                    Fake().caqRunning = false;
                    Fake().hostConnected = false;
                    Fake().deviceConnected = false;
                }
                ASSERT_TRUE(WaitForTheTaskToStopIt());
            } else {
                ASSERT_EQ(Execute("stop caq"), CLI_RESULT_DONE);
            }
            const std::string output = Output();
            // A recording the link ended is no success: the loss is its stop line.
            const std::string stopLine =
                c.lost ? "  Continuous acquisition ended on a lost link with error: -125: Fake failure\n"
                       : "  Continuous acquisition successfully stopped for device id: 1\n";
            EXPECT_THAT(output, HasSubstr(stopLine + c.fileLine));
            if (c.lost) {
                EXPECT_THAT(output, Not(HasSubstr("successfully stopped")));
            }
            EXPECT_THAT(output, Not(HasSubstr("not running or was automatically stopped")));
            const bool samples = !c.ring.empty();
            std::vector<std::string> left;
            for (const fs::directory_entry& entry : fs::directory_iterator(dir_.Path()))
                left.push_back(entry.path().filename().string());
            EXPECT_EQ(left, samples || existing ? std::vector<std::string>{"c.csv"} : std::vector<std::string>{});
            if (samples) {
                EXPECT_EQ(ReadFileBytes("c.csv"), "3\r\n4\r\n");
            } else if (existing) {
                EXPECT_EQ(ReadFileBytes("c.csv"), "older\r\n");
            }
        }
    }
}

// The name can not be taken when the recording ends (a folder was put there meanwhile): the
// samples stay whole under the temporary file's name, which the console prints.
TEST_F(ContinuousAcquisitionTest, RecordingWhoseNameCanNotBeTakenSaysWhereItsSamplesAre) {
    SetRing({{0, Words({5, 6})}});
    ASSERT_EQ(Execute("start caq r.csv -t 60"), CLI_RESULT_DONE);
    ASSERT_TRUE(WaitUntil([] { return RingReads() == 1; }));
    fs::create_directories("r.csv/planted");
    ASSERT_EQ(Execute("stop caq"), CLI_RESULT_DONE);
    const std::string output = Output();
    const std::string saved = "  Continuous acquisition samples saved in file: ";
    const size_t at = output.find(saved);
    ASSERT_NE(at, std::string::npos) << output;
    const std::string kept = output.substr(at + saved.size(), output.find('\n', at) - at - saved.size());
    EXPECT_THAT(output,
                HasSubstr("  Warning: The file could not take the name 'r.csv'; it keeps its temporary name.\n" +
                          saved + kept + "\n"));
    EXPECT_EQ(fs::path(kept).parent_path(), dir_.Path());
    EXPECT_EQ(fs::path(kept).filename().string().rfind("r.csv.", 0), 0u) << kept;
    EXPECT_EQ(ReadFileBytes(kept), "5\r\n6\r\n");
}

// The recording's file goes away before the stop (its folder removed or renamed, or the file
// itself removed): nothing is told as saved, and the line says that the data could not be kept.
// A file that moved with its folder is left where it went.
TEST_F(ContinuousAcquisitionTest, RecordingWhoseFileGoesAwaySaysItsDataIsLost) {
    const struct {
        const char* what;
        std::function<void()> act;
        size_t leftInMoved;
    } cases[] = {
        {"folder removed", [] { fs::remove_all("sub"); }, 0},
        {"folder renamed", [] { fs::rename("sub", "moved"); }, 1},
        {"file removed",
         [] {
             for (const fs::directory_entry& entry : fs::directory_iterator("sub")) fs::remove(entry.path());
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("moved");
        fs::create_directory("sub");
        test::ResetFake();
        SetRing({{0, Words({5, 6})}});
        Capture();
        ASSERT_EQ(Execute("start caq sub/rec.csv -t 60"), CLI_RESULT_DONE);
        ASSERT_TRUE(WaitUntil([] { return RingReads() == 1; }));
        c.act();
        EXPECT_EQ(Execute("stop caq"), CLI_RESULT_FAILED);
        const std::string output = Output();
        EXPECT_THAT(output, HasSubstr("  Continuous acquisition successfully stopped for device id: 1\n"
                                      "Error: Unable to keep the data of file 'sub/rec.csv': the file or its folder "
                                      "was removed or renamed while it was written\n"));
        EXPECT_THAT(output, Not(HasSubstr("saved in file")));
        EXPECT_THAT(output, Not(HasSubstr("temporary name")));
        EXPECT_FALSE(interpreter_.IsContinuousAcquisitionRunning());
        const size_t moved =
            fs::exists("moved")
                ? static_cast<size_t>(std::distance(fs::directory_iterator("moved"), fs::directory_iterator()))
                : 0;
        EXPECT_EQ(moved, c.leftInMoved);
        fs::remove_all("sub");
    }
}

// While the task's own stop saves the recording (seconds after a large one), the commands that
// concern the recording wait for it and answer with the state after it, not with a recording
// that is neither running nor stopped.
TEST_F(ContinuousAcquisitionTest, CommandsDuringTheTasksStopAnswerWithTheStateAfterIt) {
    const struct {
        const char* line;
        const char* answer;
        const char* prompt;
    } cases[] = {
        {"status caq", "  Continuous acquisition is not running.\n", "> "},
        {"status", "    Continuous acquisition is not running.\n", "> "},
        {"stop caq", "  Continuous acquisition is already stopped.\n", "> "},
        {"start caq next.csv -t 60", "  Continuous acquisition successfully started for device id: 1\n", ">~ "},
        {"do saq shot.csv -s 2", "  Singleshot acquisition samples saved in file: shot.csv\n", "> "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        test::ResetFake();
        std::atomic<bool> stopping{false};
        std::atomic<bool> release{false};
        std::atomic<bool> gate{true};
        {
            std::lock_guard<std::mutex> guard(Fake().lock);
            // The first stop (the task's) holds on until the command has begun to wait for it.
            Fake().duringStop = [&] {
                if (!gate.exchange(false)) return;
                stopping.store(true);
                WaitUntil([&] { return release.load(); }, 60000);
            };
        }
        SetRing({{0, Words({7})}, {-330, {}}});
        test::LogCapture log(LOG_INFO);
        Capture();
        ASSERT_EQ(Execute("start caq y.csv -t 60"), CLI_RESULT_DONE);
        ASSERT_TRUE(WaitUntil([&] { return stopping.load(); }));
        CommandLineResult result = CLI_RESULT_FAILED;
        std::thread console([&] { result = Execute(c.line); });
        const bool waited =
            WaitUntil([&] { return log.Contains("Waiting for the continuous acquisition's stop to finish..."); });
        release.store(true);
        console.join();
        EXPECT_TRUE(waited) << "the command did not wait for the stop";
        EXPECT_EQ(result, CLI_RESULT_DONE);
        EXPECT_EQ(console_.GetPrompt(), c.prompt);
        interpreter_.StopContinuousAcquisitionForExit();
        const std::string output = Output();
        const std::string saved = "  Continuous acquisition samples saved in file: y.csv\n> ";
        const size_t savedAt = output.find(saved);
        ASSERT_NE(savedAt, std::string::npos) << output;
        EXPECT_NE(output.find(c.answer, savedAt), std::string::npos) << "no answer after the stop:\n" << output;
        EXPECT_THAT(output, Not(HasSubstr("already runnning")));
        for (const char* name : {"y.csv", "next.csv", "shot.csv"}) fs::remove(name);
        test::ResetFake();  // the hook refers to this round's flags
    }
}

TEST_F(ContinuousAcquisitionTest, FailedStopKeepsTheAcquisitionRunning) {
    {
        std::lock_guard<std::mutex> guard(Fake().lock);
        Fake().stopStatuses = {-341};
    }
    ASSERT_EQ(Execute("start caq x.csv -t 60"), CLI_RESULT_DONE);
    EXPECT_EQ(Execute("stop caq"), CLI_RESULT_FAILED);
    EXPECT_TRUE(interpreter_.IsContinuousAcquisitionRunning());
    EXPECT_EQ(console_.GetPrompt(), ">~ ");
    SetRing({{0, Words({5})}});
    ASSERT_TRUE(WaitUntil([] { return RingReads() == 1; }));  // the task goes on
    EXPECT_EQ(Execute("stop caq"), CLI_RESULT_DONE);
    const std::string output = Output();
    EXPECT_THAT(output, HasSubstr("  Stop continuous acquisition failed with error: -341: Fake failure\n"));
    EXPECT_THAT(output, HasSubstr("  Continuous acquisition samples saved in file: x.csv\n"));
    EXPECT_EQ(ReadFileBytes("x.csv"), "5\r\n");
}

// The file is made sure of before the library starts anything that could not be kept.
TEST_F(ContinuousAcquisitionTest, FileThatCanNotBeMadeStartsNothing) {
    fs::create_directory("dir.csv");
    for (const char* name : {"missing/x.csv", "dir.csv"}) {
        Capture();
        EXPECT_EQ(Execute(std::string("start caq ") + name), CLI_RESULT_FAILED) << name;
        EXPECT_THAT(Output(), HasSubstr("Error: ")) << name;
        EXPECT_FALSE(interpreter_.IsContinuousAcquisitionRunning());
    }
    EXPECT_EQ(CallCount("StartContinuousAcquisition"), 0u);
    EXPECT_EQ(CallCount("StopContinuousAcquisition"), 0u);
    EXPECT_EQ(console_.GetPrompt(), "> ");
}

// A folder that goes away while the library starts: nothing would drain the ring, so the
// library's acquisition is stopped again.
TEST_F(ContinuousAcquisitionTest, FileThatCanNotBeMadeStopsTheLibrarysAcquisitionAgain) {
    fs::create_directory("going");
    {
        std::lock_guard<std::mutex> guard(Fake().lock);
        Fake().duringStart = [] { fs::remove_all("going"); };
    }
    EXPECT_EQ(Execute("start caq going/x.csv"), CLI_RESULT_FAILED);
    EXPECT_THAT(Output(), HasSubstr("Error: Unable to create file 'going/x.csv'\n"));
    EXPECT_FALSE(interpreter_.IsContinuousAcquisitionRunning());
    EXPECT_EQ(CallCount("StopContinuousAcquisition"), 1u);
    std::lock_guard<std::mutex> guard(Fake().lock);
    EXPECT_FALSE(Fake().caqRunning);
}

// An acquisition the library refuses leaves an existing file as it was.
TEST_F(ContinuousAcquisitionTest, RefusedStartKeepsTheOldFile) {
    test::WriteFileBytes("old.csv", "kept");
    {
        std::lock_guard<std::mutex> guard(Fake().lock);
        Fake().startStatus = -126;
    }
    EXPECT_EQ(Execute("start caq old.csv"), CLI_RESULT_FAILED);
    EXPECT_THAT(Output(), HasSubstr("  Start continuous acquisition failed with error: -126: Fake failure\n"));
    EXPECT_EQ(ReadFileBytes("old.csv"), "kept");
    Capture();
    EXPECT_EQ(Execute("start caq new.csv"), CLI_RESULT_FAILED);
    EXPECT_FALSE(fs::exists("new.csv"));
}

// The disk fills up while the acquisition runs: the task stops it with the error line and keeps
// the samples of the passes that reached the file whole, saying how many; a pass that never
// reached it whole leaves nothing under the name, and an existing file keeps its bytes.
TEST_F(ContinuousAcquisitionTest, FileThatFillsTheDiskKeepsItsWholeSamples) {
    // A pass of 1000 lines "1" and 1000 lines "-32768" is 11000 bytes in CSV, 4000 in binary.
    std::vector<int16_t> codes;
    for (int k = 0; k < 1000; ++k) codes.insert(codes.end(), {1, -32768});
    std::vector<uint8_t> pass;
    for (int16_t code : codes)
        pass.insert(pass.end(), {static_cast<uint8_t>(code & 0xFF), static_cast<uint8_t>(code >> 8)});
    std::string csvPass;
    for (int16_t code : codes) csvPass += std::to_string(code) + "\r\n";
    const std::string binaryPass(pass.begin(), pass.end());
    const std::string old = "earlier samples\r\n";
    const struct {
        const char* line;
        const char* file;
        uint64_t disk;
        std::string kept;  // the passes the disk took whole
        int samples;
    } cases[] = {
        {"start caq x.csv -t 60", "x.csv", 64 * 1024, csvPass + csvPass + csvPass + csvPass + csvPass, 10000},
        {"start caq x.bin -bin -t 60", "x.bin", 10000, binaryPass + binaryPass, 4000},
        {"start caq x.csv -t 60", "x.csv", 5000, "", 0},
    };
    for (const auto& c : cases) {
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(std::string(c.line) + " on " + std::to_string(c.disk) + " bytes" +
                         (existing ? ", over a file" : ""));
            for (const fs::directory_entry& entry : fs::directory_iterator(dir_.Path())) fs::remove_all(entry.path());
            if (existing) test::WriteFileBytes(c.file, old);
            test::ResetFake();
            SetRing(std::vector<FakeDalState::RingStep>(20, {0, pass}));
            Capture();
            {
                vrl::platform::FileSizeLimit disk(c.disk);
                ASSERT_TRUE(disk.Active());
                ASSERT_EQ(Execute(c.line), CLI_RESULT_DONE);
                ASSERT_TRUE(WaitForTheTaskToStopIt());
            }
            const std::string output = Output();
            const std::string stopped =
                "  Continuous acquisition successfully stopped for device id: 1\n"
                "Error: Unable to write file '" +
                std::string(c.file) + "'\n";
            if (c.samples > 0) {
                EXPECT_THAT(output,
                            HasSubstr(stopped + "  Continuous acquisition kept the " + std::to_string(c.samples) +
                                      " whole samples written before the failure in file: " + c.file + "\n> "));
            } else {
                EXPECT_THAT(output, HasSubstr(stopped + "> "));
                EXPECT_THAT(output, Not(HasSubstr("kept")));
            }
            EXPECT_THAT(output, Not(HasSubstr("saved in file")));
            EXPECT_EQ(CallCount("StopContinuousAcquisition"), 1u);
            std::vector<std::string> left;
            for (const fs::directory_entry& entry : fs::directory_iterator(dir_.Path()))
                left.push_back(entry.path().filename().string());
            const bool named = existing || c.samples > 0;
            EXPECT_EQ(left, named ? std::vector<std::string>{c.file} : std::vector<std::string>{});
            if (named) {
                EXPECT_EQ(ReadFileBytes(c.file), c.samples > 0 ? c.kept : old);
            }
        }
    }
}

// The task's lines for one event and the prompt after them come out as one block, whatever the
// console loop prints meanwhile; the library's stop and the file's save run outside that block, so
// the console's own output never waits for them.
TEST_F(ContinuousAcquisitionTest, PromptOfTheConsoleLoopNeverBreaksIntoTheTasksLines) {
    std::thread loop;
    std::atomic<bool> printed{false};
    std::atomic<bool> printedDuringStop{false};
    std::atomic<bool> done{false};
    {
        std::lock_guard<std::mutex> guard(Fake().lock);
        // Inside the library's stop: the console loop prints a prompt, which must come out while
        // the stop still runs, and then goes on printing prompts until the task's block is out.
        Fake().duringStop = [&] {
            loop = std::thread([&] {
                console_.PrintPrompt();
                printed.store(true);
                while (!done.load()) console_.PrintPrompt();
            });
            printedDuringStop.store(WaitUntil([&] { return printed.load(); }, 3000));
        };
    }
    SetRing({{0, Words({7})}, {-330, {}}});
    ASSERT_EQ(Execute("start caq y.csv"), CLI_RESULT_DONE);
    ASSERT_TRUE(WaitForTheTaskToStopIt());
    done.store(true);
    loop.join();
    EXPECT_TRUE(printedDuringStop.load()) << "the console's output waited for the library's stop";
    EXPECT_THAT(Output(), HasSubstr("  Continuous acquisition is not running or was automatically stopped\n"
                                    "  Continuous acquisition successfully stopped for device id: 1\n"
                                    "  Continuous acquisition samples saved in file: y.csv\n"
                                    "> "));
    EXPECT_EQ(ReadFileBytes("y.csv"), "7\r\n");
}

TEST_F(ContinuousAcquisitionTest, OtherWorkIsRefusedWhileItRuns) {
    SetRing({{0, Words({4})}});
    ASSERT_EQ(Execute("start caq x.csv -t 60"), CLI_RESULT_DONE);
    Output();
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"start caq other.csv", "Continuous acquisition is already runnning..."},
        {"do saq s.csv", "Cannot start singleshot acquisition while continuous acquisition is running..."},
        {"compute fft 8192", "FFT in continuous acquisition mode is not supported..."},
        {"compute hist 1Ms", "Histogram calculation in continuous acquisition mode is not supported..."},
        {"compute inldnl 1Ms", "INL/DNL calculation in continuous acquisition mode is not supported..."},
        {"run test benchmark", "Cannot run a test while continuous acquisition is running..."},
        {"setadc TQD821R", "Cannot change the active ADC part while continuous acquisition is running..."},
        {"setdev sr 500", "Cannot change the sample rate while continuous acquisition is running..."},
        {"status caq", "Continuous acquisition is running on device id: 1 (for 0 seconds)"},
    };
    for (const auto& c : cases) {
        Capture();
        EXPECT_EQ(Execute(c.line), CLI_RESULT_DONE) << c.line;
        EXPECT_EQ(Output(), std::string("  ") + c.message + "\n") << c.line;
    }
    EXPECT_FALSE(fs::exists("other.csv"));
    EXPECT_STREQ(interpreter_.Catalogue().GetActivePartNo(), "TQS7430D-10");
    EXPECT_EQ(CallCount("SetKspsSampleRate"), 0u);

    // The program's end stops it as stop caq does.
    ASSERT_TRUE(WaitUntil([] { return RingReads() == 1; }));
    Capture();
    interpreter_.StopContinuousAcquisitionForExit();
    EXPECT_EQ(Output(),
              "  Continuous acquisition successfully stopped for device id: 1\n"
              "  Continuous acquisition samples saved in file: x.csv\n");
    EXPECT_FALSE(interpreter_.IsContinuousAcquisitionRunning());
}

}  // namespace
}  // namespace qvtr
