// The console's commands over a fake library in this process: their texts, their refusals and
// the files they write.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_interpreter_dal.h"
#include "cli/sample_count.h"
#include "platform/testing/file_size_limit.h"
#include "tests/cli/fake_dal.h"
#include "tests/cli/fake_interpreter_test.h"
#include "tests/cli/temp_folder.h"

namespace qvtr {
namespace {

namespace fs = std::filesystem;
using test::CallCount;
using test::Fake;
using test::ReadFileBytes;
using test::TempFolder;
using testing::HasSubstr;
using testing::Not;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// The interpreter's verdict on one line, together with everything it printed while running that
// line.
struct LineRun {
    CommandLineResult result;
    std::string output;
};

// Every test runs in a folder of its own, where relative file names land.
class CommandsTest : public test::FakeInterpreterTest {
protected:
    // Stdout is captured around ExecuteLine alone, so each LineRun holds the output of exactly one
    // console line and nothing printed by the fixture.
    LineRun Run(const std::string& line) {
        CaptureStdout();
        CommandLineResult result = interpreter_.ExecuteLine(line);
        return {result, GetCapturedStdout()};
    }
};

// ---- do saq ---------------------------------------------------------------------------------

TEST_F(CommandsTest, SingleShotSizeFollowsTheOperationModeAndTheSuffixRules) {
    // One single-shot request: the operation mode the fake reports, the console line, and the
    // sample count the library must then be asked for.
    struct Case {
        int32_t opMode;
        const char* line;
        uint32_t count;
    };
    // Counts from these cases: without -s the size follows the mode, 500000 for fw-spi and mcu-sim
    // and 1000 for gen-spi; "2Ms" gives 2000000, "64ks" gives 64000, and "500k" gives only 500.
    const Case cases[] = {
        {QVTR_DOP_FW_ACQ_SPI, "do saq f.csv", 500000},      {QVTR_DOP_MCU_SIM, "do saq f.csv", 500000},
        {QVTR_DOP_GEN_SPI, "do saq f.csv", 1000},           {QVTR_DOP_FW_ACQ_SPI, "do saq f.bin -bin -s 2Ms", 2000000},
        {QVTR_DOP_FW_ACQ_SPI, "do saq f.csv -s 500k", 500}, {QVTR_DOP_FW_ACQ_SPI, "do saq f.csv -s 64ks", 64000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The fake is not reset between cases, so f.csv ends up holding the last CSV case (64ks)
        // and f.bin the only binary one (2Ms); the file checks below rely on that.
        Fake().opMode = c.opMode;
        LineRun run = Run(c.line);
        EXPECT_EQ(run.result, CLI_RESULT_DONE) << run.output;
        EXPECT_EQ(Fake().lastSingleShotCount, c.count);
    }
    // Raw words FE FF of the 16-bit two's-complement default part.
    EXPECT_EQ(fs::file_size("f.bin"), 2000000u * 2);
    EXPECT_EQ(ReadFileBytes("f.bin").substr(0, 4), "\xFE\xFF\xFE\xFF");
    // The fake hands over every sample as -2, and each CSV line ends in CR LF.
    EXPECT_EQ(ReadFileBytes("f.csv"), [] {
        std::string lines;
        for (int i = 0; i < 64000; ++i) lines += "-2\r\n";
        return lines;
    }());
}

TEST_F(CommandsTest, SingleShotMainPathTexts) {
    // gen-spi makes the default size 1000, the number the first message names.
    Fake().opMode = QVTR_DOP_GEN_SPI;
    LineRun run = Run("do saq f.csv");
    EXPECT_EQ(run.output,
              "  Acquiring the requested number of 1000 samples, please wait...\n"
              "  Singleshot acquisition samples saved in file: f.csv\n");
}

// A missing connection is a wrong command flow, not a failure, so the line still ends as DONE; the
// host is checked before the device.
TEST_F(CommandsTest, SingleShotChecksTheConnectionBeforeAskingTheBoard) {
    Fake().hostConnected = false;
    LineRun run = Run("do saq f.csv");
    EXPECT_EQ(run.result, CLI_RESULT_DONE);
    EXPECT_EQ(run.output, "  Incorrect command flow: Not connected to Host.\n");
    Fake().hostConnected = true;
    Fake().deviceConnected = false;
    EXPECT_EQ(Run("do saq f.csv").output, "  Incorrect command flow: Not connected to Device.\n");
    // These counts cover both runs, because the fake keeps its call log until it is reset.
    EXPECT_EQ(CallCount("GetDeviceOpMode"), 0u);
    EXPECT_EQ(CallCount("GetSingleShotAcquisition"), 0u);
}

TEST_F(CommandsTest, SingleShotOnABoardWithoutAModeSaysSoAndAcquiresNothing) {
    // The error line repeats the status code the fake was given, followed by the fake's failure
    // text.
    Fake().opModeStatus = -203;  // no mode reported yet
    LineRun run = Run("do saq f.csv");
    EXPECT_EQ(run.result, CLI_RESULT_DONE);
    EXPECT_EQ(run.output,
              "  Unable to retrieve the operation mode\n"
              "Error: QVTR_DAL_GetDeviceOpMode failed with error: -203: Fake failure\n");
    EXPECT_EQ(CallCount("GetSingleShotAcquisition"), 0u);
}

TEST_F(CommandsTest, SingleShotRefusalsComeBeforeTheBoardIsAsked) {
    // 5000Ms is refused as a usage error before any acquisition; rfind at position 0 checks that
    // the output starts with the message and the usage text.
    LineRun tooBig = Run("do saq f.csv -s 5000Ms");
    EXPECT_EQ(tooBig.result, CLI_RESULT_USAGE_ERROR);
    EXPECT_EQ(
        tooBig.output.rfind("Error: The parameter '5000Ms' is not a valid samples acquisition size.\nUsage:\n", 0), 0u)
        << tooBig.output;

    // A size of 0 is valid syntax but fails the lower bound of 1, so the result is FAILED rather
    // than a usage error.
    LineRun zero = Run("do saq f.csv -s 0");
    EXPECT_EQ(zero.result, CLI_RESULT_FAILED);
    EXPECT_EQ(zero.output, "  Requested number of 0 samples is too small. It must be at least 1.\n");

    // Asking for both formats at once fails too; none of these three lines reaches the board or
    // creates f.csv.
    EXPECT_EQ(Run("do saq f.csv -csv -bin").result, CLI_RESULT_FAILED);
    EXPECT_EQ(CallCount("GetSingleShotAcquisition"), 0u);
    EXPECT_FALSE(fs::exists("f.csv"));
}

TEST_F(CommandsTest, SingleShotFileRules) {
    // The 10000 bytes of the old file are replaced, not overlaid: after two samples only the two
    // new lines remain.
    test::WriteFileBytes("old.csv", std::string(10000, 'x'));
    LineRun replaced = Run("do saq old.csv -s 2");
    EXPECT_EQ(replaced.result, CLI_RESULT_DONE);
    EXPECT_THAT(replaced.output,
                HasSubstr("  Warning: A file with the specified name 'old.csv' already exists.\n"
                          "           This file will be overwritten with the new acquired data and all existing data "
                          "will be lost!\n"));
    EXPECT_EQ(ReadFileBytes("old.csv"), "-2\r\n-2\r\n");

    // A file that could not be kept is refused before the board acquires anything.
    const size_t acquisitions = CallCount("GetSingleShotAcquisition");
    // A folder whose name looks like a CSV file.
    fs::create_directory("folder.csv");
    LineRun directory = Run("do saq folder.csv -s 2");
    EXPECT_EQ(directory.result, CLI_RESULT_FAILED);
    EXPECT_EQ(directory.output, "Error: 'folder.csv' is a directory\n");

    // The parent folder is not made on demand, and the failed attempt leaves none behind.
    LineRun uncreatable = Run("do saq missing/f.csv -s 2");
    EXPECT_EQ(uncreatable.result, CLI_RESULT_FAILED);
    EXPECT_EQ(uncreatable.output, "Error: Unable to create file 'missing/f.csv'\n");
    // Compared with the count taken before the two refused lines, so only those two lines are
    // checked here.
    EXPECT_EQ(CallCount("GetSingleShotAcquisition"), acquisitions);
    EXPECT_FALSE(fs::exists("missing"));
}

// The existing file is announced before the acquisition and keeps its content when it fails; a
// new name stays free.
TEST_F(CommandsTest, SingleShotThatFailsKeepsTheOldFile) {
    test::WriteFileBytes("old.csv", "kept\r\n");
    // The acquisition fails with -126, but the old file has already been announced: the output
    // starts with the warning, which comes before the "Acquiring" text.
    Fake().singleShotStatus = -126;
    LineRun run = Run("do saq old.csv -s 2");
    EXPECT_EQ(run.result, CLI_RESULT_FAILED);
    EXPECT_EQ(run.output.find("  Warning: A file with the specified name 'old.csv' already exists.\n"), 0u)
        << run.output;
    EXPECT_LT(run.output.find("Warning"), run.output.find("Acquiring"));
    EXPECT_EQ(ReadFileBytes("old.csv"), "kept\r\n");
    // The fake still fails here, which shows that a failing acquisition does not create a new name
    // either.
    Run("do saq new.csv -s 2");
    EXPECT_FALSE(fs::exists("new.csv"));
}

TEST_F(CommandsTest, SingleShotBeyondTheMachinesMemoryIsRefusedBeforeAllocating) {
    // With 1000000 bytes reported, 1Ms in binary needs 1000000 × 2 = 2000000 bytes, so it is
    // refused before the board or the file is touched.
    interpreter_.SetAvailableMemoryProbe([] { return std::optional<uint64_t>(1000000); });
    LineRun refused = Run("do saq big.bin -bin -s 1Ms");  // 2 bytes a sample
    EXPECT_EQ(refused.result, CLI_RESULT_FAILED);
    EXPECT_EQ(refused.output,
              "Error: The parameter '1Ms' is not a valid samples acquisition size.\n"
              "  A single shot of 1Ms samples needs 2000000 bytes of memory; this machine has 1000000 bytes "
              "available.\n");
    EXPECT_EQ(CallCount("GetSingleShotAcquisition"), 0u);
    EXPECT_FALSE(fs::exists("big.bin"));

    // 500000 × 2 bytes equals the 1000000 available exactly and is accepted, so the need may reach
    // the reported amount.
    EXPECT_EQ(Run("do saq fits.bin -bin -s 500000").result, CLI_RESULT_DONE);
    EXPECT_EQ(fs::file_size("fits.bin"), 1000000u);
    // Nothing known about the machine: nothing refused for it.
    interpreter_.SetAvailableMemoryProbe([] { return std::optional<uint64_t>(); });
    EXPECT_EQ(Run("do saq more.bin -bin -s 600000").result, CLI_RESULT_DONE);
}

TEST_F(CommandsTest, SingleShotFailureWritesNoFile) {
    // With the acquisition failing, f.csv is never made, not even as an empty file.
    Fake().singleShotStatus = -126;
    LineRun run = Run("do saq f.csv -s 10");
    EXPECT_EQ(run.result, CLI_RESULT_FAILED);
    EXPECT_THAT(run.output, HasSubstr("  Singleshot acquisition failed with error: -126: Fake failure\n"));
    EXPECT_FALSE(fs::exists("f.csv"));
}

// The file's folder goes away (removed, or renamed) while the board takes the shot: nothing is
// told as saved, and the line says that the data could not be kept.
TEST_F(CommandsTest, SingleShotWhoseFolderGoesAwaySaysItsDataIsLost) {
    for (const bool renamed : {false, true}) {
        SCOPED_TRACE(renamed ? "renamed" : "removed");
        fs::create_directory("sub");
        // The void cast gives both branches of the conditional the type void, since fs::remove_all
        // returns a count while fs::rename returns nothing; the hook runs while the fake takes the
        // shot.
        Fake().duringSingleShot = [renamed] { renamed ? fs::rename("sub", "moved") : (void)fs::remove_all("sub"); };
        LineRun run = Run("do saq sub/f.csv -s 10");
        EXPECT_EQ(run.result, CLI_RESULT_FAILED);
        EXPECT_THAT(run.output, HasSubstr("Error: Unable to keep the data of file 'sub/f.csv': the file or its folder "
                                          "was removed or renamed while it was written\n"));
        EXPECT_THAT(run.output, Not(HasSubstr("saved in file")));
        EXPECT_THAT(run.output, Not(HasSubstr("temporary name")));
        // Clears the renamed folder so the next round can make "sub" again; in the removed round
        // there is nothing to clear.
        fs::remove_all("moved");
    }
}

TEST_F(CommandsTest, BinaryFileOfAWidePartWarnsOfTruncatedCodes) {
    // The warning names 24-bit codes for this part, yet four samples still give 8 bytes, two per
    // sample; the CSV form for the same part gives no warning.
    ASSERT_EQ(interpreter_.Catalogue().SelectPartNo("TQD821R"), QVTR_API_OK);
    LineRun run = Run("do saq wide.bin -bin -s 4");
    EXPECT_EQ(run.result, CLI_RESULT_DONE);
    EXPECT_THAT(
        run.output,
        HasSubstr("Warning: The codes of the active part have 24 bits; the binary file keeps their low 16 bits."));
    EXPECT_EQ(fs::file_size("wide.bin"), 8u);
    EXPECT_THAT(Run("do saq wide.csv -s 4").output, Not(HasSubstr("Warning")));
}

// ---- compute ----------------------------------------------------------------------------------

void FillFftResults() {
    // The fake's FFT results are in the library's scaled integers. The expected texts show each
    // value printed with two decimals after dividing by 100000, so 6950000 reads 69.50 dB and
    // 9985000 reads 99.85 kHz.
    auto& s = Fake();
    s.frequency = {0, 6100000, 12200000, 18300000};
    s.inputPsd = {-12000000, -13000000, -14000000, -15000000};
    s.signalPsd = {-2000000, -3000000, -4000000, -5000000};
    s.noisePsd = {-1, -1, -1, -1};
    s.hdn = {-8000000, -8500000};
    s.harmonicFrequency = {20000000, 30000000};
    s.harmonicTones = {-9000000, -9500000};
    // The metrics follow the printed list: SINAD, SNR, SFDR, THD, fundamental power, fundamental
    // frequency, two fields printed together as the offset -3.25, noise floor and ENOB.
    s.fftMetrics = FftMetrics{6950000, 7000000, 8100000, -7900000, -100000, 9985000, -3, -25000, -12000000, 1125000};
}

TEST_F(CommandsTest, FftWritesTheFileNamedAfterItsOptions) {
    FillFftResults();
    // The options sit between the count and the file name; the checks at the end show that neither
    // "-w" nor "hann" is taken as a file name.
    LineRun run = Run("compute fft 16384 -w hann r.csv");
    EXPECT_EQ(run.result, CLI_RESULT_DONE) << run.output;
    EXPECT_EQ(Fake().lastWindow, QVTR_FW_HANN);
    EXPECT_EQ(Fake().lastAnalysisCount, 16384u);
    EXPECT_EQ(run.output,
              "  Acquiring the requested number of 16384 samples and performing FFT computation, please wait...\n"
              "  FFT results saved in file: r.csv\n"
              "  FFT Metrics:\n"
              "    Signal to Noise and Distortion Ratio: 69.50 (dB)\n"
              "    Signal to Noise Ratio: 70.00 (dB)\n"
              "    Spurious Free Dynamic Range: 81.00 (dB)\n"
              "    Total Harmonic Distortion: -79.00 (dB)\n"
              "    Power of Fundamental frequency: -1.00 (dBFS)\n"
              "    Fundamental Frequency: 99.85 (kHz)\n"
              "    Offset above the average: -3.25 (LSB)\n"
              "    Noise Floor: -120.00 (dBFS / bin)\n"
              "    Effective Number of Bits: 11.25\n"
              "  FFT computation successfully performed over 16384 samples using 'hann' window\n");
    const std::string file = ReadFileBytes("r.csv");
    // The first data row carries the metrics after its curve and harmonic columns; the second row
    // has only the curves and harmonic columns.
    EXPECT_THAT(file, HasSubstr("\r\n0.00,-120.00,-20.00,200.00,-90.00,-80.00,-3.25,-120.00,99.85,-1.00,70.00,69.50,"
                                "81.00,11.25,-79.00\r\n61.00,-130.00,-30.00,300.00,-95.00,-85.00\r\n"));
    EXPECT_FALSE(fs::exists("-w"));
    EXPECT_FALSE(fs::exists("hann"));
}

TEST_F(CommandsTest, FftRefusesSizesAndWindowsBeforeAcquiring) {
    struct Case {
        const char* line;
        const char* message;
    };
    // 8191 is one below the minimum of 8192, and 12000 is not a power of two. 64ks means 64000
    // rather than 65536, so it fails the same check. Window names are matched exactly, so
    // "hanning" is refused.
    const Case cases[] = {
        {"compute fft 8191",
         "Requested number of 8191 samples for FFT analysis is too small. It must be at least 8192."},
        {"compute fft 12000", "Requested number of 12000 samples for FFT analysis is not power of 2."},
        {"compute fft 64ks", "Requested number of 64ks samples for FFT analysis is not power of 2."},
        {"compute fft 8192 -w hanning",
         "Requested FFT window 'hanning' is not supported. The following FFT windows are supported: rect, blackman, "
         "hamming, hann, kaiser"},
    };
    for (const Case& c : cases) {
        LineRun run = Run(c.line);
        EXPECT_EQ(run.result, CLI_RESULT_FAILED) << c.line;
        EXPECT_EQ(run.output, std::string("  ") + c.message + "\n");
    }
    // None of the refused lines reached the analysis.
    EXPECT_EQ(CallCount("FFT_SingleShotAcqCalculate"), 0u);

    // Without -w the window is blackman, and without a file name nothing is saved.
    LineRun plain = Run("compute fft 8192");
    EXPECT_EQ(plain.result, CLI_RESULT_DONE);
    EXPECT_EQ(Fake().lastWindow, QVTR_FW_BLACKMAN);
    EXPECT_THAT(plain.output, Not(HasSubstr("saved")));
    EXPECT_THAT(plain.output, HasSubstr("using 'blackman' window\n"));
}

// Whatever counts the library reports, only what every array holds is read (ASan guards this).
TEST_F(CommandsTest, FftReadsNoMoreThanTheLibraryHandsOut) {
    FillFftResults();
    // The frequency curve now holds 4000 bins and the harmonic list one entry while the other
    // arrays keep four, so the command has to stay within the shortest array.
    Fake().frequency.resize(4000, 1);
    Fake().hdn.resize(1);
    // The metrics that are not reported print as 0.00, as the SFDR line below shows.
    Fake().fftMetricsCount = 2;  // only SINAD and SNR
    LineRun run = Run("compute fft 8192 r.csv");
    EXPECT_EQ(run.result, CLI_RESULT_DONE);
    EXPECT_THAT(run.output, HasSubstr("Signal to Noise Ratio: 70.00 (dB)\n"));
    EXPECT_THAT(run.output, HasSubstr("Spurious Free Dynamic Range: 0.00 (dB)\n"));
    const std::string file = ReadFileBytes("r.csv");
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 5);  // header and the four bins all curves have
}

// The console has no command for the leakages: each FFT takes leakages that the rate in force can
// take, as the desktop program chooses them; with no known rate the library keeps its own.
TEST_F(CommandsTest, FftLeakagesFitTheRateInForce) {
    // Each case gives the mode, the rate the fake reports and the leakage expected for both DC and
    // spectral. In gen-spi and mcu-sim the leakage in kHz is the rate divided by 100000, so 1000
    // sps gives 0.01 and 40000 gives 0.4. In fw-spi it is 2.0 at both rates, and a rate of 0 sets
    // nothing.
    const struct {
        int32_t opMode;
        int32_t samplesPerSecond;
        double leakageKHz;  // 0: none set
    } cases[] = {
        {QVTR_DOP_GEN_SPI, 1000, 0.01},      {QVTR_DOP_GEN_SPI, 40000, 0.4},    {QVTR_DOP_GEN_SPI, 0, 0},
        {QVTR_DOP_FW_ACQ_SPI, 1000000, 2.0}, {QVTR_DOP_FW_ACQ_SPI, 50000, 2.0}, {QVTR_DOP_MCU_SIM, 4000, 0.04},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.samplesPerSecond) + " sps in mode " + std::to_string(c.opMode));
        // Each case starts from a fresh fake, so the leakages and the call log belong to this case
        // alone.
        test::ResetFake();
        Fake().opMode = c.opMode;
        Fake().sampleRate = c.samplesPerSecond;
        LineRun run = Run("compute fft 8192");
        EXPECT_EQ(run.result, CLI_RESULT_DONE) << run.output;
        const double expected = c.leakageKHz > 0 ? c.leakageKHz : 2.0;  // the library's own
        EXPECT_NEAR(Fake().dcLeakageKHz, expected, 1e-9);
        EXPECT_NEAR(Fake().spectralLeakageKHz, expected, 1e-9);
        if (c.leakageKHz > 0) {
            // The spectral leakage has to be set before the FFT that uses it.
            EXPECT_LT(test::FirstCall("FFT_SetSpectralLeakage"), test::FirstCall("FFT_SingleShotAcqCalculate"));
        } else {
            EXPECT_EQ(CallCount("FFT_SetDcLeakage"), 0u);
        }
    }
}

