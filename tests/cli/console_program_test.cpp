// The console program run as a process, its input through a pipe.
#include "cli/console_program.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/dal_api_table.h"
#include "platform/memory.h"
#include "platform/shared_library.h"
#include "platform/testing/process_signals.h"
#include "tests/cli/temp_folder.h"
#include "tests/cli/whole_recording.h"
#include "tests/support/wait_until.h"

namespace qvtr {
namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int exitCode = -1;
    std::string output;  // standard output and error together
};

size_t CountOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

class ConsoleProgramTest : public testing::Test {
protected:
    void SetUp() override {
        std::random_device seed;
        dir_ = fs::temp_directory_path() / ("vrl_cli_test_" + std::to_string(seed()));
        fs::create_directories(dir_ / "bin");
        fs::create_directories(dir_ / "work");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // A copy of the program in <dir>/bin, with the given library beside it (none for "").
    fs::path InstallProgram(const std::string& library) {
        fs::path program = dir_ / "bin" / "vrl_cli";
        fs::copy_file(VRL_VRL_CLI_PATH, program, fs::copy_options::overwrite_existing);
        if (!library.empty())
            fs::copy_file(library, dir_ / "bin" / kDalLibraryFileName, fs::copy_options::overwrite_existing);
        return program;
    }

    // Runs the program in <dir>/work with the input piped in; environment settings go first. Its
    // work folder is made under <dir>/appdata. With `inputEnd` the input stays open after the text
    // until that file exists.
    ProgramRun RunProgram(const fs::path& program, const std::string& input, const std::string& env = "",
                          const fs::path& inputEnd = {}) {
        std::ofstream(dir_ / "input.txt", std::ios::binary) << input;
        std::string feed = "cat " + Quoted(dir_ / "input.txt");
        if (!inputEnd.empty()) feed = "{ " + feed + "; until [ -e " + Quoted(inputEnd) + " ]; do sleep 0.05; done; }";
        std::string command = "cd " + Quoted(dir_ / "work") + " && " + feed + " | " +
                              "env LOCALAPPDATA=" + Quoted(dir_ / "appdata") + " " + env + " " + Quoted(program) +
                              " > " + Quoted(dir_ / "output.txt") + " 2>&1; echo $? > " + Quoted(dir_ / "rc.txt");
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        ProgramRun run;
        std::ifstream(dir_ / "rc.txt") >> run.exitCode;
        std::stringstream output;
        output << std::ifstream(dir_ / "output.txt", std::ios::binary).rdbuf();
        run.output = output.str();
        return run;
    }

    // Watches the output (at most a minute) for the stand-in's line that a call waits, which
    // names the console's process; 0 when the program ended first. `during` gets the output read.
    long WaitForHeldCall(const std::string& waits, const std::atomic<bool>& ended, std::string& during) {
        for (int polls = 0; polls < 6000 && !ended.load(); ++polls) {
            std::stringstream output;
            output << std::ifstream(dir_ / "output.txt", std::ios::binary).rdbuf();
            during = output.str();
            const size_t at = during.find(waits);
            if (at != std::string::npos && during.find('\n', at) != std::string::npos)
                return std::stol(during.substr(at + waits.size()));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 0;
    }

    // Runs the program on `start caq x.csv -t 600` into a fresh data folder, the stand-in streaming
    // (environment settings `env` first), and once the recording's passes reach its file hands the
    // console's process to `signal`; then closes the input and waits for the program. False, after
    // a failure that says why, when the recording never wrote.
    bool RunSignalledRecording(const fs::path& program, const std::string& env,
                               const std::function<void(long pid)>& signal, ProgramRun& run) {
        const fs::path data = dir_ / "appdata" / "Quelmor" / "Varnello" / "Data";
        fs::remove_all(data);
        fs::create_directories(data);
        fs::remove(dir_ / "output.txt");
        const fs::path inputEnd = dir_ / "input_end";
        fs::remove(inputEnd);
        std::atomic<bool> ended{false};
        std::thread console([&] {
            run = RunProgram(program, "start caq x.csv -t 600\n", "STAND_IN_DAL_RING_SAMPLES=65536 " + env, inputEnd);
            ended.store(true);
        });
        std::string during;
        const long pid =
            WaitForHeldCall("stand-in: QVTR_DAL_GetRingAvailableSamples streams in process ", ended, during);
        const bool writing = pid != 0 && test::WaitUntil([&] { return test::PartFileBytes(data) > 0; }, 30000);
        if (writing) signal(pid);
        std::ofstream(inputEnd) << "end\n";
        console.join();
        EXPECT_TRUE(writing) << during;
        return writing;
    }

    fs::path dir_;
};

const char* kBannerStart = "Varnello CLI\nCommand Line Interface application\n\n";
const char* kBannerEnd = "\n\nType 'help' to display all the command topics available\n\n";

TEST_F(ConsoleProgramTest, AcceptedLibraryRunsCommandsUntilQuit) {
    ProgramRun run = RunProgram(InstallProgram(VRL_STAND_IN_DAL_PATH), "help\nconnect\nhelp\nquit\nhelp\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output.rfind(kBannerStart, 0), 0u) << run.output;
    EXPECT_NE(run.output.find(kBannerEnd), std::string::npos);
    EXPECT_EQ(run.output.find("MAJOR ERROR"), std::string::npos);
    EXPECT_NE(run.output.find("stand-in: QVTR_DAL_SetLogLevel(2)\nadc> The following command topics are available: \n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("adc> Error: Required argument 'host_type' is missing from command line\nUsage:\n"
                              "  >connect <host_type>\n"),
              std::string::npos);
    // Two helps ran before quit, none after it; the library is cleaned up once, after the loop.
    EXPECT_EQ(CountOf(run.output, "For detailed help please use the command> help 'topic'"), 2u);
    const std::string end = "\nadc> stand-in: QVTR_DAL_Cleanup(0)\n";
    ASSERT_GE(run.output.size(), end.size());
    EXPECT_EQ(run.output.substr(run.output.size() - end.size()), end);
}

TEST_F(ConsoleProgramTest, EndOfInputEndsAsQuitDoes) {
    const std::string overlong = "do saq " + std::string(400, 'f') + ".csv";
    ProgramRun run = RunProgram(InstallProgram(VRL_STAND_IN_DAL_PATH), overlong + "\nhelp quit");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("adc> Error: The command line is longer than 299 characters; nothing was run\n"
                              "adc>   >quit\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("adc> \nstand-in: QVTR_DAL_Cleanup(0)\n"), std::string::npos) << run.output;
    EXPECT_EQ(CountOf(run.output, "QVTR_DAL_Cleanup"), 1u);
}

// Relative names land in the work folder, and a running acquisition is stopped, reported and its
// file closed before the program ends, after quit as at the end of the input.
TEST_F(ConsoleProgramTest, RunningAcquisitionIsStoppedAndSavedBeforeTheEnd) {
    const fs::path work = dir_ / "appdata" / "Quelmor" / "Varnello" / "Data";
    fs::path program = InstallProgram(VRL_STAND_IN_DAL_PATH);
    for (const char* ending : {"quit\n", ""}) {
        SCOPED_TRACE(ending);
        ProgramRun run = RunProgram(program, std::string("printcli wkdir\nstart caq x.csv -t 60\n") + ending);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_NE(run.output.find("adc>   wkdir: " + work.string() + "\n"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("  Continuous acquisition successfully started for device id: 1\nadc>~ "),
                  std::string::npos)
            << run.output;
        // Whatever the task drained before the stop, in whole reads of the codes 1 and -2; a stop
        // before the first read saves no empty file.
        const bool drained = run.output.find("samples saved in file: x.csv") != std::string::npos;
        const std::string end = std::string(
                                    "stand-in: QVTR_DAL_StopContinuousAcquisition\n"
                                    "  Continuous acquisition successfully stopped for device id: 1\n") +
                                (drained ? "  Continuous acquisition samples saved in file: x.csv\n"
                                         : "  Continuous acquisition received no samples: file 'x.csv' was not "
                                           "written\n") +
                                "stand-in: QVTR_DAL_Cleanup(0)\n";
        ASSERT_GE(run.output.size(), end.size());
        EXPECT_EQ(run.output.substr(run.output.size() - end.size()), end) << run.output;
        EXPECT_EQ(CountOf(run.output, "QVTR_DAL_StopContinuousAcquisition"), 1u);
        ASSERT_EQ(fs::exists(work / "x.csv"), drained);
        if (drained) {
            const std::string samples = test::ReadFileBytes((work / "x.csv").string());
            EXPECT_EQ(samples.size() % 7, 0u);
            EXPECT_EQ(samples.rfind("1\r\n-2\r\n", 0), 0u);
            fs::remove(work / "x.csv");
        }
        EXPECT_FALSE(fs::exists(dir_ / "work" / "x.csv"));
    }
}

// The resident memory of a running process in bytes, from its status; 0 when it is not there.
uint64_t ResidentBytes(long pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;  // given in kB
    }
    return 0;
}

// A long single shot says that it acquires before its buffer is made, and leaves the buffer to
// the samples: while the library's shot is still under way the program holds far less memory than
// the buffer that it asked for.
TEST_F(ConsoleProgramTest, LongSingleShotSpeaksAtOnceAndLeavesItsBufferToTheSamples) {
    constexpr uint64_t kSamples = uint64_t{512} << 20;  // at least one byte each
    const std::optional<uint64_t> available = vrl::platform::AvailableMemoryBytes();
    if (available && *available < 3 * kSamples) GTEST_SKIP() << "the machine cannot give a 512 Mi-sample buffer";
    const fs::path program = InstallProgram(VRL_STAND_IN_DAL_PATH);
    const fs::path release = dir_ / "release";
    ProgramRun run;
    std::atomic<bool> ended{false};  // a program that never reached the shot ends the watch at once
    std::thread console([&] {
        run = RunProgram(program, "do saq big.bin -bin -s 536870912\nquit\n",
                         "STAND_IN_DAL_SINGLE_SHOT_RELEASE=" + Quoted(release));
        ended.store(true);
    });
    const std::string waits = "stand-in: QVTR_DAL_GetSingleShotAcquisition(536870912) waits in process ";
    std::string during;
    const long pid = WaitForHeldCall(waits, ended, during);
    const uint64_t resident = pid != 0 ? ResidentBytes(pid) : 0;
    std::ofstream(release) << "go\n";
    console.join();

    ASSERT_NE(pid, 0) << during;
    EXPECT_NE(during.find("adc>   Acquiring the requested number of 536870912 samples, please wait...\n" + waits),
              std::string::npos)
        << during;
    EXPECT_GT(resident, 0u);
    EXPECT_LT(resident, kSamples / 4) << "resident while the shot runs: " << resident << " bytes";
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("  Singleshot acquisition failed with error: -300: Invalid request\n"), std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(dir_ / "appdata" / "Quelmor" / "Varnello" / "Data" / "big.bin"));
}

// An acquisition that fails, or that Ctrl-C interrupts while the library works on it before it has
// samples (the console then ends with 130), leaves the data folder as it was: no new file, no
// temporary one, and an existing file with its bytes.
TEST_F(ConsoleProgramTest, FailedOrInterruptedAcquisitionLeavesTheFolderAsItWas) {
    struct Case {
        const char* command;
        const char* hold;            // the stand-in's variable that holds the call; none: the shot fails at once
        const char* call;            // the held call as the stand-in names it
        bool onTimerThread = false;  // the console reads on meanwhile, so its input stays open
    };
    const Case cases[] = {
        {"do saq x.bin -bin -s 4096", nullptr, nullptr},
        {"do saq x.bin -bin -s 4096", "STAND_IN_DAL_SINGLE_SHOT_RELEASE", "QVTR_DAL_GetSingleShotAcquisition(4096)"},
        {"start caq x.bin -bin", "STAND_IN_DAL_CAQ_START_RELEASE", "QVTR_DAL_StartContinuousAcquisition"},
    };
    const std::string old = "earlier samples\r\n";
    const std::string warning = "Warning: A file with the specified name 'x.bin' already exists.\n";
    const fs::path data = dir_ / "appdata" / "Quelmor" / "Varnello" / "Data";
    const fs::path program = InstallProgram(VRL_STAND_IN_DAL_PATH);
    for (const Case& c : cases) {
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(std::string(c.command) + (c.hold != nullptr ? ", interrupted" : ", failing") +
                         (existing ? ", over a file" : ""));
            fs::remove_all(data);
            fs::create_directories(data);
            if (existing) test::WriteFileBytes((data / "x.bin").string(), old);
            fs::remove(dir_ / "output.txt");  // the watch must not find the previous run's line
            // The release file is never made: the call waits until the interrupt ends the program.
            const std::string env = c.hold != nullptr ? std::string(c.hold) + "=" + Quoted(dir_ / "never") : "";
            ProgramRun run;
            std::atomic<bool> ended{false};
            const fs::path inputEnd = dir_ / "input_end";
            fs::remove(inputEnd);
            std::thread console([&] {
                run = c.onTimerThread ? RunProgram(program, std::string(c.command) + "\n", env, inputEnd)
                                      : RunProgram(program, std::string(c.command) + "\nquit\n", env);
                ended.store(true);
            });
            std::string during;
            long pid = 0;
            if (c.hold != nullptr) {
                pid = WaitForHeldCall("stand-in: " + std::string(c.call) + " waits in process ", ended, during);
                if (pid != 0) {
                    EXPECT_EQ(std::system(("kill -INT " + std::to_string(pid)).c_str()), 0);
                }
            }
            std::ofstream(inputEnd) << "end\n";
            console.join();

            if (c.hold != nullptr) {
                EXPECT_NE(pid, 0) << during;
                EXPECT_EQ(run.exitCode, 130) << run.output;
            } else {
                EXPECT_EQ(run.exitCode, 0);
                EXPECT_NE(run.output.find("  Singleshot acquisition failed with error: -300: Invalid request\n"),
                          std::string::npos)
                    << run.output;
            }
            EXPECT_EQ(run.output.find(warning) != std::string::npos, existing) << run.output;
            std::vector<std::string> left;
            for (const fs::directory_entry& entry : fs::directory_iterator(data))
                left.push_back(entry.path().filename().string());
            EXPECT_EQ(left, existing ? std::vector<std::string>{"x.bin"} : std::vector<std::string>{});
            if (existing) {
                EXPECT_EQ(test::ReadFileBytes((data / "x.bin").string()), old);
            }
        }
    }
}

// A recording that an interrupt, a terminate request, a closed terminal or the quit key ends keeps
// the whole samples of the passes written before it under its name, and the console ends as the signal asks
// (a shell's 128 + its number). Held in the task's second pass, after the first pass's two
// samples went to the file.
TEST_F(ConsoleProgramTest, SignalledRecordingKeepsTheWholeSamplesOfItsPasses) {
    const struct {
        const char* name;
        int number;
    } signals[] = {{"INT", 2}, {"TERM", 15}, {"HUP", 1}, {"QUIT", 3}};
    const fs::path data = dir_ / "appdata" / "Quelmor" / "Varnello" / "Data";
    const fs::path program = InstallProgram(VRL_STAND_IN_DAL_PATH);
    const std::string firstPass("\x01\x00\xFE\xFF", 4);  // the codes 1 and -2
    for (const auto& signal : signals) {
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(std::string("SIG") + signal.name + (existing ? ", over a file" : ""));
            fs::remove_all(data);
            fs::create_directories(data);
            if (existing) test::WriteFileBytes((data / "x.bin").string(), "earlier samples, longer than the pass\r\n");
            fs::remove(dir_ / "output.txt");
            const fs::path inputEnd = dir_ / "input_end";
            fs::remove(inputEnd);
            ProgramRun run;
            std::atomic<bool> ended{false};
            std::thread console([&] {
                run = RunProgram(program, "start caq x.bin -bin -t 60\n",
                                 "STAND_IN_DAL_RING_READ_RELEASE=" + Quoted(dir_ / "never"), inputEnd);
                ended.store(true);
            });
            std::string during;
            const long pid =
                WaitForHeldCall("stand-in: QVTR_DAL_GetRingAvailableSamples waits in process ", ended, during);
            if (pid != 0) {
                EXPECT_EQ(std::system(("kill -" + std::string(signal.name) + " " + std::to_string(pid)).c_str()), 0);
            }
            std::ofstream(inputEnd) << "end\n";
            console.join();

            ASSERT_NE(pid, 0) << during;
            EXPECT_EQ(run.exitCode, 128 + signal.number) << run.output;
            std::vector<std::string> left;
            for (const fs::directory_entry& entry : fs::directory_iterator(data))
                left.push_back(entry.path().filename().string());
            EXPECT_EQ(left, std::vector<std::string>{"x.bin"});
            EXPECT_EQ(test::ReadFileBytes((data / "x.bin").string()), firstPass);
        }
    }
}

// An interrupt, or two of them a moment apart as a user who presses Ctrl-C twice sends them,
// while a recording writes all the time; once with writes that take 200 ms each (a storage in
// writeback), so that the signal comes while a write is under way. The whole samples are under the
// file's name, with no NUL byte and no cut line, and the console ends by the interrupt.
TEST_F(ConsoleProgramTest, InterruptedRecordingThatWritesKeepsWholeLinesUnderItsName) {
    struct Case {
        std::chrono::milliseconds secondAfter;  // 0: a single interrupt
        bool slowWrites;
    };
    const Case cases[] = {{std::chrono::milliseconds(1), false},
                          {std::chrono::milliseconds(5), false},
                          {std::chrono::milliseconds(20), false},
                          {std::chrono::milliseconds(0), true},
                          {std::chrono::milliseconds(5), true}};
    constexpr int kRounds = 3;
    const fs::path program = InstallProgram(VRL_STAND_IN_DAL_PATH);
    for (const Case& c : cases) {
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE("second interrupt after " + std::to_string(c.secondAfter.count()) + " ms" +
                         (c.slowWrites ? ", slow writes" : "") + ", round " + std::to_string(round));
            const std::string env = c.slowWrites
                                        ? "LD_PRELOAD=" + Quoted(VRL_WRITE_SEAMS_PATH) +
                                              " VRL_SLOW_PART_WRITES_MS=200 ASAN_OPTIONS=verify_asan_link_order=0"
                                        : "";
            ProgramRun run;
            const auto interrupt = [&](long pid) {
                EXPECT_TRUE(vrl::platform::SendSignal(pid, vrl::platform::TestSignal::kInterrupt));
                if (c.secondAfter.count() == 0) return;
                std::this_thread::sleep_for(c.secondAfter);
                vrl::platform::SendSignal(pid, vrl::platform::TestSignal::kInterrupt);
            };
            ASSERT_TRUE(RunSignalledRecording(program, env, interrupt, run));
            EXPECT_EQ(run.exitCode, 130) << run.output;
            EXPECT_TRUE(test::HoldsWholeRecording(dir_ / "appdata" / "Quelmor" / "Varnello" / "Data", "x.csv"))
                << run.output;
        }
    }
}

