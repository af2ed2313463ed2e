// The console program with the real library against the simulator: every command family's main
// road and its refusals, the files compared sample by sample with what the simulated board sent,
// and the metrics against what its signal settings give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numeric>
#include <string>
#include <vector>

#include "platform/testing/file_size_limit.h"
#include "platform/tcp_server.h"
#include "tests/cli/console_session.h"

namespace qvtr {
namespace {

namespace fs = std::filesystem;
using test::ConsoleSession;
using test::FindInStream;
using test::PrintedValue;
using test::SessionRun;
using test::SessionSimulator;

// Missing or unwanted texts are named alone; the whole output is shown once, at the test's end.
#define EXPECT_CONTAINS(output, text) EXPECT_NE((output).find(text), std::string::npos) << "missing: " << (text)
#define EXPECT_LACKS(output, text) EXPECT_EQ((output).find(text), std::string::npos) << "unwanted: " << (text)

// The board's mode and rate are set, not taken as the board starts.
constexpr const char* kConnect = "connect host localhost\nconnect device 1\nsetdev opmode fw-spi\nsetdev sr 1000\n";

class ConsoleSessionTest : public testing::Test {
protected:
    void SetUp() override {
        const std::string missing = test::RealLibraryMissing();
        ASSERT_TRUE(missing.empty()) << "the library lacks: " << missing;
    }

    void TearDown() override {
        if (HasFailure()) std::cout << "The session's output:\n" << output_ << "\n";
    }

    SessionRun Run(ConsoleSession& session, const std::vector<std::string>& parts, double pause = 0.0,
                   const std::vector<std::string>& cues = {}) {
        SessionRun run = session.Run(parts, pause, cues);
        output_ += run.output;
        return run;
    }
    SessionRun Run(ConsoleSession& session, const std::string& input) {
        return Run(session, std::vector<std::string>{input});
    }

    // The simulator with these options, started or the test ends.
    std::unique_ptr<SessionSimulator> StartSimulator(const std::vector<std::string>& options = {}) {
        auto sim = std::make_unique<SessionSimulator>(options);
        EXPECT_TRUE(sim->Started()) << sim->Error();
        return sim;
    }