// An FFT that the library can not compute says what it missed, at every log level.
TEST_F(CommandsTest, FailedFftSaysWhy) {
    const struct {
        int32_t samplesPerSecond;
        const char* cause;
    } cases[] = {
        {0, "  The FFT needs the sample rate in force, which the board has not reported.\n"},
        {1000,
         "  The FFT found no tone or no noise to measure in 8192 samples at 1.000 ksps (leakage 0.010 kHz): a constant "
         "input has neither.\n"},
    };
    // Level 0, the lowest, still shows the cause lines.
    interpreter_.ApplyLogLevel(0);
    // The second cause shows 1000 sps as 1.000 ksps and its leakage as 0.010 kHz, the same rule as
    // in the leakage test above.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.samplesPerSecond);
        test::ResetFake();
        Fake().opMode = QVTR_DOP_GEN_SPI;
        // A rate of 0 gives the cause that names the unreported rate instead of the numbers.
        Fake().sampleRate = c.samplesPerSecond;
        Fake().fftStatus = -252;
        LineRun run = Run("compute fft 8192");
        EXPECT_EQ(run.result, CLI_RESULT_FAILED);
        EXPECT_THAT(run.output,
                    HasSubstr("  Singleshot acquisition for FFT calculation failed...\n"
                              "Error: QVTR_DAL_FFT_SingleShotAcqCalculate failed with error: -252: Fake failure\n" +
                              std::string(c.cause)));
    }
}