// A console started to ignore the hang-up (nohup) goes on recording through one: the terminate
// request sent after it is the one that ends the console. Pending together, the hang-up would be
// taken first, as the lower signal.
TEST_F(ConsoleProgramTest, HangUpThatTheConsoleWasStartedToIgnoreStaysIgnored) {
    ProgramRun run;
    const auto hangUpThenTerminate = [](long pid) {
        EXPECT_TRUE(vrl::platform::SendSignal(pid, vrl::platform::TestSignal::kHangUp));
        EXPECT_TRUE(vrl::platform::SendSignal(pid, vrl::platform::TestSignal::kTerminate));
    };
    ASSERT_TRUE(RunSignalledRecording(InstallProgram(VRL_STAND_IN_DAL_PATH), "nohup", hangUpThenTerminate, run));
    EXPECT_EQ(run.exitCode, 143) << run.output;
    EXPECT_TRUE(test::HoldsWholeRecording(dir_ / "appdata" / "Quelmor" / "Varnello" / "Data", "x.csv"));
}

TEST_F(ConsoleProgramTest, VersionGate) {
    struct Case {
        const char* env;
        bool accepted;
        const char* line;  // printed to the user (and logged as an error when refused)
    };
    const Case cases[] = {
        {"STAND_IN_DAL_VERSION=1.5.0.5", false,
         "MAJOR ERROR: DAL library version v1.5.0 is NOT compatible with supported version v1.4.0 !"},
        {"STAND_IN_DAL_VERSION=2.4.0.9", false,
         "MAJOR ERROR: DAL library version v2.4.0 is NOT compatible with supported version v1.4.0 !"},
        {"STAND_IN_DAL_VERSION=1.4.0.4", false,
         "MAJOR ERROR: DAL library version v1.4.0.4 is NOT compatible with supported version v1.4.0.5 !"},
        {"STAND_IN_DAL_VERSION_FAILS=1", false,
         "MAJOR ERROR: DAL library version v0.0.0 is NOT compatible with supported version v1.4.0 !"},
        {"STAND_IN_DAL_VERSION=1.4.1.5", true,
         "Info: Using a DAL library version v1.4.1 newer but compatible with the supported version v1.4.0, and no "
         "updates are required."},
        {"STAND_IN_DAL_VERSION=1.4.0.6", true,
         "Info: Using a DAL library version v1.4.0.6 newer but compatible with the supported version v1.4.0.5, and "
         "no updates are required."},
    };
    fs::path program = InstallProgram(VRL_STAND_IN_DAL_PATH);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env);
        ProgramRun run = RunProgram(program, "help\nquit\n", c.env);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_NE(run.output.find(std::string("\n") + c.line + "\n"), std::string::npos) << run.output;
        EXPECT_EQ(CountOf(run.output, "QVTR_DAL_Cleanup"), 1u);
        if (c.accepted) {
            EXPECT_NE(run.output.find("adc> "), std::string::npos);
            EXPECT_EQ(run.output.find("CLI cannot continue"), std::string::npos);
            continue;
        }
        EXPECT_NE(run.output.find("ERR : ***** MAJOR ERROR ***** MAJOR ERROR ***** MAJOR ERROR ***** MAJOR ERROR "
                                  "*****\n"),
                  std::string::npos);
        EXPECT_NE(run.output.find(std::string("ERR : ") + c.line + "\n"), std::string::npos);
        // No key waits on a pipe; no command runs and the library is still cleaned up.
        EXPECT_NE(run.output.find("\nCLI cannot continue\nPress any key to exit...\nstand-in: QVTR_DAL_Cleanup(0)\n"),
                  std::string::npos);
        EXPECT_EQ(run.output.find("adc>"), std::string::npos);
        EXPECT_EQ(run.output.find("SetLogLevel"), std::string::npos);
    }
    ProgramRun failed = RunProgram(program, "", "STAND_IN_DAL_VERSION_FAILS=1");
    EXPECT_NE(failed.output.find("Error: QVTR_DAL_GetAPIVersion failed with error: -300: Invalid request\n"),
              std::string::npos)
        << failed.output;
}