    std::string output_;
};

std::string DeviceRow(const char* id, const char* bridge, const char* serial, const char* firmware) {
    char row[200];
    std::snprintf(row, sizeof row, "| %-4s| %-30s| %-33s| %-11s| %-14s|", id, bridge, serial, firmware, "");
    return row;
}

std::vector<std::string> Lines(const fs::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

size_t Fields(const std::string& line) { return static_cast<size_t>(std::count(line.begin(), line.end(), ',')) + 1; }

// What each command line printed: the text after its prompt up to the next prompt. Entry 0 is
// what came before the first prompt.
std::vector<std::string> PerCommand(const std::string& output) {
    std::vector<std::string> chunks;
    size_t from = 0;
    for (;;) {
        size_t at = output.find("adc>", from);
        chunks.push_back(output.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return chunks;
        from = at + 4;
        if (from < output.size() && output[from] == '~') ++from;
        if (from < output.size() && output[from] == ' ') ++from;
    }
}

// A line to type and a text its output must hold (or, with `absent`, must not hold as well).
struct CommandCase {
    std::string line;
    std::string expected;
    std::string absent;
};

// Runs the lines in one session and checks each one's own output.
void ExpectEachCommandsOutput(const SessionRun& run, const std::vector<CommandCase>& cases) {
    const std::vector<std::string> chunks = PerCommand(run.output);
    ASSERT_GE(chunks.size(), cases.size() + 1) << "fewer prompts than lines";
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string& chunk = chunks[i + 1];
        EXPECT_NE(chunk.find(cases[i].expected), std::string::npos) << "'" << cases[i].line << "' printed:\n"
                                                                    << chunk << "missing: " << cases[i].expected;
        if (!cases[i].absent.empty()) {
            EXPECT_EQ(chunk.find(cases[i].absent), std::string::npos) << "'" << cases[i].line << "' printed:\n"
                                                                      << chunk << "unwanted: " << cases[i].absent;
        }
    }
}

std::string InputOf(const std::vector<CommandCase>& cases) {
    std::string input;
    for (const CommandCase& c : cases) input += c.line + "\n";
    return input;
}

TEST_F(ConsoleSessionTest, HostDeviceAndPartCommands) {
    auto sim = StartSimulator();
    ASSERT_TRUE(sim->Started());
    ConsoleSession session(sim->ControlPort(), sim->HttpPort());
    SessionRun run = Run(session, std::string("connect host localhost\n"
                                              "list devices\n"
                                              "connect device 7\n"
                                              "connect device 1\n"
                                              "setdev opmode gen-spi -w s1sine\n"
                                              "setdev opmode fw-spi\n"
                                              "setdev sr 150\n"
                                              "setdev sr 1000\n"
                                              "status\n"
                                              "printdev\n"
                                              "version\n"
                                              "setadc TQS7410D-10\n"
                                              "printadc\n"
                                              "setadc tqs7410d-10\n"
                                              "setadc TQS7430D-10\n"
                                              "list adc\n"
                                              "disconnect device\n"
                                              "disconnect device\n"
                                              "disconnect host\n"
                                              "status conn\n"
                                              "quit\n"));
    const std::string& out = run.output;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_LACKS(out, "MAJOR ERROR");
    EXPECT_CONTAINS(out,
                    "  Connecting to host: localhost, please wait...\n"
                    "  Successfully connected to Host: 127.0.0.1 (localhost)\n");
    EXPECT_CONTAINS(out, "  Number of devices attached to Host: 1\n");
    EXPECT_CONTAINS(out, "  " + DeviceRow("1", "QVTR data capture board", "QVB00001", "2.4.1") + "\n");
    EXPECT_CONTAINS(out, "  Requested Device ID 7 is not attached\n");
    EXPECT_CONTAINS(out, "  Successfully connected to Device ID: 1\n");
    EXPECT_CONTAINS(out, "  Unsupported option '-w' for operation mode: gen-spi\n");
    EXPECT_CONTAINS(out, "  Operation mode successfully set to: Firmware data acquisition via SPI\n");
    EXPECT_CONTAINS(out, "  Unsupported sample rate: 150 ksps\n  Sample rates supported by this device:\n");
    EXPECT_CONTAINS(out, "  Sample rate successfully set to: 1000 ksps\n");
    EXPECT_CONTAINS(out,
                    "  System status:\n"
                    "    Connected to Host: 127.0.0.1 (localhost)\n"
                    "    Connected to Device ID: 1 | Device is ");
    EXPECT_CONTAINS(out,
                    "    Not connected to HTTP port.\n"
                    "    Continuous acquisition is not running.\n");
    EXPECT_CONTAINS(out, "    Operation mode: Firmware data acquisition via SPI\n");
    EXPECT_CONTAINS(out, "    Sample rate: 1000 ksps\n");
    EXPECT_CONTAINS(out, "  QVTR Pontavo Service version: 1.6.2\n");
    EXPECT_CONTAINS(out, "  Active ADC part number successfully set to: TQS7410D-10\n");
    EXPECT_CONTAINS(out,
                    "  Active ADC device: TQS7410D-10\n"
                    "  Top sample rate: 1000 ksps\n"
                    "  Bit resolution: 12 bit\n"
                    "  Input mode: Differential\n"
                    "  Encoding scheme: Binary Signed format (Two's complement)\n");
    EXPECT_CONTAINS(out,
                    "  The requested ADC part number is not supported\n"
                    "  The following ADC part numbers are supported:\n"
                    "    TQS7410-05\n");
    EXPECT_CONTAINS(out, "  ADC supported by families:\n  TQS74x0 family:\n    TQS7410-05\n");
    EXPECT_CONTAINS(out, "  Successfully disconnected from Device: 1\nadc>   Warning: Not connected to Device.\n");
    EXPECT_CONTAINS(out,
                    "  Disconnecting from host: 127.0.0.1...\n"
                    "  Successfully disconnected from Host: 127.0.0.1 (localhost)\n");
    EXPECT_CONTAINS(out, "  Not connected to Host.\n  Not connected to Device.\n");
}

TEST_F(ConsoleSessionTest, HostWithoutAServiceIsReported) {
    uint16_t closedPort = 0;
    {
        vrl::platform::TcpServer probe;
        ASSERT_TRUE(probe.Listen("127.0.0.1", 0));
        closedPort = probe.Port();
    }
    ConsoleSession session(closedPort, closedPort);
    SessionRun run = Run(session, "connect host localhost\nconnect device 1\ndo saq f.csv\nquit\n");
    EXPECT_CONTAINS(run.output, "  Connection to Host localhost failed with error: -116: ");
    EXPECT_CONTAINS(run.output, "  Incorrect command flow: Not connected to Host.\n");
    EXPECT_FALSE(fs::exists(session.WorkFolder() / "f.csv"));
}

TEST_F(ConsoleSessionTest, SingleShotFilesHoldTheBoardsSamples) {
    auto sim = StartSimulator(
        {"--board", "id=1,part=TQS7430D-10,noise_dbfs=-60", "--board", "id=2,part=TQS7410D-10,noise_dbfs=-60"});
    ASSERT_TRUE(sim->Started());
    ConsoleSession session(sim->ControlPort(), sim->HttpPort());
    SessionRun first = Run(session, std::string(kConnect) + "do saq a.csv -s 64ks\ndo saq b.bin -bin -s 4096\nquit\n");
    EXPECT_CONTAINS(first.output,
                    "  Acquiring the requested number of 64ks samples, please wait...\n"
                    "  Singleshot acquisition samples saved in file: a.csv\n");
    EXPECT_CONTAINS(first.output, "  Singleshot acquisition samples saved in file: b.bin\n");
    auto model = sim->StreamModel(1);
    ASSERT_NE(model, nullptr);
    const uint64_t next = sim->FindBoard(1)->NextSampleIndex();

    const std::vector<int32_t> csv = test::ReadCsvCodes((session.WorkFolder() / "a.csv").string());
    ASSERT_EQ(csv.size(), 64000u);
    auto csvAt = FindInStream(*model, csv, next);
    EXPECT_TRUE(csvAt.has_value()) << "the CSV codes are no stretch of the board's stream";
    const std::vector<int32_t> binary = test::ReadBinaryCodes((session.WorkFolder() / "b.bin").string());
    ASSERT_EQ(binary.size(), 4096u);
    auto binaryAt = FindInStream(*model, binary, next, true);
    EXPECT_TRUE(binaryAt.has_value()) << "the binary codes are no stretch of the board's stream";
    if (csvAt && binaryAt) {
        EXPECT_GE(*binaryAt, *csvAt + csv.size());
    }

    // A 12-bit two's-complement part on the second board.
    SessionRun second = Run(session,
                            "connect host localhost\nconnect device 2\nsetdev opmode fw-spi\nsetdev sr 1000\n"
                            "setadc TQS7410D-10\ndo saq a.csv -s 10ks\nquit\n");
    EXPECT_CONTAINS(second.output, "Warning: A file with the specified name 'a.csv' already exists.\n");
    auto model12 = sim->StreamModel(2);
    ASSERT_NE(model12, nullptr);
    const std::vector<int32_t> codes12 = test::ReadCsvCodes((session.WorkFolder() / "a.csv").string());
    ASSERT_EQ(codes12.size(), 10000u);
    EXPECT_TRUE(FindInStream(*model12, codes12, sim->FindBoard(2)->NextSampleIndex()).has_value());
    EXPECT_LE(*std::max_element(codes12.begin(), codes12.end()), 2047);
    EXPECT_GE(*std::min_element(codes12.begin(), codes12.end()), -2048);
}

TEST_F(ConsoleSessionTest, ContinuousAcquisitionRunsItsTimeOrUntilStopped) {
    auto sim = StartSimulator({"--board", "id=1,part=TQS7430D-10,noise_dbfs=-60"});
    ASSERT_TRUE(sim->Started());
    ConsoleSession session(sim->ControlPort(), sim->HttpPort());
    SessionRun run = Run(
        session,
        {std::string(kConnect) + "start caq c.csv -t 1\nstatus caq\n",
         "status caq\nstart caq d.bin -bin -t 30\ndisconnect host\ndisconnect device\n", "stop caq\nstop caq\nquit\n"},
        0.5, {"samples saved in file: c.csv", "Cannot disconnect the Device while continuous acquisition is running"});
    const std::string& out = run.output;
    EXPECT_CONTAINS(out,
                    "  Continuous acquisition set to run for 1 seconds...\n"
                    "  Continuous acquisition successfully started for device id: 1\n"
                    "adc>~ ");
    EXPECT_CONTAINS(out, "  Continuous acquisition is running on device id: 1 (for 0 seconds)\n");
    EXPECT_CONTAINS(out,
                    "\n  Time duration of 1 seconds for continuous acquisition expired...\n"
                    "  Continuous acquisition will be automatically stopped now.\n"
                    "  Continuous acquisition successfully stopped for device id: 1\n"
                    "  Continuous acquisition samples saved in file: c.csv\n"
                    "adc> ");
    EXPECT_CONTAINS(out, "  Continuous acquisition is not running.\n");
    // Disconnections are refused by the library while the acquisition runs.
    EXPECT_CONTAINS(out, "  Disconnecting from host: 127.0.0.1...\n");
    EXPECT_CONTAINS(out,
                    "  Continuous acquisition samples saved in file: d.bin\n"
                    "adc> ");
    EXPECT_CONTAINS(out, "  Continuous acquisition is already stopped.\n");
    EXPECT_LACKS(out, "automatically stopped\n");

    auto model = sim->StreamModel(1);
    ASSERT_NE(model, nullptr);
    const uint64_t next = sim->FindBoard(1)->NextSampleIndex();
    const std::vector<int32_t> c = test::ReadCsvCodes((session.WorkFolder() / "c.csv").string());
    EXPECT_GT(c.size(), 100000u);  // about a second at 1000 ksps
    EXPECT_TRUE(FindInStream(*model, c, next).has_value()) << "the acquisition lost or changed samples";
    const std::vector<int32_t> d = test::ReadBinaryCodes((session.WorkFolder() / "d.bin").string());
    EXPECT_FALSE(d.empty());
    EXPECT_TRUE(FindInStream(*model, d, next, true).has_value()) << "the acquisition lost or changed samples";
}

// Every data reply of the board ends its connection: the library gives the acquisition up and
// forgets the host. The console says the recording ended on the lost link, with the link's error
// line and no line of a successful stop, and saves no empty file: an older file under the name
// stays as it was.
TEST_F(ConsoleSessionTest, AcquisitionThatTheLibraryEndsOnALostLinkSaysSo) {
    auto sim = StartSimulator({"--fault", "board 1 reset on=p count=1000000"});
    ASSERT_TRUE(sim->Started());
    ConsoleSession session(sim->ControlPort(), sim->HttpPort());
    fs::create_directories(session.WorkFolder());
    test::WriteFileBytes((session.WorkFolder() / "x.csv").string(), "older\r\n");
    SessionRun run = Run(session, {std::string(kConnect) + "start caq x.csv -t 30\n", "status caq\nquit\n"}, 0.0,
                         {"Continuous acquisition received no samples"});
    const std::string& out = run.output;
    EXPECT_CONTAINS(out, "  Continuous acquisition successfully started for device id: 1\n");
    // The board's link or the host's may be found lost first: either is the link's error line.
    const std::string afterTheLoss =
        "  Continuous acquisition received no samples: file 'x.csv' was not written\n"
        "adc> ";
    const bool hostLine =
        out.find("  Continuous acquisition ended on a lost link with error: -125: Not connected to Host\n" +
                 afterTheLoss) != std::string::npos;
    const bool deviceLine =
        out.find("  Continuous acquisition ended on a lost link with error: -126: Not connected to Device\n" +
                 afterTheLoss) != std::string::npos;
    EXPECT_TRUE(hostLine || deviceLine) << out;
    EXPECT_LACKS(out, "successfully stopped");
    EXPECT_CONTAINS(out, "adc>   Continuous acquisition is not running.\n");
    EXPECT_EQ(out.find("saved in file"), std::string::npos);
    EXPECT_EQ(test::ReadFileBytes((session.WorkFolder() / "x.csv").string()), "older\r\n");
}

TEST_F(ConsoleSessionTest, FftMetricsOfTheSimulatedTone) {
    // 16 bits at -1 dBFS with noise at -80 dBFS and a second harmonic at -70 dBc: noise and the
    // harmonic, not the quantiser, set the figures.
    auto sim =
        StartSimulator({"--board", "id=1,part=TQS7430D-10,amp_dbfs=-1,noise_dbfs=-80,h2=-70,h3=-300,h4=-300,h5=-300"});
    ASSERT_TRUE(sim->Started());
    ConsoleSession session(sim->ControlPort(), sim->HttpPort());
    SessionRun run = Run(session, std::string(kConnect) + "compute fft 16384 -w hann r.csv\ncompute fft 12000\nquit\n");
    const std::string& out = run.output;
    EXPECT_CONTAINS(out, "  FFT results saved in file: r.csv\n  FFT Metrics:\n");
    EXPECT_CONTAINS(out, "  FFT computation successfully performed over 16384 samples using 'hann' window\n");
    EXPECT_CONTAINS(out, "  Requested number of 12000 samples for FFT analysis is not power of 2.\n");

    const double snr = 79.0;
    const double sinad = -1.0 - 10.0 * std::log10(std::pow(10.0, -8.0) + std::pow(10.0, -7.1));
    const struct {
        const char* label;
        double expected;
        double tolerance;
    } metrics[] = {
        {"Signal to Noise Ratio: ", snr, 1.5},
        {"Signal to Noise and Distortion Ratio: ", sinad, 1.5},
        {"Total Harmonic Distortion: ", -70.0, 1.5},
        {"Spurious Free Dynamic Range: ", 70.0, 1.5},
        {"Power of Fundamental frequency: ", -1.0, 0.2},
        {"Fundamental Frequency: ", 1000.0 * 409.0 / 4096.0, 0.1},
        {"Effective Number of Bits: ", (sinad - 1.76) / 6.02, 0.3},
    };
    for (const auto& m : metrics) {
        std::optional<double> value = PrintedValue(out, m.label);
        ASSERT_TRUE(value.has_value()) << m.label;
        EXPECT_NEAR(*value, m.expected, m.tolerance) << m.label;
    }

    const std::vector<std::string> lines = Lines(session.WorkFolder() / "r.csv");
    ASSERT_EQ(lines.size(), 1u + 8192u);
    EXPECT_EQ(lines[0].rfind("Freq(kHz),Input_PSD(dBFS),Signal_PSD(dBFS),", 0), 0u);
    EXPECT_EQ(Fields(lines[1]), 15u);
    EXPECT_EQ(Fields(lines[2]), 6u);
    EXPECT_EQ(Fields(lines[6]), 6u);  // six harmonics
    EXPECT_EQ(Fields(lines[7]), 3u);
    EXPECT_EQ(Fields(lines.back()), 3u);
}

TEST_F(ConsoleSessionTest, HistogramAndInlDnlOfAnIdealConverter) {
    // A tone that no whole number of samples repeats, so that its phases spread evenly over the codes.
    auto sim = StartSimulator({"--board", "id=1,part=TQS7410D-10,amp_dbfs=-1,noise_dbfs=-80,tone_rel=0.0731023"});
    ASSERT_TRUE(sim->Started());
    ConsoleSession session(sim->ControlPort(), sim->HttpPort());
    SessionRun run = Run(session, std::string(kConnect) +
                                      "setadc TQS7410D-10\ncompute inldnl 1Ms i.csv\ncompute hist 1M h.csv\n"
                                      "compute hist 100ks\nquit\n");
    const std::string& out = run.output;
    EXPECT_CONTAINS(out, "  INL/DNL saved in file: i.csv\n  INL/DNL Metrics:\n");
    EXPECT_CONTAINS(out, "  INL/DNL calculation successfully performed over 1Ms samples\n");
    EXPECT_CONTAINS(out,
                    "  Histogram saved in file: h.csv\n"
                    "  Histogram calculation successfully performed over 1M samples\n");
    EXPECT_CONTAINS(out, "  Requested number of 100ks samples for Histogram calculation is not allowed.");

    // An ideal 12-bit quantiser: the linearity errors are the histogram's statistics only.
    for (const char* label : {"Maximum INL: ", "Maximum DNL: "}) {
        std::optional<double> value = PrintedValue(out, label);
        ASSERT_TRUE(value.has_value()) << label;
        EXPECT_LT(std::abs(*value), 0.5) << label;
    }
    const double range = 2.0 * std::pow(10.0, -1.0 / 20.0) * 2048.0;
    std::optional<double> dataRange = PrintedValue(out, "Data Range: ");
    ASSERT_TRUE(dataRange.has_value());
    EXPECT_NEAR(*dataRange, range, 10.0);

    const std::vector<std::string> inl = Lines(session.WorkFolder() / "i.csv");
    ASSERT_EQ(inl.size(), 1u + 4096u);
    EXPECT_EQ(inl[1].rfind("-2048,", 0), 0u);
    EXPECT_EQ(Fields(inl[1]), 9u);
    EXPECT_EQ(inl.back().rfind("2047,", 0), 0u);

    const std::vector<std::string> histogram = Lines(session.WorkFolder() / "h.csv");
    ASSERT_GT(histogram.size(), 1u);
    EXPECT_EQ(histogram[0], "Code,Histogram\r");
    long long total = 0;
    for (size_t i = 1; i < histogram.size(); ++i) total += std::stoll(histogram[i].substr(histogram[i].find(',') + 1));
    EXPECT_EQ(total, 1000000);
}

// Every refusal ends its own line before the board is asked, or undoes what the library began.
TEST_F(ConsoleSessionTest, RefusalsEndTheirLineAndLeaveTheSessionUsable) {
    auto sim = StartSimulator({"--board", "id=1,part=TQS7430D-10,noise_dbfs=-60"});
    ASSERT_TRUE(sim->Started());
    ConsoleSession session(sim->ControlPort(), sim->HttpPort());
    fs::create_directories(session.WorkFolder() / "sub");
    const std::vector<CommandCase> cases = {
        {"connect host localhost", "Successfully connected to Host: 127.0.0.1 (localhost)\n", ""},
        {"connect device 1", "Successfully connected to Device ID: 1\n", ""},
        {"setdev opmode fw-spi", "Operation mode successfully set to: Firmware data acquisition via SPI\n", ""},
        {"setdev sr 999", "  Unsupported sample rate: 999 ksps\n  Sample rates supported by this device:\n", ""},
        {"setdev sr 1000", "Sample rate successfully set to: 1000 ksps\n", ""},
        {"do saq sub -s 100", "Error: 'sub' is a directory\n", "saved in file"},
        {"do saq none/f.csv -s 100", "Error: Unable to create file 'none/f.csv'\n", "saved in file"},
        {"do saq f.csv -s 5000Ms", "Error: The parameter '5000Ms' is not a valid samples acquisition size.\n",
         "Acquiring"},
        {"do saq f.csv -s 0", "  Requested number of 0 samples is too small. It must be at least 1.\n", "Acquiring"},
        {"do saq f.csv -csv -bin", "Please specify only one format of the acquisition file\n", "Acquiring"},
        {"compute fft 64ks", "  Requested number of 64ks samples for FFT analysis is not power of 2.\n", "Acquiring"},
        {"compute fft 8191",
         "  Requested number of 8191 samples for FFT analysis is too small. It must be at least 8192.\n", "Acquiring"},
        {"compute fft 16384 -w flat", "  Requested FFT window 'flat' is not supported.", "Acquiring"},
        {"compute inldnl 100ks", "  Requested number of 100ks samples for INL/DNL calculation is not allowed.",
         "Acquiring"},
        {"compute fft 16384 none/r.csv", "Error: Unable to create file 'none/r.csv'\n", "FFT Metrics:"},
        {"start caq c.csv -t 0", "Acquisition time duration cannot be zero\n", "started"},
        // The library's acquisition is stopped again: the single shot after it is not refused.
        {"start caq none/c.csv", "Error: Unable to create file 'none/c.csv'\n", "successfully started"},
        {"status caq", "  Continuous acquisition is not running.\n", ""},
        {"do saq after.csv -s 100", "  Singleshot acquisition samples saved in file: after.csv\n", ""},
        {"start caq run.csv -t 30", "  Continuous acquisition successfully started for device id: 1\n", ""},
        {"setadc TQS7410D-10", "  Cannot change the active ADC part while continuous acquisition is running...\n",
         "successfully set"},
        {"do saq f.csv", "  Cannot start singleshot acquisition while continuous acquisition is running...\n",
         "Acquiring"},
        {"compute hist 128ks", "  Histogram calculation in continuous acquisition mode is not supported...\n",
         "Acquiring"},
        {"run test benchmark", "  Cannot run a test while continuous acquisition is running...\n", "Running"},
        {"start caq run2.csv", "  Continuous acquisition is already runnning...\n", ""},
        // Saved when the task drained samples before the stop; no empty file otherwise.
        {"stop caq", "  Continuous acquisition successfully stopped for device id: 1\n", ""},
        {"printadc", "  Active ADC device: TQS7430D-10\n", ""},
        {"start caq last.csv -t 30", "  Continuous acquisition successfully started for device id: 1\n", ""},
        // The program stops a running acquisition before it ends.
        {"quit", "Continuous acquisition successfully stopped for device id: 1\n", ""},
    };
    SessionRun run = Run(session, InputOf(cases));
    EXPECT_EQ(run.exitCode, 0);
    ExpectEachCommandsOutput(run, cases);
    EXPECT_EQ(test::ReadCsvCodes((session.WorkFolder() / "after.csv").string()).size(), 100u);
    for (const char* name : {"run.csv", "last.csv"}) {
        const bool saved = run.output.find(std::string("samples saved in file: ") + name) != std::string::npos;
        EXPECT_NE(saved, run.output.find(std::string("received no samples: file '") + name) != std::string::npos)
            << name;
        EXPECT_EQ(fs::exists(session.WorkFolder() / name), saved) << name;
    }
    EXPECT_FALSE(fs::exists(session.WorkFolder() / "f.csv"));
    EXPECT_FALSE(fs::exists(session.WorkFolder() / "c.csv"));
}

// A disk that fills up while the console writes: every command that writes a file fails with its
// error line and leaves no part of it, an existing file keeps its bytes, and a continuous
// acquisition stops by itself and keeps the whole samples it had written, as many as it says.
TEST_F(ConsoleSessionTest, FullDiskLeavesNoCutFile) {
    auto sim = StartSimulator({"--board", "id=1,part=TQS7430D-10,noise_dbfs=-60"});
    ASSERT_TRUE(sim->Started());
    ConsoleSession session(sim->ControlPort(), sim->HttpPort());
    fs::create_directories(session.WorkFolder());
    const std::string old = "earlier samples\r\n";
    test::WriteFileBytes((session.WorkFolder() / "keep.csv").string(), old);
    const std::vector<CommandCase> cases = {
        {"connect host localhost", "Successfully connected to Host", ""},
        {"connect device 1", "Successfully connected to Device ID: 1\n", ""},
        {"setdev opmode fw-spi", "Operation mode successfully set to", ""},
        {"setdev sr 1000.", "Sample rate successfully set to: 1000 ksps\n", ""},
        {"do saq big.csv -s 500ks", "Error: Unable to write file 'big.csv'\n", "saved in file"},
        {"do saq keep.csv -s 500ks", "Error: Unable to write file 'keep.csv'\n", "saved in file"},
        {"do saq big.bin -bin -s 500ks", "Error: Unable to write file 'big.bin'\n", "saved in file"},
        {"compute fft 131072 fft.csv", "Error: Unable to write file 'fft.csv'\n", "FFT Metrics:"},
        {"compute inldnl 1Ms keep.csv", "Error: Unable to write file 'keep.csv'\n", "INL/DNL Metrics:"},
        // Slow enough that the first passes fit whatever the machine's load makes of them.
        {"setdev sr 50", "Sample rate successfully set to: 50 ksps\n", ""},
        {"start caq run.csv -t 30", "Continuous acquisition successfully started for device id: 1\n", ""},
    };
    SessionRun run;
    {
        // The files above are each larger than this; the session's own output is far smaller.
        vrl::platform::FileSizeLimit disk(512 * 1024);
        ASSERT_TRUE(disk.Active());
        run = Run(session, {InputOf(cases), "status caq\nquit\n"}, 0.0, {"whole samples written before the failure"});
    }
    ExpectEachCommandsOutput(run, cases);
    const std::string& out = run.output;
    EXPECT_CONTAINS(out,
                    "  Continuous acquisition successfully stopped for device id: 1\n"
                    "Error: Unable to write file 'run.csv'\n"
                    "  Continuous acquisition kept the ");
    EXPECT_CONTAINS(out, "adc>   Continuous acquisition is not running.\n");

    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(session.WorkFolder()))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"keep.csv", "run.csv"}));
    EXPECT_TRUE(test::ReadFileBytes((session.WorkFolder() / "keep.csv").string()) == old) << "keep.csv changed";

    // Whole lines only, as many as the console said, and a stretch of the board's stream.
    const std::string kept = test::ReadFileBytes((session.WorkFolder() / "run.csv").string());
    ASSERT_FALSE(kept.empty());
    ASSERT_EQ(kept.substr(kept.size() - 2), "\r\n") << "the last line is cut";
    const std::vector<int32_t> codes = test::ReadCsvCodes((session.WorkFolder() / "run.csv").string());
    const std::optional<double> said = PrintedValue(out, "Continuous acquisition kept the ");
    ASSERT_TRUE(said.has_value());
    EXPECT_EQ(codes.size(), static_cast<size_t>(*said));
    auto model = sim->StreamModel(1);
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(FindInStream(*model, codes, sim->FindBoard(1)->NextSampleIndex()).has_value());
}

