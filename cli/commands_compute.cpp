// Single-shot analyses run by the library: FFT metrics, histogram and INL/DNL, printed and, when a
// file is named, written as result files.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "cli/command_interpreter_dal.h"
#include "cli/fft_leakage.h"
#include "cli/output_file.h"
#include "cli/result_file_writer.h"
#include "cli/sample_count.h"
#include "cli/saved_file_report.h"
#include "dal/core/qvtr_dal.h"

namespace qvtr {
namespace {

// Smallest count an FFT accepts; being itself a power of two, it is also the smallest count that
// passes both checks in HandleComputeFft.
constexpr uint32_t kMinFftSamples = 8192;
constexpr const char* kOverwriteFft =
    "         This file will be overwritten with the new FFT results, and all existing data will be lost!";
constexpr const char* kOverwriteHistogram =
    "         This file will be overwritten with the new Histogram vector, and all existing data will be lost!";
constexpr const char* kOverwriteInlDnl =
    "         This file will be overwritten with the new INL/DNL vectors, and all existing data will be lost!";
// Sizes accepted for the histogram and INL/DNL runs. Each entry is matched through
// ParseSampleCount, so any text that parses to the same count is accepted. On a refusal the list
// is printed back as written.
constexpr const char* kIdnlSizes[] = {"128ks", "256ks", "512ks", "1Ms", "2Ms", "4Ms", "8Ms", "16Ms", "32Ms"};

// Ties a window name the user types to the library's window constant passed to
// QVTR_DAL_FFT_SetActiveWindow.
struct FftWindowName {
    const char* name;
    int32_t window;
};
constexpr FftWindowName kFftWindows[] = {
    {"rect", QVTR_FW_RECTANGULAR}, {"blackman", QVTR_FW_BLACKMAN}, {"hamming", QVTR_FW_HAMMING},
    {"hann", QVTR_FW_HANN},        {"kaiser", QVTR_FW_KAISER},
};

// Exact, case-sensitive search through kFftWindows. A null result makes HandleComputeFft refuse
// the command, and its message spells the names out itself, so that message must change whenever
// this table does.
const FftWindowName* ParseFftWindow(const std::string& name) {
    for (const FftWindowName& entry : kFftWindows)
        if (name == entry.name) return &entry;
    return nullptr;
}

// Every entry is parsed again on each call. An entry that does not parse gives an empty optional,
// which compares unequal to every count.
bool IsAllowedIdnlCount(uint32_t count) {
    for (const char* size : kIdnlSizes)
        if (ParseSampleCount(size) == count) return true;
    return false;
}

// Turns a pointer and count from the library into a span that does not own the values. A null
// pointer or a count of zero or less gives an empty span, so the writers see no values instead of
// following a null pointer.
std::span<const int32_t> LibraryArray(const int32_t* values, int32_t count) {
    if (values == nullptr || count <= 0) return {};
    return {values, static_cast<size_t>(count)};
}

// A metric block of the library: only the fields it reports are copied, the rest stay 0.
template <typename Block>
Block CopyMetrics(const Block* block, int32_t count) {
    // Value-initialised, so every field the library leaves out reads as 0.
    Block copy{};
    if (block != nullptr && count > 0) {
        // The count is capped at the number of int32_t-sized fields in Block. For a Block of 10
        // such fields, a count of 12 copies 10 fields and a count of 4 copies 4, leaving the last
        // 6 at 0.
        const size_t fields = std::min(static_cast<size_t>(count), sizeof(Block) / sizeof(int32_t));
        std::memcpy(&copy, block, fields * sizeof(int32_t));
    }
    return copy;
}

// Every metric below is divided by this value. A multiplier of zero or less from the library would
// divide by zero or flip signs, so the library's declared constant is used in its place.
double UsableMultiplier(int32_t multiplier) { return multiplier > 0 ? multiplier : QVTR_REAL_OUTPUT_VALUES_MULTIPLIER; }

// Leakages travel to the library as value / divisor kHz: in steps of 1 mHz, fine enough for 1 % of
// the lowest rates a board times.
constexpr int32_t kLeakageDivisor = 1000000;

}  // namespace

// Reads the board's rate in samples per second and converts it to ksps; for example, 250000
// becomes 250.0. If the rate read fails, the AnalysisRate goes back as default-constructed and the
// mode is never asked.
CommandInterpreter_dal::AnalysisRate CommandInterpreter_dal::RateInForce() const {
    AnalysisRate rate;
    int32_t samplesPerSecond = 0;
    int32_t status = api_->QVTR_DAL_GetSampleRate(&samplesPerSecond);
    if (status != 0) {
        LogDalFailure(&DalApiTable::QVTR_DAL_GetSampleRate, status);
        return rate;
    }
    rate.ksps = samplesPerSecond / 1000.0;
    int32_t mode = 0;
    status = api_->QVTR_DAL_GetDeviceOpMode(&mode);
    // A failed mode read is only logged: the rate already read still counts, and the mode is
    // treated as not generic SPI.
    if (status != 0) LogDalFailure(&DalApiTable::QVTR_DAL_GetDeviceOpMode, status);
    rate.genericSpi = status == 0 && mode == QVTR_DOP_GEN_SPI;
    return rate;
}

// Order matters here. Connection and configuration are checked first, then the size and window,
// then the result file, and only then does the board acquire. The results are fetched whole before
// anything is written or printed.
CommandLineResult CommandInterpreter_dal::HandleComputeFft() {
    IndentScope indent(*this);
    // These checks end the command with DONE rather than FAILED.
    if (CheckConnected(nullptr) != 0 || CheckDeviceConfiguration() != 0) return CLI_RESULT_DONE;
    const std::string sizeText = GetPositional(0);
    const std::string fileName = GetPositionalCount() > 1 ? GetPositional(1) : std::string();
    // A size that does not read becomes 0, which the minimum check below refuses.
    const uint32_t count = ParseSampleCount(sizeText).value_or(0);
    const std::string windowName = HasOption("-w") ? GetOptionValue("-w") : "blackman";

    if (IsContinuousAcquisitionRunning()) {
        PrintLine("FFT in continuous acquisition mode is not supported...");
        return CLI_RESULT_DONE;
    }
    if (count < kMinFftSamples) {
        PrintLine("Requested number of %s samples for FFT analysis is too small. It must be at least %d.",
                  sizeText.c_str(), static_cast<int>(kMinFftSamples));
        return CLI_RESULT_FAILED;
    }
    // Clearing the lowest set bit leaves 0 only for a power of two. For example, 8192 & 8191 is 0
    // and passes, while 12288 & 12287 is 8192 and is refused.
    if ((count & (count - 1)) != 0) {
        PrintLine("Requested number of %s samples for FFT analysis is not power of 2.", sizeText.c_str());
        return CLI_RESULT_FAILED;
    }
    const FftWindowName* window = ParseFftWindow(windowName);
    if (window == nullptr) {
        PrintLine(
            "Requested FFT window '%s' is not supported. The following FFT windows are supported: rect, "
            "blackman, hamming, hann, kaiser",
            windowName.c_str());
        return CLI_RESULT_FAILED;
    }

    // The result file is made before the board is asked for anything.
    std::unique_ptr<OutputFile> file;
    // With no name, file stays null and nothing is written. A named file that cannot be opened
    // ends the command before the board is touched.
    if (!fileName.empty() && !(file = OpenOutputFile(fileName, kOverwriteFft, GetIndentLevel())))
        return CLI_RESULT_FAILED;
    PrintLine("Acquiring the requested number of %s samples and performing FFT computation, please wait...",
              sizeText.c_str());
    // The window must be in place before the single shot, since that shot computes the FFT.
    int32_t status = api_->QVTR_DAL_FFT_SetActiveWindow(window->window);
    if (status != 0) {
        PrintLine("SetActiveWindow for FFT calculation failed...");
        ReportDalFailure(&DalApiTable::QVTR_DAL_FFT_SetActiveWindow, status);
        return CLI_RESULT_FAILED;
    }
    // The console has no command for the leakages: they follow the rate in force, and with no
    // known rate the library keeps its own.
    const AnalysisRate rate = RateInForce();
    // An empty result means no usable rate. In that case both leakage setters are skipped and the
    // library keeps its own values.
    const std::optional<double> leakageKHz = FftLeakageKHz(rate.ksps, rate.genericSpi);
    if (leakageKHz) {
        // Scaled to the divisor: 2.5 kHz is sent as lround(2.5 × 1000000) = 2500000, which the
        // library reads as 2500000 / 1000000 kHz.
        const auto value = static_cast<int32_t>(std::lround(*leakageKHz * kLeakageDivisor));
        // The DC and spectral leakage get the same value. The first setter that fails ends the
        // command and is the one reported.
        for (auto entry : {&DalApiTable::QVTR_DAL_FFT_SetDcLeakage, &DalApiTable::QVTR_DAL_FFT_SetSpectralLeakage}) {
            if ((status = (api_->*entry)(value, kLeakageDivisor)) != 0) {
                PrintLine("SetLeakage for FFT calculation failed...");
                ReportDalFailure(entry, status);
                return CLI_RESULT_FAILED;
            }
        }
    }
    // Judged by QVTR_API_SUCCEEDED, unlike the getters below, which require a status of exactly 0.
    status = api_->QVTR_DAL_FFT_SingleShotAcqCalculate(count);
    if (!QVTR_API_SUCCEEDED(status)) {
        PrintLine("Singleshot acquisition for FFT calculation failed...");
        ReportDalFailure(&DalApiTable::QVTR_DAL_FFT_SingleShotAcqCalculate, status);
        // The library's code alone does not say what the analysis missed.
        if (status == QVTR_API_ERR_ALGORITHM) {
            if (!leakageKHz) {
                PrintLine("The FFT needs the sample rate in force, which the board has not reported.");
            } else {
                PrintLine(
                    "The FFT found no tone or no noise to measure in %s samples at %.3f ksps (leakage %.3f kHz): "
                    "a constant input has neither.",
                    sizeText.c_str(), rate.ksps, *leakageKHz);
            }
        }
        return CLI_RESULT_FAILED;
    }

    // The library returns its results as scaled integers. This multiplier is what the printout
    // divides them by.
    int32_t multiplier = 0;
    if ((status = api_->QVTR_DAL_FFT_GetRealOutputValuesMultiplier(&multiplier)) != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_FFT_GetRealOutputValuesMultiplier, status);
        return CLI_RESULT_FAILED;
    }
    using ArrayGetter = int32_t (*)(const int32_t**, int32_t*);
    // Each getter is named by a member pointer into the API table, so one loop can fetch every
    // array and report the exact entry that failed.
    struct Curve {
        ArrayGetter DalApiTable::*entry;
        std::span<const int32_t> values;
    };
    // The assignments into data below pick curves by position, so reordering this table means
    // changing those indices too.
    Curve curves[] = {
        {&DalApiTable::QVTR_DAL_FFT_GetSignalPSD, {}},     {&DalApiTable::QVTR_DAL_FFT_GetInputPSD, {}},
        {&DalApiTable::QVTR_DAL_FFT_GetNoisePSD, {}},      {&DalApiTable::QVTR_DAL_FFT_GetFreqSpectrum, {}},
        {&DalApiTable::QVTR_DAL_FFT_GetHdnDb, {}},         {&DalApiTable::QVTR_DAL_FFT_GetHarmonicFreq, {}},
        {&DalApiTable::QVTR_DAL_FFT_GetHarmonicTones, {}},
    };
    // Any getter that fails ends the command before a file is written or a metric is printed.
    for (Curve& curve : curves) {
        const int32_t* values = nullptr;
        int32_t valueCount = 0;
        if ((status = (api_->*curve.entry)(&values, &valueCount)) != 0) {
            ReportDalFailure(curve.entry, status);
            return CLI_RESULT_FAILED;
        }
        curve.values = LibraryArray(values, valueCount);
    }
    // The library returns a pointer to its metric block and the number of fields it filled.
    // CopyMetrics turns that into a full-size copy.
    const FftMetrics* block = nullptr;
    int32_t fields = 0;
    if ((status = api_->QVTR_DAL_FFT_GetMetrics(&block, &fields)) != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_FFT_GetMetrics, status);
        return CLI_RESULT_FAILED;
    }

    FftResultData data;
    data.multiplier = UsableMultiplier(multiplier);
    data.signalPsd = curves[0].values;
    data.inputPsd = curves[1].values;
    data.frequency = curves[3].values;
    data.harmonicDbc = curves[4].values;
    data.harmonicFrequency = curves[5].values;
    data.harmonicTones = curves[6].values;
    data.metrics = CopyMetrics(block, fields);

    // The result file is saved before the metrics are printed. A failed save returns FAILED, and
    // then no metrics reach the console.
    if (file && !SaveAndReport(*file, WriteFftResultFile(data, *file), "FFT results saved in file", GetIndentLevel()))
        return CLI_RESULT_FAILED;

    // Each printed value is the library's integer divided by m; for example, an SNR of 7512 with m
    // of 100 prints as 75.12.
    const double m = data.multiplier;
    const FftMetrics& x = data.metrics;
    PrintLine("FFT Metrics:");
    {
        IndentScope deeper(*this);
        PrintLine("Signal to Noise and Distortion Ratio: %.2f (dB)", x.sinad / m);
        PrintLine("Signal to Noise Ratio: %.2f (dB)", x.snr / m);
        PrintLine("Spurious Free Dynamic Range: %.2f (dB)", x.sfdr / m);
        PrintLine("Total Harmonic Distortion: %.2f (dB)", x.thd / m);
        PrintLine("Power of Fundamental frequency: %.2f (dBFS)", x.signal / m);
        PrintLine("Fundamental Frequency: %.2f (kHz)", x.fundamental / m);
        PrintLine("Offset above the average: %.2f (LSB)", OffsetValue(x.offsetInteger, x.offsetFraction, m));
        PrintLine("Noise Floor: %.2f (dBFS / bin)", x.noiseFloor / m);
        PrintLine("Effective Number of Bits: %.2f", x.enob / m);
    }
    PrintLine("FFT computation successfully performed over %s samples using '%s' window", sizeText.c_str(),
              window->name);
    return CLI_RESULT_DONE;
}

