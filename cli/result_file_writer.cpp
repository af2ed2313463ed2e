/*
 * Writes the three analysis result files as CSV through an OutputFile. Each function writes a
 * header, then one line per entry that all its arrays share, with the metrics on the first line
 * only. It stops at the first failed write. Every fixed-point value is divided by the data's
 * multiplier; codes, counts and the integer metrics are printed as they are.
 */
#include "cli/result_file_writer.h"

#include <algorithm>

#include "cli/output_file.h"

namespace qvtr {

// Only the fraction is scaled: integer part 2, fraction 50 and multiplier 100 give 2.5.
double OffsetValue(int32_t integerPart, int32_t fraction, double multiplier) {
    return integerPart + fraction / multiplier;
}

bool WriteFftResultFile(const FftResultData& data, OutputFile& file) {
    file.WriteText(
        "Freq(kHz),Input_PSD(dBFS),Signal_PSD(dBFS),Harmonics_Freq(kHz),Harmonics_Signal(dBFS),HD# (dBc),"
        "Offset(LSB),Noise_Floor(dBFS/bin),Fund_Freq(kHz),Fund_Power(dBFS),SNR(dB),SINAD(dB),SFDR(dBc),ENOB,"
        "THD(dBc)\r\n");
    // The library reports each array's count; a line only ever reads entries that all of its
    // arrays have.
    const size_t bins = std::min({data.frequency.size(), data.inputPsd.size(), data.signalPsd.size()});
    // Harmonic columns appear only on the first `harmonics` lines, so the harmonic arrays may be
    // shorter than the spectrum.
    const size_t harmonics =
        std::min({data.harmonicFrequency.size(), data.harmonicTones.size(), data.harmonicDbc.size()});
    const double m = data.multiplier;
    const FftMetrics& x = data.metrics;
    for (size_t i = 0; i < bins && !file.Failed(); ++i) {
        file.Print("%.2f,%.2f,%.2f", data.frequency[i] / m, data.inputPsd[i] / m, data.signalPsd[i] / m);
        if (i < harmonics) {
            file.Print(",%.2f,%.2f,%.2f", data.harmonicFrequency[i] / m, data.harmonicTones[i] / m,
                       data.harmonicDbc[i] / m);
        } else if (i == 0) {
            file.WriteText(",,,");  // keeps the metrics in their columns
        }
        if (i == 0) {
            file.Print(",%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f",
                       OffsetValue(x.offsetInteger, x.offsetFraction, m), x.noiseFloor / m, x.fundamental / m,
                       x.signal / m, x.snr / m, x.sinad / m, x.sfdr / m, x.enob / m, x.thd / m);
        }
        file.WriteText("\r\n");
    }
    // The result is read from the file after the last write, so a failure in the header alone also
    // gives false.
    return !file.Failed();
}

bool WriteHistogramFile(std::span<const int32_t> codes, std::span<const int32_t> counts, OutputFile& file) {
    file.WriteText("Code,Histogram\r\n");
    const size_t entries = std::min(codes.size(), counts.size());
    for (size_t i = 0; i < entries && !file.Failed(); ++i) file.Print("%d,%d\r\n", codes[i], counts[i]);
    return !file.Failed();
}

bool WriteInlDnlFile(const InlDnlResultData& data, OutputFile& file) {
    file.WriteText(
        "Code,INL(LSB),DNL(LSB),Offset(LSB),Data_Range(LSB),Maximum_Code,Minmum_Code,Maximum_INL(LSB),"
        "Maximum_DNL(LSB)\r\n");
    const size_t entries = std::min(data.inl.size(), data.dnl.size());
    const double m = data.multiplier;
    const IdnlMetrics& x = data.metrics;
    for (size_t j = 0; j < entries && !file.Failed(); ++j) {
        // The sum is taken in 64 bits before narrowing: firstCode -2048 and j 4095 give code 2047.
        const auto code = static_cast<int32_t>(data.firstCode + static_cast<int64_t>(j));
        if (j == 0) {
            // dataRange, maxCode and minCode are whole numbers printed with %d and are not
            // divided.
            file.Print("%d,%.2f,%.2f,%.2f,%d,%d,%d,%.2f,%.2f\r\n", code, data.inl[j] / m, data.dnl[j] / m,
                       OffsetValue(x.offsetIdealInteger, x.offsetIdealFraction, m), x.dataRange, x.maxCode, x.minCode,
                       x.maxInl / m, x.maxDnl / m);
        } else {
            file.Print("%d,%.2f,%.2f\r\n", code, data.inl[j] / m, data.dnl[j] / m);
        }
    }
    return !file.Failed();
}

}  // namespace qvtr