// A 24-bit delta-sigma part: rates in decimal ksps, and binary files that keep the low 16 bits.
TEST_F(ConsoleSessionTest, DeltaSigmaPartInGenericSpiMode) {
    auto sim = StartSimulator({"--board", "id=1,part=TQD821R"});
    ASSERT_TRUE(sim->Started());
    ConsoleSession session(sim->ControlPort(), sim->HttpPort());
    const std::vector<CommandCase> cases = {
        {"connect host localhost", "Successfully connected to Host", ""},
        {"connect device 1", "Successfully connected to Device ID: 1\n", ""},
        {"setadc TQD821R", "  Active ADC part number successfully set to: TQD821R\n", ""},
        {"setdev opmode gen-spi", "  Operation mode successfully set to: Generic SPI Bridge\n", ""},
        {"setdev sr 99999", "  The requested sample rate is not supported by this device\n", "successfully set"},
        {"setdev sr 2.5", "  Sample rate successfully set to: 2.500 ksps\n", ""},
        {"do saq d.csv -s 200", "  Singleshot acquisition samples saved in file: d.csv\n", ""},
        {"do saq d.bin -bin -s 200",
         "  Warning: The codes of the active part have 24 bits; the binary file keeps their low 16 bits.\n", ""},
        {"quit", "", ""},
    };
    SessionRun run = Run(session, InputOf(cases));
    ExpectEachCommandsOutput(run, cases);
    auto model = sim->StreamModel(1);
    ASSERT_NE(model, nullptr);
    const uint64_t next = sim->FindBoard(1)->NextSampleIndex();
    const std::vector<int32_t> csv = test::ReadCsvCodes((session.WorkFolder() / "d.csv").string());
    ASSERT_EQ(csv.size(), 200u);
    EXPECT_GT(*std::max_element(csv.begin(), csv.end()), 32767) << "24-bit codes expected in the CSV file";
    EXPECT_TRUE(FindInStream(*model, csv, next).has_value());
    const std::vector<int32_t> binary = test::ReadBinaryCodes((session.WorkFolder() / "d.bin").string());
    ASSERT_EQ(binary.size(), 200u);
    EXPECT_TRUE(FindInStream(*model, binary, next, true).has_value());
}