TEST_F(CommandsTest, HistogramTakesOnlyTheNineSizes) {
    // Each accepted size has to reach the library as the count ParseSampleCount makes of the same
    // text.
    for (const char* size : {"1Ms", "1000000", "1M", "128ks", "32Ms"}) {
        LineRun run = Run(std::string("compute hist ") + size);
        EXPECT_EQ(run.result, CLI_RESULT_DONE) << size;
        EXPECT_EQ(Fake().lastAnalysisCount, ParseSampleCount(size).value()) << size;
    }
    // 100ks is not in the list, and the refusal prints the nine sizes that are.
    LineRun refused = Run("compute hist 100ks");
    EXPECT_EQ(refused.result, CLI_RESULT_FAILED);
    EXPECT_EQ(refused.output,
              "  Requested number of 100ks samples for Histogram calculation is not allowed. It must be one of the "
              "following values:\n"
              "     128ks\n     256ks\n     512ks\n     1Ms\n     2Ms\n     4Ms\n     8Ms\n     16Ms\n     32Ms\n");

    // Three codes and their counts become one CSV row each under a fixed header.
    Fake().histogramCodes = {-1, 0, 1};
    Fake().histogramCounts = {10, 20, 30};
    LineRun saved = Run("compute hist 128ks h.csv");
    EXPECT_THAT(saved.output, HasSubstr("  Histogram saved in file: h.csv\n"
                                        "  Histogram calculation successfully performed over 128ks samples\n"));
    EXPECT_EQ(ReadFileBytes("h.csv"), "Code,Histogram\r\n-1,10\r\n0,20\r\n1,30\r\n");
}