TEST_F(ConsoleProgramTest, MissingExportsStopTheProgramWithoutCallingThem) {
    ProgramRun run = RunProgram(InstallProgram(VRL_STAND_IN_INCOMPLETE_DAL_PATH), "help\nquit\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("ERR : Failed loading function QVTR_DAL_Cleanup\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("ERR : Failed loading function QVTR_DAL_FFT_GetSnrDb\n"), std::string::npos);
    EXPECT_NE(run.output.find("\nCLI cannot continue\nPress any key to exit...\n"), std::string::npos);
    EXPECT_EQ(run.output.find("adc>"), std::string::npos);
    EXPECT_EQ(run.output.find("stand-in:"), std::string::npos);  // neither the version gate nor Cleanup ran
}

TEST_F(ConsoleProgramTest, UnloadableLibraryEndsWithExitCode1) {
    fs::path program = InstallProgram("");
    std::ofstream(dir_ / "bin" / kDalLibraryFileName) << "not a library\n";
    ProgramRun run = RunProgram(program, "help\nquit\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("ERR : Failed loading library\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("adc>"), std::string::npos);
}

TEST_F(ConsoleProgramTest, LibraryInTheCurrentFolderIsNeverLoaded) {
    fs::path program = InstallProgram("");
    fs::copy_file(VRL_STAND_IN_DAL_PATH, dir_ / "work" / kDalLibraryFileName);
    ProgramRun run = RunProgram(program, "quit\n");
    EXPECT_EQ(run.output.find("stand-in:"), std::string::npos) << run.output;
    if (!fs::exists(fs::path(VRL_INSTALL_HOME) / "lib" / kDalLibraryFileName)) {
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.output.find("ERR : Failed loading library\n"), std::string::npos) << run.output;
    }
}