// A delta-sigma board at its first rate, 1 ksps: the FFT takes leakages that rate can take (the
// library's own 2 kHz would cover the whole spectrum) and measures the board's tone.
TEST_F(ConsoleSessionTest, FftOfADeltaSigmaBoardAtOneKsps) {
    auto sim = StartSimulator({"--fast", "--board", "id=1,part=TQD824R,amp_dbfs=-1,noise_dbfs=-90"});
    ASSERT_TRUE(sim->Started());
    ConsoleSession session(sim->ControlPort(), sim->HttpPort());
    SessionRun run = Run(session,
                         "connect host localhost\nconnect device 1\nsetadc TQD824R\nsetdev opmode gen-spi\nprintdev\n"
                         "compute fft 8192\nquit\n");
    const std::string& out = run.output;
    EXPECT_CONTAINS(out, "    Sample rate: 1.000 ksps\n");
    EXPECT_CONTAINS(out, "  FFT computation successfully performed over 8192 samples using 'blackman' window\n");
    const std::optional<double> snr = PrintedValue(out, "Signal to Noise Ratio: ");
    ASSERT_TRUE(snr.has_value());
    EXPECT_NEAR(*snr, 89.0, 1.5);
}

TEST_F(ConsoleSessionTest, SettingsChangeTheLogLevelAndTheWorkFolder) {
    auto sim = StartSimulator();
    ASSERT_TRUE(sim->Started());
    ConsoleSession session(sim->ControlPort(), sim->HttpPort());
    test::TempFolder elsewhere;
    const std::string work = session.WorkFolder().string();
    const std::string other = fs::canonical(elsewhere.Path()).string();
    const std::vector<CommandCase> cases = {
        {"printcli", "  Application settings:\n    loglevel: warn\n    wkdir: " + work + "\n", ""},
        {"setcli loglevel dbg", "  Application settings 'loglevel' set to: 'dbg'\n", ""},
        {"setcli loglevel 5", "  Invalid log level\n  The following log levels are supported:\n    none\n    err\n",
         "set to"},
        {"setcli loglevel 2", "  Application settings 'loglevel' set to: 'warn'\n", ""},
        {"setcli color red", "  Application settings 'color' not found\n", "set to"},
        {"setcli wkdir " + other + "/missing", "  Invalid path\n", "set to"},
        {"setcli wkdir " + other, "  Application settings 'wkdir' set to: '" + other + "'\n", ""},
        {"connect host localhost", "Successfully connected to Host", ""},
        {"connect device 1", "Successfully connected to Device ID: 1\n", ""},
        {"setdev opmode fw-spi", "Operation mode successfully set to", ""},
        {"setdev sr 1000", "Sample rate successfully set to: 1000 ksps\n", ""},
        {"do saq moved.csv -s 100", "  Singleshot acquisition samples saved in file: moved.csv\n", ""},
        {"printcli color",
         "  Application settings variable 'color' not found\n"
         "    The following options are available: loglevel, wkdir, all.\n",
         ""},
        {"list settings", "    Application settings:\n      loglevel: warn\n      wkdir: " + other + "\n", ""},
        {"quit", "", ""},
    };
    SessionRun run = Run(session, InputOf(cases));
    ExpectEachCommandsOutput(run, cases);
    EXPECT_TRUE(fs::exists(elsewhere.Path() / "moved.csv"));
    EXPECT_FALSE(fs::exists(session.WorkFolder() / "moved.csv"));
}

TEST_F(ConsoleSessionTest, BenchmarkOnABoardThatNeverWaits) {
    auto sim = StartSimulator({"--fast"});
    ASSERT_TRUE(sim->Started());
    ConsoleSession session(sim->ControlPort(), sim->HttpPort());
    SessionRun run = Run(session, std::string("run test benchmark\n") + kConnect +
                                      "list tests\nsetcli loglevel dbg\nrun test benchmark\nquit\n");
    const std::string& out = run.output;
    EXPECT_CONTAINS(out, "adc>   Incorrect command flow: Not connected to Host.\nadc> ");
    EXPECT_CONTAINS(out, "  Running 'benchmark' test on Device ID 1 ...\n\n");
    EXPECT_CONTAINS(out, "  Benchmark test results:\n");
    // At debug level each step of the test is framed by its export's name.
    EXPECT_CONTAINS(out, "DBG : QVTR_DAL_StartContinuousAcquisition call:\n");
    EXPECT_CONTAINS(out, "DBG : QVTR_DAL_ShowBenchmarkResults done.\n");
    EXPECT_CONTAINS(out, "\n  Test 'benchmark' Passed.\n\n");
}

}  // namespace
}  // namespace qvtr