TEST_F(CommandsTest, InlDnlCodesFollowTheEncodingOfTheConsolesPart) {
    // INL 100000 prints as 1.00 LSB and DNL 50000 as 0.50, the same scaling by 100000 as the FFT
    // results.
    Fake().inl = {100000, 0, -100000};
    Fake().dnl = {0, 50000, 0};
    Fake().idnlMetrics = IdnlMetrics{45000, 25000, 990000, 2, 50000, 3650, -1825, 1824};
    LineRun run = Run("compute inldnl 1Ms signed.csv");
    EXPECT_EQ(run.result, CLI_RESULT_DONE) << run.output;
    // The first row's position in the file equals the header's length, so the header is the first
    // thing written and the row follows it directly. On the default signed part the first code is
    // -32768, and only this row carries the metrics.
    EXPECT_EQ(
        ReadFileBytes("signed.csv")
            .substr(0, 200)
            .find("\r\n-32768,1.00,0.00,2.50,3650,1824,-1825,0.45,0.25\r\n"
                  "-32767,0.00,0.50\r\n"),
        std::string("Code,INL(LSB),DNL(LSB),Offset(LSB),Data_Range(LSB),Maximum_Code,Minmum_Code,Maximum_INL(LSB),"
                    "Maximum_DNL(LSB)")
            .size());
    EXPECT_THAT(run.output, HasSubstr("  INL/DNL Metrics:\n"
                                      "    Maximum INL: 0.45\n"
                                      "    Maximum DNL: 0.25\n"
                                      "    Offset: 2.50 (LSB)\n"
                                      "    Data Range: 3650 (Codes)\n"
                                      "    Minimum code: -1825\n"
                                      "    Maximum code: 1824\n"
                                      "  INL/DNL calculation successfully performed over 1Ms samples\n"));

    // On an unsigned part the first code is 0 instead.
    ASSERT_EQ(interpreter_.Catalogue().SelectPartNo("TQS7430-10"), QVTR_API_OK);  // unsigned
    Run("compute inldnl 1Ms unsigned.csv");
    EXPECT_THAT(ReadFileBytes("unsigned.csv"), HasSubstr(")\r\n0,1.00,0.00,"));

    // A nonzero error from the algorithm fails the command, with the number in its message.
    Fake().idnlError = 1;
    LineRun failed = Run("compute inldnl 1Ms");
    EXPECT_EQ(failed.result, CLI_RESULT_FAILED);
    EXPECT_THAT(failed.output, HasSubstr("  INL/DNL Algorithm failed with error 1...\n"));
}

TEST_F(CommandsTest, AnalysisResultFilesAreCheckedBeforeAcquiring) {
    // A folder takes the result's name, and one case names a file whose folder does not exist;
    // each refusal has to come before "Acquiring" and before the analysis call.
    fs::create_directory("dir.csv");
    const struct {
        const char* line;
        const char* analysis;
    } cases[] = {
        {"compute fft 8192 dir.csv", "FFT_SingleShotAcqCalculate"},
        {"compute hist 1Ms missing/h.csv", "IDNL_SingleShotAcqCalculateHistogram"},
        {"compute inldnl 1Ms dir.csv", "IDNL_SingleShotAcqCalculateHistogramInlDnl"},
    };
    for (const auto& c : cases) {
        LineRun run = Run(c.line);
        EXPECT_EQ(run.result, CLI_RESULT_FAILED) << c.line;
        EXPECT_THAT(run.output, HasSubstr("Error: ")) << c.line;
        EXPECT_THAT(run.output, Not(HasSubstr("Acquiring"))) << c.line;
        EXPECT_EQ(CallCount(c.analysis), 0u) << c.line;
    }

    // An old result file stays when the analysis fails.
    test::WriteFileBytes("r.csv", "old");
    // The file exists, so the warning is printed, but the failed FFT must leave its content as it
    // was.
    Fake().failing["FFT_SingleShotAcqCalculate"] = -252;
    LineRun failed = Run("compute fft 8192 r.csv");
    EXPECT_THAT(failed.output, HasSubstr("  Warning: A file with the specified name 'r.csv' already exists.\n"));
    EXPECT_EQ(ReadFileBytes("r.csv"), "old");
}

// A folder whose rights allow a new file but where the system makes none (the superuser may write
// to /proc by its rights; no file can be made there): every command that writes a file says so
// before the board is asked for anything.
TEST_F(CommandsTest, FileThatTheSystemWillNotMakeIsRefusedBeforeAcquiring) {
    // Each kind of writing command targets the same place that refuses new files; the line fails
    // with the create error and the board is never asked.
    const struct {
        const char* line;
        const char* acquisition;
    } cases[] = {
        {"do saq /proc/vrl_none.csv -s 2", "GetSingleShotAcquisition"},
        {"compute fft 8192 /proc/vrl_none.csv", "FFT_SingleShotAcqCalculate"},
        {"compute hist 1Ms /proc/vrl_none.csv", "IDNL_SingleShotAcqCalculateHistogram"},
        {"compute inldnl 1Ms /proc/vrl_none.csv", "IDNL_SingleShotAcqCalculateHistogramInlDnl"},
    };
    for (const auto& c : cases) {
        LineRun run = Run(c.line);
        EXPECT_EQ(run.result, CLI_RESULT_FAILED) << c.line;
        EXPECT_EQ(run.output, "Error: Unable to create file '/proc/vrl_none.csv'\n") << c.line;
        EXPECT_EQ(CallCount(c.acquisition), 0u) << c.line;
    }
}

