/*
 * Checks the CSV files that the result writers produce for FFT, histogram and INL/DNL data by
 * running each writer into a real output file and comparing the saved bytes. Scaled values arrive
 * multiplied by 100000 and come out with two decimals. Each file starts with a header line, the
 * metrics share the first data line after the per-entry columns, and every line ends with CRLF.
 */
#include "cli/result_file_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/output_file.h"
#include "tests/cli/temp_folder.h"

namespace qvtr {
namespace {

using test::ReadFileBytes;
using test::TempFolder;

// Runs one writer against a fresh file in a temporary folder, saves it and returns its bytes; the
// file is read before the folder is removed on return.
template <typename Write>
std::string Written(Write write) {
    TempFolder dir;
    auto file = OutputFile::Create(dir / "result.csv");
    EXPECT_TRUE(write(*file));
    EXPECT_TRUE(file->Save());
    return ReadFileBytes(dir / "result.csv");
}

const std::string kFftHeader =
    "Freq(kHz),Input_PSD(dBFS),Signal_PSD(dBFS),Harmonics_Freq(kHz),Harmonics_Signal(dBFS),HD# (dBc),Offset(LSB),"
    "Noise_Floor(dBFS/bin),Fund_Freq(kHz),Fund_Power(dBFS),SNR(dB),SINAD(dB),SFDR(dBc),ENOB,THD(dBc)\r\n";

TEST(WriteFftResultFileTest, MetricsOnTheFirstLineHarmonicsOnTheirsThenTheSpectrum) {
    // Values x 100000 as the library hands them out.
    const std::vector<int32_t> frequency{0, 1000000, 2000000, 3000000};
    const std::vector<int32_t> input{-12000000, -13000000, -14000000, -15000000};
    const std::vector<int32_t> signal{-2000000, -3000000, -4000000, -5000000};
    const std::vector<int32_t> harmonicFrequency{20000000, 30000000};
    const std::vector<int32_t> harmonicTones{-9000000, -9500000};
    const std::vector<int32_t> harmonicDbc{-8000000, -8500000};
    FftResultData data;
    data.frequency = frequency;
    data.inputPsd = input;
    data.signalPsd = signal;
    data.harmonicFrequency = harmonicFrequency;
    data.harmonicTones = harmonicTones;
    data.harmonicDbc = harmonicDbc;
    // The metrics are not in column order: 6950000 lands under SINAD as 69.50, 7000000 under SNR
    // as 70.00, and -12000000 fills Noise_Floor as -120.00.
    data.metrics = FftMetrics{6950000, 7000000, 8100000, -7900000, -100000, 9985000, -3, -25000, -12000000, 1125000};
    std::string file = Written([&](OutputFile& f) { return WriteFftResultFile(data, f); });
    // Only the first line carries metrics, the first two carry one harmonic each, and the rest
    // hold just the three spectrum columns.
    EXPECT_EQ(
        file,
        kFftHeader +
            "0.00,-120.00,-20.00,200.00,-90.00,-80.00,-3.25,-120.00,99.85,-1.00,70.00,69.50,81.00,11.25,-79.00\r\n"
            "10.00,-130.00,-30.00,300.00,-95.00,-85.00\r\n"
            "20.00,-140.00,-40.00\r\n"
            "30.00,-150.00,-50.00\r\n");
}

// Each line reads only entries that every array of that line has, whatever counts they report.
TEST(WriteFftResultFileTest, ArraysOfUnequalLengthLimitTheirLines) {
    // frequency has five entries, input three and signal four, so the spectrum yields three lines;
    // 100000 prints as 1.00.
    const std::vector<int32_t> frequency{0, 100000, 200000, 300000, 400000};
    const std::vector<int32_t> input{100000, 200000, 300000};
    const std::vector<int32_t> signal{100000, 200000, 300000, 400000};
    const std::vector<int32_t> harmonicFrequency{100000, 200000, 300000};
    const std::vector<int32_t> harmonicTones{100000};
    FftResultData data;
    data.frequency = frequency;
    data.inputPsd = input;
    data.signalPsd = signal;
    data.harmonicFrequency = harmonicFrequency;
    data.harmonicTones = harmonicTones;  // harmonicDbc stays empty: no harmonic columns at all
    std::string file = Written([&](OutputFile& f) { return WriteFftResultFile(data, f); });
    // With no harmonic dBc values the three harmonic fields stay empty, yet their commas keep the
    // metric columns in place; metrics never set print as 0.00.
    EXPECT_EQ(file, kFftHeader +
                        "0.00,1.00,1.00,,,,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00\r\n"
                        "1.00,2.00,2.00\r\n"
                        "2.00,3.00,3.00\r\n");
}

TEST(WriteHistogramFileTest, OneLinePerEntry) {
    const std::vector<int32_t> codes{-2, -1, 0, 1};
    // Four codes but three counts give three lines, and both columns print as plain integers
    // without scaling.
    const std::vector<int32_t> counts{5, 17, 3};
    std::string file = Written([&](OutputFile& f) { return WriteHistogramFile(codes, counts, f); });
    EXPECT_EQ(file, "Code,Histogram\r\n-2,5\r\n-1,17\r\n0,3\r\n");
}

TEST(WriteInlDnlFileTest, CodesStartAtTheFirstCodeAndMetricsFillTheFirstLine) {
    const std::vector<int32_t> inl{10000, -20000, 30000};
    const std::vector<int32_t> dnl{-5000, 15000, 0, 99999};
    InlDnlResultData data;
    data.inl = inl;
    data.dnl = dnl;
    // Traced through the expected line: 2 and 50000 give the offset 2.50, 3650 the data range,
    // 1824 and -1825 the maximum and minimum codes, 45000 and 25000 the maxima 0.45 and 0.25.
    data.metrics = IdnlMetrics{45000, 25000, 990000, 2, 50000, 3650, -1825, 1824};
    // Codes count up from here, -2048, -2047, -2046; dnl's fourth entry has no inl partner and
    // gets no line.
    data.firstCode = -2048;
    std::string file = Written([&](OutputFile& f) { return WriteInlDnlFile(data, f); });
    EXPECT_EQ(file,
              "Code,INL(LSB),DNL(LSB),Offset(LSB),Data_Range(LSB),Maximum_Code,Minmum_Code,Maximum_INL(LSB),"
              "Maximum_DNL(LSB)\r\n"
              "-2048,0.10,-0.05,2.50,3650,1824,-1825,0.45,0.25\r\n"
              "-2047,-0.20,0.15\r\n"
              "-2046,0.30,0.00\r\n");
}

}  // namespace
}  // namespace qvtr