// The build stages the three guides in the install folder's doc folder; `show ug` and `show qrg`
// hand them to the desktop's opener, here a stand-in that notes what it was given.
TEST_F(ConsoleProgramTest, ShowOpensTheStagedGuides) {
    const fs::path docs = fs::path(VRL_STAGE_DIR) / "doc";
    for (const char* guide :
         {"Varnello-CLI-User-Guide.pdf", "Varnello-CLI-Quick-Reference-Guide.pdf", "Varnello-GUI-User-Guide.pdf"}) {
        std::string head(5, '\0');
        std::ifstream(docs / guide, std::ios::binary).read(head.data(), 5);
        EXPECT_EQ(head, "%PDF-") << guide;
    }
    fs::create_directories(dir_ / "opener");
    const fs::path opener = dir_ / "opener" / "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\necho \"$1\" >> " << Quoted(dir_ / "opened.txt") << "\n";
    fs::permissions(opener, fs::perms::owner_all);
    ProgramRun run =
        RunProgram(InstallProgram(VRL_STAND_IN_DAL_PATH), "show ug\nshow qrg\nquit\n",
                   "PATH=" + Quoted(dir_ / "opener") + ":\"$PATH\" VARNELLO_HOME=" + Quoted(VRL_STAGE_DIR));
    EXPECT_EQ(run.output.find("not found"), std::string::npos) << run.output;
    std::stringstream opened;
    opened << std::ifstream(dir_ / "opened.txt").rdbuf();
    EXPECT_EQ(opened.str(), (docs / "Varnello-CLI-User-Guide.pdf").string() + "\n" +
                                (docs / "Varnello-CLI-Quick-Reference-Guide.pdf").string() + "\n");
}