// A disk that fills up while a file is written: the command fails with its error line, no part
// of the file is left under its name or a temporary one, and an existing file keeps its bytes.
TEST_F(CommandsTest, FileThatTheDiskCanNotTakeWholeIsNotSaved) {
    FillFftResults();
    auto& s = Fake();
    constexpr size_t kEntries = 20000;  // every result file below is far larger than the disk
    // The INL/DNL and histogram curves get the same 20000 entries, so every kind of command has a
    // long file to write.
    for (auto* curve :
         {&s.frequency, &s.inputPsd, &s.signalPsd, &s.noisePsd, &s.inl, &s.dnl, &s.histogramCodes, &s.histogramCounts})
        curve->assign(kEntries, -12345678);
    const struct {
        const char* line;
        const char* file;
    } cases[] = {
        {"do saq f.csv -s 500ks", "f.csv"},    {"do saq f.bin -bin -s 500ks", "f.bin"},
        {"compute fft 8192 f.csv", "f.csv"},   {"compute hist 1Ms f.csv", "f.csv"},
        {"compute inldnl 1Ms f.csv", "f.csv"},
    };
    const std::string old = "earlier results\r\n";
    for (const auto& c : cases) {
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(std::string(c.line) + (existing ? ", over a file" : ""));
            // Empties the test folder each round, so what is listed afterwards was left by this
            // run alone.
            for (const fs::directory_entry& entry : fs::directory_iterator(dir_.Path())) fs::remove_all(entry.path());
            if (existing) test::WriteFileBytes(c.file, old);
            LineRun run;
            {
                // The size limit lasts only for this block, so the reads and the listing below are
                // not held to it; the ASSERT stops the test where the limit can not be set.
                vrl::platform::FileSizeLimit disk(64 * 1024);
                ASSERT_TRUE(disk.Active());
                run = Run(c.line);
            }
            EXPECT_EQ(run.result, CLI_RESULT_FAILED);
            EXPECT_THAT(run.output, HasSubstr(std::string("Error: Unable to write file '") + c.file + "'\n"));
            EXPECT_THAT(run.output, Not(HasSubstr("saved")));
            std::vector<std::string> left;
            for (const fs::directory_entry& entry : fs::directory_iterator(dir_.Path()))
                left.push_back(entry.path().filename().string());
            // Nothing else may remain, neither a partial file nor a temporary one; only the old
            // file stays, where there was one.
            EXPECT_EQ(left, existing ? std::vector<std::string>{c.file} : std::vector<std::string>{});
            if (existing) {
                EXPECT_EQ(ReadFileBytes(c.file), old);
            }
        }
    }
}

TEST_F(CommandsTest, AnalysesNeedAConnectionAndAValidConfiguration) {
    // A configuration the fake rejects stops the analysis with its reason, and the line still
    // counts as DONE.
    Fake().verdict = QVTR_CONFIG_RATE_UNSUPPORTED;
    LineRun run = Run("compute fft 8192");
    EXPECT_EQ(run.result, CLI_RESULT_DONE);
    EXPECT_EQ(run.output,
              "  Incorrect Device configuration: Sample rate is not supported by current operation mode.\n");
    Fake().verdict = QVTR_CONFIG_VALID;
    Fake().deviceConnected = false;
    EXPECT_EQ(Run("compute inldnl 1Ms").output, "  Incorrect command flow: Not connected to Device.\n");
    EXPECT_EQ(CallCount("IDNL_SingleShotAcqCalculateHistogramInlDnl"), 0u);
}

// ---- board settings and parts --------------------------------------------------------------

TEST_F(CommandsTest, SarRatesMustBeInTheBoardsList) {
    // 500 is one of the rates the fake lists (50, 100, 500 and 1000), so it goes to the library as
    // is.
    LineRun set = Run("setdev sr 500");
    EXPECT_EQ(set.output, "  Sample rate successfully set to: 500 ksps\n");
    EXPECT_EQ(Fake().lastKspsSet, 500u);

    // 150 is not in the list, and the refusal never calls SetKspsSampleRate, so the count stays at
    // the one earlier call.
    LineRun listed = Run("setdev sr 150");
    EXPECT_EQ(listed.output,
              "  Unsupported sample rate: 150 ksps\n"
              "  Sample rates supported by this device:\n"
              "    50 ksps\n    100 ksps\n    500 ksps\n    1000 ksps\n");
    EXPECT_EQ(CallCount("SetKspsSampleRate"), 1u);
}

// A SAR rate is an integer argument like every other: a leading 0 reads as octal.
TEST_F(CommandsTest, SarRatesReadLikeEveryIntegerArgument) {
    // Integers take their base from the prefix, so "0500" is octal 320 and "010" is 8. Digits stop
    // at the point, so "500.9" gives 500.
    Fake().supportedKsps = {8, 320, 500, 1000};
    const struct {
        const char* value;
        uint32_t ksps;
    } cases[] = {{"0500", 320}, {"010", 8}, {"500.9", 500}, {"500", 500}, {"1000.", 1000}, {"8.", 8}};
    for (const auto& c : cases) {
        LineRun run = Run(std::string("setdev sr ") + c.value);
        EXPECT_EQ(run.output, "  Sample rate successfully set to: " + std::to_string(c.ksps) + " ksps\n") << c.value;
        EXPECT_EQ(Fake().lastKspsSet, c.ksps) << c.value;
    }
    // "08" reads as 0 because 8 is not an octal digit, and 0 is not in the list.
    EXPECT_EQ(Run("setdev sr 08").output.rfind("  Unsupported sample rate: 0 ksps\n", 0), 0u);
}

TEST_F(CommandsTest, DacRateIsNotSetAndSaysSo) {
    // For a DAC neither rate call is made; the command says so and ends as DONE.
    Fake().typeId = QVTR_MDT_DAC;
    LineRun run = Run("setdev sr 100");
    EXPECT_EQ(run.result, CLI_RESULT_DONE);
    EXPECT_EQ(run.output, "  The sample rate of a DAC part is not set with this command\n");
    EXPECT_EQ(CallCount("SetKspsSampleRate") + CallCount("DSAdcSetSampleRate"), 0u);
}