// Unlike the FFT, this checks the size against the allowed list before checking whether a
// continuous acquisition is running.
CommandLineResult CommandInterpreter_dal::HandleComputeHist() {
    IndentScope indent(*this);
    if (CheckConnected(nullptr) != 0 || CheckDeviceConfiguration() != 0) return CLI_RESULT_DONE;
    const std::string sizeText = GetPositional(0);
    const std::string fileName = GetPositionalCount() > 1 ? GetPositional(1) : std::string();
    const uint32_t count = ParseSampleCount(sizeText).value_or(0);
    if (!IsAllowedIdnlCount(count)) {
        PrintLine(
            "Requested number of %s samples for Histogram calculation is not allowed. It must be one of the "
            "following values:",
            sizeText.c_str());
        for (const char* size : kIdnlSizes) PrintLine("   %s", size);
        return CLI_RESULT_FAILED;
    }
    if (IsContinuousAcquisitionRunning()) {
        PrintLine("Histogram calculation in continuous acquisition mode is not supported...");
        return CLI_RESULT_DONE;
    }
    // The result file is made before the board is asked for anything.
    std::unique_ptr<OutputFile> file;
    if (!fileName.empty() && !(file = OpenOutputFile(fileName, kOverwriteHistogram, GetIndentLevel())))
        return CLI_RESULT_FAILED;
    PrintLine("Acquiring the requested number of %s samples and performing Histogram calculation, please wait...",
              sizeText.c_str());
    // A single library call both acquires the samples and builds the histogram.
    int32_t status = api_->QVTR_DAL_IDNL_SingleShotAcqCalculateHistogram(count);
    if (!QVTR_API_SUCCEEDED(status)) {
        PrintLine("Singleshot acquisition for histogram calculation failed...");
        ReportDalFailure(&DalApiTable::QVTR_DAL_IDNL_SingleShotAcqCalculateHistogram, status);
        return CLI_RESULT_FAILED;
    }
    const int32_t* codes = nullptr;
    const int32_t* counts = nullptr;
    int32_t entries = 0;
    // Codes and counts are parallel arrays that share the one entries count.
    status = api_->QVTR_DAL_IDNL_GetHistogram(&codes, &counts, &entries);
    if (status != 0) {
        PrintLine("Histogram calculation failed...");
        ReportDalFailure(&DalApiTable::QVTR_DAL_IDNL_GetHistogram, status);
        return CLI_RESULT_FAILED;
    }
    // The histogram goes only to the named file. The console gets just the success line that
    // follows.
    if (file &&
        !SaveAndReport(*file, WriteHistogramFile(LibraryArray(codes, entries), LibraryArray(counts, entries), *file),
                       "Histogram saved in file", GetIndentLevel()))
        return CLI_RESULT_FAILED;
    PrintLine("Histogram calculation successfully performed over %s samples", sizeText.c_str());
    return CLI_RESULT_DONE;
}