TEST(DalLibraryCandidatesTest, OwnFolderThenLibBesideItThenInstallFolder) {
    using Paths = std::vector<std::string>;
    EXPECT_EQ(DalLibraryCandidates("/opt/v/bin", "/usr/local"),
              (Paths{"/opt/v/bin/libqvtr_dal.so", "/opt/v/lib/libqvtr_dal.so", "/usr/local/lib/libqvtr_dal.so"}));
    EXPECT_EQ(DalLibraryCandidates("/opt/v/bin", "/opt/v"),
              (Paths{"/opt/v/bin/libqvtr_dal.so", "/opt/v/lib/libqvtr_dal.so"}));
    EXPECT_EQ(DalLibraryCandidates("", "/opt/v"), (Paths{"/opt/v/lib/libqvtr_dal.so"}));
    EXPECT_EQ(DalLibraryCandidates("bin", "relative"), Paths{});  // never resolved against the current folder
}

// The staged program with the real library, which exports everything the program binds.
TEST(ConsoleProgramRealLibraryTest, StagedProgramStartsWithTheRealLibrary) {
    const fs::path program = fs::path(VRL_STAGE_DIR) / "bin" / "vrl_cli";
    const fs::path library = fs::path(VRL_STAGE_DIR) / "lib" / kDalLibraryFileName;
    ASSERT_TRUE(fs::exists(library)) << "the library is not built in " << library;
    std::string error;
    auto real = vrl::platform::SharedLibrary::Open(library.string(), &error);
    ASSERT_NE(real, nullptr) << error;
    int found = 0;
    for (const char* name : DalFunctionNames) found += real->Symbol(name) != nullptr ? 1 : 0;
    real.reset();
    ASSERT_EQ(found, kDalFunctionCount) << "the library exports " << found << " of the " << kDalFunctionCount
                                        << " functions";

    const fs::path output = fs::temp_directory_path() / ("vrl_cli_real_" + std::to_string(std::random_device{}()));
    const fs::path appData = output.string() + "_appdata";
    std::string command = "printf 'list api\\nquit\\n' | env LOCALAPPDATA=" + Quoted(appData) + " " + Quoted(program) +
                          " > " + Quoted(output) + " 2>&1";
    int status = std::system(command.c_str());
    std::stringstream text;
    text << std::ifstream(output).rdbuf();
    fs::remove(output);
    fs::remove_all(appData);
    const std::string out = text.str();
    EXPECT_EQ(status, 0) << out;
    // The banner, then the library's own version passes the gate without a word and the prompt
    // comes up; every export was bound by its name.
    EXPECT_EQ(out.rfind("Varnello CLI\nCommand Line Interface application\n\n", 0), 0u) << out;
    EXPECT_NE(out.find("\n\n\nType 'help' to display all the command topics available\n\n"
                       "adc>   DAL (Device Access Layer) API v1.4.0.5\n    QVTR_DAL_Cleanup\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("    QVTR_DAL_DAC_IsInjectionRunning\n\nadc> "), std::string::npos) << out;
    EXPECT_EQ(out.find("MAJOR ERROR"), std::string::npos) << out;
    EXPECT_EQ(out.find("Info: Using"), std::string::npos) << out;
}

}  // namespace
}  // namespace qvtr