TEST_F(CommandsTest, DeltaSigmaRatesAreDecimalKsps) {
    // On a delta-sigma part the ksps value may carry decimals and is sent in samples per second:
    // 2.5 becomes 2500, and 1.001 becomes exactly 1001.
    Fake().typeId = QVTR_MDT_DS_ADC;
    EXPECT_EQ(Run("setdev sr 2.5").output, "  Sample rate successfully set to: 2.500 ksps\n");
    EXPECT_EQ(Fake().lastDsRequest, 2500u);
    Run("setdev sr 1.001");
    EXPECT_EQ(Fake().lastDsRequest, 1001u);  // exact, not 1000.999...
    EXPECT_EQ(Run("setdev sr 5.").output, "  Sample rate successfully set to: 5.000 ksps\n");
    EXPECT_EQ(Fake().lastDsRequest, 5000u);

    // A library refusal with -301 is reported as an unsupported rate.
    Fake().dsSetStatus = -301;
    EXPECT_EQ(Run("setdev sr 500").output, "  The requested sample rate is not supported by this device\n");

    // Two points, a lone point, and a value too large for the request are usage errors, each
    // naming the bad text.
    for (const char* bad : {"1.2.3", ".", "99999999999"}) {
        LineRun run = Run(std::string("setdev sr ") + bad);
        EXPECT_EQ(run.result, CLI_RESULT_USAGE_ERROR) << bad;
        EXPECT_EQ(run.output.rfind(std::string("Error: The parameter '") + bad +
                                       "' is not a valid sample rate value specified in ksps\n",
                                   0),
                  0u)
            << run.output;
    }
}

TEST_F(CommandsTest, OperationModeAndWaveform) {
    // gen-spi takes no waveform option, and the line is refused before the mode is set.
    LineRun refused = Run("setdev opmode gen-spi -w s1sine");
    EXPECT_EQ(refused.result, CLI_RESULT_FAILED);
    EXPECT_EQ(refused.output, "  Unsupported option '-w' for operation mode: gen-spi\n");
    EXPECT_EQ(CallCount("SetDeviceOpMode"), 0u);

    // mcu-sim takes -w, and one line sets both the mode and the waveform.
    LineRun set = Run("setdev opmode mcu-sim -w s2sine");
    EXPECT_EQ(set.output,
              "  Operation mode successfully set to: MCU simulated data\n"
              "  MCU simulated waveform successfully set to: Signed Sine Sum\n");
    EXPECT_EQ(Fake().lastOpModeSet, QVTR_DOP_MCU_SIM);
    EXPECT_EQ(Fake().lastWaveformSet, QVTR_MCU_SIM_S2SINE);

    // An unknown mode makes the command list the supported modes with their descriptions.
    EXPECT_EQ(Run("setdev opmode spi").output,
              "  Unsupported operation mode: spi\n"
              "  Operation modes supported by this device:\n"
              "    mcu-sim: MCU simulated data\n"
              "    fw-spi: Firmware data acquisition via SPI\n"
              "    gen-spi: Generic SPI Bridge\n");
    EXPECT_THAT(Run("setdev opmode mcu-sim -w square").output,
                HasSubstr("  Unsupported waveform: square\n  Waveforms supported:\n    s1sine: Signed Sine Simple\n"));
}

TEST_F(CommandsTest, SlotsAndDeviceIdsAreTakenWhole) {
    // 257 is refused as it stands rather than narrowed to a smaller slot number; slot 0 passes
    // this check, but the library refuses it.
    EXPECT_EQ(Run("setdev slot 257").output,
              "  Unsupported mikroBUS slot: 257\n  Number of mikroBUS slots supported by this device: 2\n");
    EXPECT_EQ(Run("setdev slot 2").output, "  Active mikroBUS slot successfully set to: 2\n");
    EXPECT_EQ(Fake().lastSlotSet, 2);
    EXPECT_EQ(Run("setdev slot 0").output, "  The requested mikroBUS slot is not supported by this device\n");

    // Device 300 is not among the attached boards, so no connect call is made.
    LineRun absent = Run("connect device 300");
    EXPECT_EQ(absent.output, "  Checking devices attached to host...\n  Requested Device ID 300 is not attached\n");
    EXPECT_EQ(CallCount("DeviceConnect"), 0u);
    EXPECT_EQ(Run("connect device 2").output,
              "  Checking devices attached to host...\n"
              "  Connecting to Device ID: 2, please wait...\n"
              "  Successfully connected to Device ID: 2\n");
}

TEST_F(CommandsTest, ConnectingToAnotherHostLeavesTheFirstOne) {
    // The fake is already connected to another host, so the connection to it is closed first; the
    // name localhost is shown together with its resolved address.
    Fake().host = "10.0.0.5";
    LineRun run = Run("connect host localhost");
    EXPECT_EQ(run.result, CLI_RESULT_DONE);
    EXPECT_EQ(run.output,
              "  Disconnecting from host: 10.0.0.5...\n"
              "  Connecting to host: localhost, please wait...\n"
              "  Successfully connected to Host: 127.0.0.1 (localhost)\n");
    // A failed connect with no host connected beforehand prints no disconnect line.
    Fake().hostConnectStatus = -116;
    Fake().hostConnected = false;
    EXPECT_EQ(Run("connect host 10.1.1.1").output,
              "  Connecting to host: 10.1.1.1, please wait...\n"
              "  Connection to Host 10.1.1.1 failed with error: -116: Fake failure\n");
}

// While the library replaces a broken HTTP connection the link reads as not open; the session
// must still be closed, so the disconnect is asked for whatever the status said.
TEST_F(CommandsTest, DisconnectHttpClosesTheSessionAlsoWhenTheLinkReadsNotOpen) {
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open);
        test::ResetFake();
        // The disconnect is called once in both states; the output begins with success when the
        // link is open and with a warning when it is not.
        Fake().httpConnected = open;
        LineRun run = Run("disconnect http");
        EXPECT_EQ(run.result, CLI_RESULT_DONE);
        EXPECT_EQ(CallCount("HttpDisconnect"), 1u);
        EXPECT_EQ(run.output.rfind(
                      open ? "  Successfully disconnected from HTTP port" : "  Warning: Not connected to HTTP.\n", 0),
                  0u)
            << run.output;
    }
}

TEST_F(CommandsTest, DeviceTableOfTheAttachedBoards) {
    // The second board's serial number is not reported, so its S/N cell stays empty and the error
    // line follows the finished table.
    LineRun run = Run("list devices");
    EXPECT_EQ(
        run.output,
        "  Number of devices attached to Host: 2\n"
        "  | Devices attached to Host: --------------------------------------------------------------------------|\n"
        "  | ID  | Bridge                        | S/N                              | Fw version | Target Device |\n"
        "  | 1   | QVTR data capture board       | QVB00001                         | 2.4.1      |               |\n"
        "  | 2   | second board                  |                                  | 2.4.1      |               |\n"
        "  |-----------------------------------------------------------------------------------------------------|\n"
        "Error: QVTR_DAL_GetDeviceSN failed with error: -130: Fake failure\n"
        "\n");
}

TEST_F(CommandsTest, PartSelectionGoesToTheLibraryThenToTheConsolesCatalogue) {
    // Part numbers are matched with their case, so the lowercase name is refused and the active
    // part stays TQS7430D-10.
    LineRun refused = Run("setadc tqs7430d-10");
    EXPECT_EQ(refused.result, CLI_RESULT_FAILED);
    EXPECT_EQ(refused.output,
              "  The requested ADC part number is not supported\n"
              "  The following ADC part numbers are supported:\n"
              "    TQS7430D-10\n    TQS7410D-10\n    TQD821R\n");
    EXPECT_STREQ(interpreter_.Catalogue().GetActivePartNo(), "TQS7430D-10");

    // An accepted part also becomes the active one in the console's catalogue.
    LineRun set = Run("setadc TQD821R");
    EXPECT_EQ(set.output, "  Active ADC part number successfully set to: TQD821R\n");
    EXPECT_STREQ(interpreter_.Catalogue().GetActivePartNo(), "TQD821R");
}