// This follows the same path as the histogram, but with a second check: a run the library accepts
// can still carry an error code from its algorithm, and that error fails the command.
CommandLineResult CommandInterpreter_dal::HandleComputeInlDnl() {
    IndentScope indent(*this);
    if (CheckConnected(nullptr) != 0 || CheckDeviceConfiguration() != 0) return CLI_RESULT_DONE;
    const std::string sizeText = GetPositional(0);
    const std::string fileName = GetPositionalCount() > 1 ? GetPositional(1) : std::string();
    const uint32_t count = ParseSampleCount(sizeText).value_or(0);
    if (!IsAllowedIdnlCount(count)) {
        PrintLine(
            "Requested number of %s samples for INL/DNL calculation is not allowed. It must be one of the "
            "following values:",
            sizeText.c_str());
        for (const char* size : kIdnlSizes) PrintLine("   %s", size);
        return CLI_RESULT_FAILED;
    }
    if (IsContinuousAcquisitionRunning()) {
        PrintLine("INL/DNL calculation in continuous acquisition mode is not supported...");
        return CLI_RESULT_DONE;
    }
    // The result file is made before the board is asked for anything.
    std::unique_ptr<OutputFile> file;
    if (!fileName.empty() && !(file = OpenOutputFile(fileName, kOverwriteInlDnl, GetIndentLevel())))
        return CLI_RESULT_FAILED;
    PrintLine("Acquiring the requested number of %s samples and performing INL/DNL calculation, please wait...",
              sizeText.c_str());
    int32_t status = api_->QVTR_DAL_IDNL_SingleShotAcqCalculateHistogramInlDnl(count);
    if (!QVTR_API_SUCCEEDED(status)) {
        PrintLine("Singleshot acquisition for INL/DNL calculation failed...");
        ReportDalFailure(&DalApiTable::QVTR_DAL_IDNL_SingleShotAcqCalculateHistogramInlDnl, status);
        return CLI_RESULT_FAILED;
    }
    // This code is separate from the call status. A successful call with a non-zero code here
    // means the INL/DNL vectors should not be used.
    int32_t algorithmError = 0;
    if ((status = api_->QVTR_DAL_IDNL_GetErrorCode(&algorithmError)) != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_IDNL_GetErrorCode, status);
        return CLI_RESULT_FAILED;
    }
    if (algorithmError != 0) {
        PrintLine("INL/DNL Algorithm failed with error %d...", algorithmError);
        return CLI_RESULT_FAILED;
    }
    int32_t multiplier = 0;
    if ((status = api_->QVTR_DAL_IDNL_GetRealOutputValuesMultiplier(&multiplier)) != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_IDNL_GetRealOutputValuesMultiplier, status);
        return CLI_RESULT_FAILED;
    }
    const int32_t* inl = nullptr;
    int32_t inlCount = 0;
    if ((status = api_->QVTR_DAL_IDNL_GetInl(&inl, &inlCount)) != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_IDNL_GetInl, status);
        return CLI_RESULT_FAILED;
    }
    const int32_t* dnl = nullptr;
    int32_t dnlCount = 0;
    if ((status = api_->QVTR_DAL_IDNL_GetDnl(&dnl, &dnlCount)) != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_IDNL_GetDnl, status);
        return CLI_RESULT_FAILED;
    }
    const IdnlMetrics* block = nullptr;
    int32_t fields = 0;
    if ((status = api_->QVTR_DAL_IDNL_GetMetrics(&block, &fields)) != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_IDNL_GetMetrics, status);
        return CLI_RESULT_FAILED;
    }

    InlDnlResultData data;
    data.multiplier = UsableMultiplier(multiplier);
    data.inl = LibraryArray(inl, inlCount);
    data.dnl = LibraryArray(dnl, dnlCount);
    data.metrics = CopyMetrics(block, fields);
    // For two's complement parts the first code is the most negative one: 16 bits gives -(1 << 15)
    // = -32768. Limiting bits to 1 through 31 keeps the shift inside int32_t. In every other case
    // firstCode keeps the value InlDnlResultData gives it.
    if (std::shared_ptr<DeviceAttr> attr = catalogue_.GetActiveAttr()) {
        const uint32_t bits = attr->GetBitResolution();
        if (attr->GetEncodingScheme() == QVTR_ENCODING_TWOS_COMPLEMENT && bits >= 1 && bits <= 31)
            data.firstCode = -(int32_t{1} << (bits - 1));
    }

    // As with the FFT, the file is saved before anything is printed, and a failed save skips the
    // metrics.
    if (file && !SaveAndReport(*file, WriteInlDnlFile(data, *file), "INL/DNL saved in file", GetIndentLevel()))
        return CLI_RESULT_FAILED;

    const double m = data.multiplier;
    const IdnlMetrics& x = data.metrics;
    PrintLine("INL/DNL Metrics:");
    {
        IndentScope deeper(*this);
        // The INL, DNL and offset values are scaled by m. The data range and the minimum and
        // maximum codes are printed unscaled, as integers.
        PrintLine("Maximum INL: %.2f", x.maxInl / m);
        PrintLine("Maximum DNL: %.2f", x.maxDnl / m);
        PrintLine("Offset: %.2f (LSB)", OffsetValue(x.offsetIdealInteger, x.offsetIdealFraction, m));
        PrintLine("Data Range: %d (Codes)", x.dataRange);
        PrintLine("Minimum code: %d", x.minCode);
        PrintLine("Maximum code: %d", x.maxCode);
    }
    PrintLine("INL/DNL calculation successfully performed over %s samples", sizeText.c_str());
    return CLI_RESULT_DONE;
}

}  // namespace qvtr