// ---- failures say why ------------------------------------------------------------------------

// Every unexpected library failure ends with the line "Error: <export> failed with error: <code>:
// <text>"; where the command prints a failure line of its own, that line comes first.
TEST_F(CommandsTest, EveryLibraryFailureSaysWhyAtTheDefaultLevel) {
    // Each case makes one library export fail and sets the board type and HTTP state it needs, by
    // default a SAR ADC with HTTP closed; "before", when set, is the command's own line that must
    // sit right above the error line.
    const struct {
        const char* line;
        const char* failing;  // export, without the prefix
        int32_t code;
        const char* before;  // the command's own line just before the error line, if any
        int32_t typeId = QVTR_MDT_SAR_ADC;
        bool httpConnected = false;
    } cases[] = {
        {"version", "GetModuleVersion", -300, nullptr},
        {"desc", "GetModuleDescription", -300, nullptr},
        {"setdev opmode gen-spi", "SetDeviceOpMode", -343, nullptr},
        {"setdev opmode fw-spi", "SetDeviceOpMode", -340, nullptr},
        {"setdev slot 1", "SetActiveMikrobusSlot", -110, nullptr},
        {"setdev sr 1000", "DSAdcSetSampleRate", -136, nullptr, QVTR_MDT_DS_ADC},
        {"setdev sr 500", "SetKspsSampleRate", -300, nullptr},
        {"setdev sr 100", "ValidateDeviceConfiguration", -300, nullptr, QVTR_MDT_DAC},
        {"setadc TQD821R", "DeviceSelectPartNo", -300, nullptr},
        {"disconnect http", "HttpDisconnect", -300, nullptr, QVTR_MDT_SAR_ADC, true},
        {"connect http", "HttpConnect", -127, "  Connection to HTTP port failed"},
        {"connect device 1", "DeviceConnect", -126, "  Connection to Device ID 1 failed"},
        {"printdev", "GetDeviceOpMode", -300, "    Unable to retrieve the operation mode"},
        {"compute fft 8192", "FFT_SingleShotAcqCalculate", -252,
         "  Singleshot acquisition for FFT calculation failed..."},
        {"compute fft 8192", "FFT_SetActiveWindow", -301, "  SetActiveWindow for FFT calculation failed..."},
        {"compute fft 8192", "ValidateDeviceConfiguration", -300, nullptr},
        {"compute hist 1Ms", "IDNL_GetHistogram", -300, "  Histogram calculation failed..."},
        {"run test benchmark", "EnableBenchmark(1)", -300, nullptr},
        {"run test benchmark", "ValidateDeviceConfiguration", -300, nullptr},
        {"setcli loglevel dbg", "SetLogLevel", -300, nullptr},
        {"connect host 10.0.0.1", "HostGetConnectionStatus", -300, nullptr},
        {"connect device 1", "HostGetConnectionStatus", -300, nullptr},
        {"disconnect host", "HostGetConnectionStatus", -300, nullptr},
        {"list devices", "HostGetConnectionStatus", -300, nullptr},
        {"status conn", "HostGetConnectionStatus", -300, nullptr},
        {"do saq f.csv", "HostGetConnectionStatus", -300, nullptr},
        {"do saq f.csv", "DeviceGetConnectionStatus", -300, nullptr},
        {"compute fft 8192", "HostGetConnectionStatus", -300, nullptr},
        {"setdev slot 1", "HostGetConnectionStatus", -300, nullptr},
        {"run test benchmark", "HostGetConnectionStatus", -300, nullptr},
    };
    interpreter_.ApplyLogLevel(2);  // as the accepted library leaves it
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " / " + c.failing);
        test::ResetFake();
        // Only the named export fails; everything else in the fresh fake succeeds.
        Fake().failing[c.failing] = c.code;
        Fake().typeId = c.typeId;
        Fake().httpConnected = c.httpConnected;
        LineRun run = Run(c.line);
        std::string exportName = c.failing;
        exportName = exportName.substr(0, exportName.find('('));  // "EnableBenchmark(1)" is a call of EnableBenchmark
        const std::string error =
            "Error: QVTR_DAL_" + exportName + " failed with error: " + std::to_string(c.code) + ": Fake failure\n";
        const size_t at = run.output.find(error);
        ASSERT_NE(at, std::string::npos) << run.output;
        // The error line has to appear exactly once.
        EXPECT_EQ(run.output.find(error, at + 1), std::string::npos) << "once only:\n" << run.output;
        if (c.before != nullptr) {
            const std::string before = std::string(c.before) + "\n";
            // Checked first, so that at - before.size() below can not wrap around.
            ASSERT_GE(at, before.size()) << run.output;
            EXPECT_EQ(run.output.substr(at - before.size(), before.size()), before) << run.output;
        }
    }
}

// Where the command's own line already gives the code and its text, nothing is said twice.
TEST_F(CommandsTest, FailureLinesWithTheirCauseAreNotRepeated) {
    const struct {
        const char* line;
        const char* failing;
        const char* own;
    } cases[] = {
        {"do saq f.csv -s 10", "GetSingleShotAcquisition",
         "  Singleshot acquisition failed with error: -126: Fake failure\n"},
        {"connect host 10.0.0.1", "HostConnect",
         "  Connection to Host 10.0.0.1 failed with error: -126: Fake failure\n"},
        {"list devices", "FindAttachedDevices",
         "  QVTR_DAL_FindAttachedDevices failed with error: -126: Fake failure\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        test::ResetFake();
        // The host counts as connected except in the HostConnect case, where the connect has to
        // reach the failing call.
        Fake().hostConnected = std::string(c.failing) != "HostConnect";
        Fake().failing[c.failing] = -126;
        LineRun run = Run(c.line);
        EXPECT_THAT(run.output, HasSubstr(c.own));
        // The command's own line already carries the code and its text, so no separate "Error: "
        // line may follow.
        EXPECT_THAT(run.output, Not(HasSubstr("Error: ")));
    }
}

// ---- settings, ping and tests -----------------------------------------------------------------

TEST_F(CommandsTest, LogLevelByNameOrNumber) {
    interpreter_.ApplyLogLevel(2);
    // The number 4 is stored and echoed under its name, dbg.
    EXPECT_EQ(Run("setcli loglevel 4").output, "  Application settings 'loglevel' set to: 'dbg'\n");
    EXPECT_EQ(Fake().logLevel, 4);
    // The name err sets level 1.
    Run("setcli loglevel err");
    EXPECT_EQ(Fake().logLevel, 1);
    EXPECT_EQ(*interpreter_.GetAppSettings().Find("loglevel"), "err");
    // 5 is beyond the five named levels, and the setting stays at err.
    EXPECT_EQ(Run("setcli loglevel 5").output,
              "  Invalid log level\n  The following log levels are supported:\n"
              "    none\n    err\n    warn\n    info\n    dbg\n");
    EXPECT_EQ(*interpreter_.GetAppSettings().Find("loglevel"), "err");
    EXPECT_EQ(Run("setcli colour red").output, "  Application settings 'colour' not found\n");
}

TEST_F(CommandsTest, WorkFolderSettingMovesOnlyToExistingFolders) {
    CommandLineInterface console;
    // A separate interpreter whose settings carry the test folder as the work folder and an empty
    // first entry.
    CommandInterpreter_dal interpreter(console, {"", dir_.Path().string()});
    interpreter.SetDalInterface(&api_);
    interpreter.ApplyLogLevel(2);
    const fs::path work = fs::current_path();
    auto run = [&](const std::string& line) {
        CaptureStdout();
        interpreter.ExecuteLine(line);
        return GetCapturedStdout();
    };
    // The work folder prints as the process's current folder; "printcli all" gives the same lines,
    // and "list settings" indents them by two more spaces.
    EXPECT_EQ(run("printcli"), "  Application settings:\n    loglevel: warn\n    wkdir: " + work.string() + "\n");
    EXPECT_EQ(run("printcli all"), run("printcli"));
    EXPECT_EQ(run("list settings"),
              "    Application settings:\n      loglevel: warn\n      wkdir: " + work.string() + "\n");
    EXPECT_EQ(run("printcli colour"),
              "  Application settings variable 'colour' not found\n"
              "    The following options are available: loglevel, wkdir, all.\n");
    // A folder that does not exist is refused, and the current folder stays where it was.
    EXPECT_EQ(run("setcli wkdir /no/such/folder"), "  Invalid path\n");
    EXPECT_EQ(fs::current_path(), work);

    fs::create_directory(dir_.Path() / "elsewhere");
    // The canonical form is used so that it can be compared with current_path after the move.
    const std::string target = fs::canonical(dir_.Path() / "elsewhere").string();
    EXPECT_EQ(run("setcli wkdir " + target), "  Application settings 'wkdir' set to: '" + target + "'\n");
    EXPECT_EQ(fs::current_path(), fs::path(target));
}

TEST_F(CommandsTest, ShowNamesMissingGuidesAndTheKnownDocuments) {
    // The first entry points to a folder with no documents, so each guide is reported as not
    // found.
    CommandInterpreter_dal interpreter(console_, {(dir_.Path() / "home").string(), ""});
    interpreter.SetDalInterface(&api_);
    auto run = [&](const std::string& line) {
        CaptureStdout();
        interpreter.ExecuteLine(line);
        return GetCapturedStdout();
    };
    EXPECT_EQ(run("show ug"),
              "  User document Varnello-CLI-User-Guide.pdf not found. Try to reinstall the Varnello tools.\n");
    EXPECT_EQ(
        run("show qrg"),
        "  User document Varnello-CLI-Quick-Reference-Guide.pdf not found. Try to reinstall the Varnello tools.\n");
    // An unknown ID makes the command list the four known ones.
    EXPECT_EQ(
        run("show manual"),
        "  The requested document ID 'manual' was not identified. The following documentation IDs are available:\n"
        "     ug: User Guide\n"
        "     qrg: Quick Reference Guide\n"
        "     docs: User documentation local path\n"
        "     dcb: Data Capture Board online documentation\n");
}

TEST_F(CommandsTest, PingRefusesAddressesThatAreNoHosts) {
    // An address that starts like an option never even reaches the check.
    EXPECT_EQ(Run("ping host -c1").result, CLI_RESULT_USAGE_ERROR);
    // Each address holds characters that a host name can not have; all of them are usage errors
    // that name the value.
    for (const char* address : {"a&b", "host|reboot", "\"x\"", "x;id", "$(id)"}) {
        LineRun run = Run(std::string("ping host ") + address);
        EXPECT_EQ(run.result, CLI_RESULT_USAGE_ERROR) << address;
        EXPECT_EQ(
            run.output.rfind(
                std::string("Error: The parameter '") + address + "' is not a valid host IP address\nUsage:\n", 0),
            0u)
            << run.output;
    }
}

// ping's own lines go straight to the console; they begin on a line of their own.
TEST_F(CommandsTest, PingOutputBeginsOnALineOfItsOwn) {
    // The ping may succeed or fail on the test machine: the pattern accepts either result line,
    // and only the leading newline is fixed.
    LineRun run = Run("ping host 127.0.0.1");
    EXPECT_EQ(run.result, CLI_RESULT_DONE);
    ASSERT_FALSE(run.output.empty());
    EXPECT_EQ(run.output.front(), '\n');
    EXPECT_THAT(run.output, testing::MatchesRegex("(.|\n)*  Ping to host: 127\\.0\\.0\\.1 (succeeded|failed)\\.\n"));
}

TEST_F(CommandsTest, TestsNeedAConnection) {
    // Without a host the benchmark is not started; an unknown test name makes the command list the
    // available tests.
    Fake().hostConnected = false;
    EXPECT_EQ(Run("run test benchmark").output, "  Incorrect command flow: Not connected to Host.\n");
    LineRun unknown = Run("run test speed");
    EXPECT_THAT(unknown.output, HasSubstr("  No such test 'speed'.\n  The following tests are available:\n"
                                          "    benchmark: Benchmark test to evaluate the connectivity speed "
                                          "performance\n"));
}

TEST_F(CommandsTest, BenchmarkReadsFiveSecondsOfSamplesAndShowsTheLibrarysResults) {
    Fake().ksps = 1;  // 5000 samples
    // Two ring reads of 6000 bytes each; ringIndex 2 below shows that both were taken.
    Fake().ringSteps = {{0, std::vector<uint8_t>(6000, 0x11)}, {0, std::vector<uint8_t>(6000, 0x11)}};
    LineRun run = Run("run test benchmark");
    EXPECT_EQ(run.output,
              "  Running 'benchmark' test on Device ID 1 ...\n"
              "\n"
              "\n"
              "  Test 'benchmark' Passed.\n"
              "\n");
    EXPECT_EQ(Fake().ringIndex, 2u);
    // The library's console output is on for its results alone.
    EXPECT_TRUE(Fake().loggingDuringResults);
    EXPECT_FALSE(Fake().consoleLogging);
    // The acquisition is stopped before the results are asked for.
    EXPECT_LT(test::FirstCall("StopContinuousAcquisition"), test::FirstCall("ShowBenchmarkResults"));
}

// Reads that bring nothing are waited out in short sleeps, up to the deadline.
TEST_F(CommandsTest, BenchmarkFailsWhenNoSamplesComeInTime) {
    // With no ring data, every read returns nothing until the deadline passes.
    interpreter_.SetBenchmarkDeadline(200);
    LineRun run = Run("run test benchmark");
    EXPECT_THAT(run.output, HasSubstr("  Test 'benchmark' Failed.\n"));
    // More than two reads within the deadline show that the wait goes on; afterwards the
    // acquisition is stopped once and no results are shown.
    EXPECT_GT(CallCount("GetRingAvailableSamples"), 2u);
    EXPECT_LT(CallCount("GetRingAvailableSamples"), 40u);  // never a spin
    EXPECT_EQ(CallCount("StopContinuousAcquisition"), 1u);
    EXPECT_EQ(CallCount("ShowBenchmarkResults"), 0u);
}

TEST_F(CommandsTest, BenchmarkFailsOnAFailedRead) {
    // The first ring read fails with -344, after which the acquisition is stopped, no results are
    // shown, and EnableBenchmark(0) turns benchmarking off once.
    Fake().ringSteps = {{-344, {}}};
    LineRun run = Run("run test benchmark");
    EXPECT_THAT(run.output, HasSubstr("  Test 'benchmark' Failed.\n"));
    EXPECT_EQ(CallCount("StopContinuousAcquisition"), 1u);
    EXPECT_EQ(CallCount("ShowBenchmarkResults"), 0u);
    EXPECT_EQ(CallCount("EnableBenchmark(0)"), 1u);
}

}  // namespace
}  // namespace qvtr
