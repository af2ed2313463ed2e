/*
 * Base engine for the spectral analysers. It decodes raw sample bytes into integer codes using the
 * active part's attributes, passes them to the derived Compute, and keeps the analysed bytes so
 * they can be read back. Calculate and PerformCalculation both end in CalculateLocked, which runs
 * under lock_. PerformCalculation first takes the busy claim and copies the caller's bytes into
 * raw_. Settings and published arrays are read and written under lock_, and array getters return
 * copies held in per-getter snapshot vectors. RunFileTestIn parses a CSV file into raw bytes,
 * calculates at a fixed rate and has the derived class write its result file.
 */
#include "dal/analysis/fft.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <system_error>

#include "dal/analysis/fixed_point.h"
#include "dal/core/catalog/device_manager.h"
#include "dal/core/log/log.h"
#include "dal/core/status/api_error_code.h"

namespace qvtr {
namespace {

// Sample rate used by the self-test. FillFrequencyAxis spans sampleRate_ / 2, so a self-test axis
// runs from 0 up to just below 500 kHz.
constexpr double kFileTestKsps = 1000.0;
// Looked up relative to the folder given to RunFileTestIn, not through any search path.
constexpr const char* kFileTestInput = "input_samples_01.csv";

}  // namespace

FFT::FFT(DeviceManager& catalogue) : catalogue_(catalogue) {}

FFT::~FFT() = default;

int32_t FFT::GetRealOutputValuesMultiplier() const { return RealOutputValuesMultiplier; }

// The returned pointer is into axisSnapshot_, which the next GetFreqSpectrum call overwrites. A
// later computation changes fixedAxis_ but not a snapshot already returned.
const int32_t* FFT::GetFreqSpectrum(int32_t& count) { return Snapshot(fixedAxis_, axisSnapshot_, count); }

int32_t FFT::Calculate(double ksps, const uint8_t* raw, uint32_t n) {
    // std::mutex is not recursive, so CalculateLocked itself never locks. PerformCalculation
    // already holds the lock and calls CalculateLocked directly instead of this method.
    std::lock_guard<std::mutex> hold(lock_);
    return CalculateLocked(ksps, raw, n);
}

int32_t FFT::CalculateLocked(double ksps, const uint8_t* raw, uint32_t n) {
    // With no active part there is no sample width or decoder, so the request is refused before
    // anything is read.
    const std::shared_ptr<DeviceAttr> attr = catalogue_.GetActiveAttr();
    if (!attr) return API_ERR_INVALID_REQUEST;
    const uint32_t bytesPerSample = attr->GetBytesPerSample();
    // The product is computed in 64 bits so it cannot wrap. For example, n = 2^31 with 3-byte
    // samples gives about 6.4e9 bytes, which exceeds the uint32 range and is rejected below.
    const uint64_t bytes = static_cast<uint64_t>(n) * bytesPerSample;
    // A null pointer is accepted only for n = 0, where no byte is read.
    if ((raw == nullptr && n > 0) || bytes > std::numeric_limits<uint32_t>::max()) return API_ERR_INVALID_INPUT;

    std::vector<int32_t> codes(n);
    const int32_t decoded = attr->DecodeSamples(raw, codes.data(), n);
    // On a decode failure, sampleRate_, bits_ and the stored analysed bytes keep the values from
    // the previous call.
    if (decoded != API_OK) return decoded;
    sampleRate_ = ksps;
    bits_ = attr->GetBitResolution();
    // The bytes are stored before Compute runs, so GetInputSamples returns them even when Compute
    // then reports an error.
    analysed_.assign(raw, raw + bytes);
    analysedBytesPerSample_ = bytesPerSample;
    return Compute(codes.data(), n);
}

int32_t FFT::PerformCalculation(double ksps, const uint8_t* base, uint32_t byteOffset, uint32_t count) {
    if (base == nullptr) return API_ERR_INVALID_INPUT;
    // Held from the first step on: a getter that comes while the samples are copied and decoded
    // waits for this calculation's result instead of handing out the last one.
    std::unique_lock<std::mutex> hold(lock_, std::defer_lock);
    const BusyClaim claim = LockThenClaim(
        hold, [&] { return busy_.TryClaim(); }, [&] { return busy_.IsBusy(); });
    // A failed claim returns at once, so a second calculation never waits behind a running one.
    if (!claim) return API_ERR_SAME_OPERATION_RUNNING;
    const std::shared_ptr<DeviceAttr> attr = catalogue_.GetActiveAttr();
    if (!attr) return API_ERR_INVALID_REQUEST;
    const uint64_t bytes = static_cast<uint64_t>(count) * attr->GetBytesPerSample();
    if (bytes > std::numeric_limits<uint32_t>::max()) return API_ERR_INVALID_INPUT;
    // The caller's bytes are copied into the engine's own buffer, and only that copy is decoded
    // and stored.
    uint8_t* raw = raw_.Allocate(static_cast<uint32_t>(bytes));
    // For count 0 nothing is copied. CalculateLocked then passes n = 0 to Compute, which both
    // analysers in this document reject with API_ERR_ALGORITHM.
    if (bytes > 0) std::memcpy(raw, base + byteOffset, bytes);
    return CalculateLocked(ksps, raw, count);
}

uint8_t* FFT::AllocateRawBuffer(uint32_t length) {
    // Under the lock, so the buffer is not regrown while a calculation is reading it.
    std::lock_guard<std::mutex> hold(lock_);
    return raw_.Allocate(length);
}

int32_t FFT::GetInputSamples(uint8_t* base, uint32_t byteOffset, uint32_t count) {
    if (base == nullptr) return API_ERR_INVALID_INPUT;
    // While a busy claim is held, a new analysis is pending and its samples are not stored yet.
    // The call returns instead of copying the previous bytes.
    if (busy_.IsBusy()) return API_ERR_SAME_OPERATION_RUNNING;
    std::lock_guard<std::mutex> hold(lock_);
    if (analysed_.empty() || analysedBytesPerSample_ == 0) return API_ERR_NO_SAMPLES;
    const uint64_t stored = analysed_.size();
    // The request is measured in bytes of the analysed width, in 64 bits, so count times width
    // cannot wrap.
    const uint64_t asked = static_cast<uint64_t>(count) * analysedBytesPerSample_;
    const int storedSamples = static_cast<int>(stored / analysedBytesPerSample_);
    // Example: with 2-byte samples and 1024 analysed (2048 bytes), count 512 asks for 1024 bytes.
    // Only those first 512 samples are copied, with a warning status.
    if (asked < stored) {
        LogMessage(LOG_WARNING,
                   "Buffer undersized: requested input samples (%d) is less than the actual number of samples on "
                   "which the FFT was calculated: %d",
                   static_cast<int>(count), storedSamples);
        std::memcpy(base + byteOffset, analysed_.data(), asked);
        return API_WARN_INACCURATE;
    }
    // When more is asked than was analysed, only the stored bytes are written. The rest of the
    // caller's buffer is left as it was, and the status is still API_OK.
    if (asked > stored) {
        LogMessage(LOG_WARNING,
                   "Buffer oversized: requested input samples (%d) is bigger than the actual number of samples on "
                   "which the FFT was calculated: %d",
                   static_cast<int>(count), storedSamples);
    }
    std::memcpy(base + byteOffset, analysed_.data(), stored);
    return API_OK;
}

void FFT::SetActiveWindow(int32_t window) {
    std::lock_guard<std::mutex> hold(lock_);
    window_ = window;
}

int32_t FFT::GetActiveWindow() const {
    std::lock_guard<std::mutex> hold(lock_);
    return window_;
}

int32_t FFT::SetDcLeakage(int32_t value, int32_t divisor) { return SetLeakage(dcLeakage_, value, divisor); }

int32_t FFT::GetDcLeakage(int32_t& out, int32_t multiplier) const { return GetLeakage(dcLeakage_, out, multiplier); }

int32_t FFT::SetSpectralLeakage(int32_t value, int32_t divisor) { return SetLeakage(spectralLeakage_, value, divisor); }

int32_t FFT::GetSpectralLeakage(int32_t& out, int32_t multiplier) const {
    return GetLeakage(spectralLeakage_, out, multiplier);
}

int32_t FFT::SetLeakage(double& field, int32_t value, int32_t divisor) {
    // Both parts are checked before the lock is taken, so the division never sees zero. For
    // example, value 5 and divisor 2 store a width of 2.5 kHz.
    if (value <= 0 || divisor <= 0) return API_ERR_INVALID_INPUT;
    std::lock_guard<std::mutex> hold(lock_);
    field = static_cast<double>(value) / divisor;
    return API_OK;
}

int32_t FFT::GetLeakage(const double& field, int32_t& out, int32_t multiplier) const {
    double scaled = 0.0;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Rounded to the nearest integer, so a width of 2.5 with multiplier 1000 returns 2500.
        scaled = std::round(multiplier * field);
    }
    // The range is tested on the double before the cast, so a product outside int32 is reported
    // rather than converted. The negated comparison also rejects NaN.
    if (!(scaled >= std::numeric_limits<int32_t>::min() && scaled <= std::numeric_limits<int32_t>::max())) {
        return API_ERR_INVALID_INPUT;
    }
    out = static_cast<int32_t>(scaled);
    return API_OK;
}

int32_t FFT::RunFileTest() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    // If the working folder cannot be determined, the test does not run.
    if (error) return API_ERR_INVALID_REQUEST;
    return RunFileTestIn(folder);
}

int32_t FFT::RunFileTestIn(const std::filesystem::path& folder) {
    std::ifstream in(folder / kFileTestInput);
    if (!in) {
        LogMessage(LOG_ERROR, "FFT file test: cannot read %s", kFileTestInput);
        return API_ERR_INVALID_INPUT;
    }
    const std::shared_ptr<DeviceAttr> attr = catalogue_.GetActiveAttr();
    if (!attr) return API_ERR_INVALID_REQUEST;
    // Each value keeps as many low bytes as the active part's sample word holds.
    const uint32_t bytesPerSample = attr->GetBytesPerSample();
    // Values are laid out lowest byte first, one to three bytes each. For example, 1000 in two
    // bytes becomes 0xE8, 0x03, and -1 becomes 0xFF, 0xFF.
    if (bytesPerSample < 1 || bytesPerSample > 3) return API_ERR_INVALID_REQUEST;
    std::vector<uint8_t> raw;
    uint32_t n = 0;
    std::string line;
    while (std::getline(in, line)) {
        std::stringstream fields(line);
        std::string field;
        while (std::getline(fields, field, ',')) {
            // Blank and whitespace-only fields are skipped, so empty lines and trailing commas add
            // no samples.
            if (field.find_first_not_of(" \t\r") == std::string::npos) continue;
            long long value = 0;
            try {
                size_t used = 0;
                // std::stoll throws when the field has no leading integer or the value is outside
                // the long long range. Either case ends the test with an error.
                value = std::stoll(field, &used, 10);
            } catch (const std::exception&) {
                LogMessage(LOG_ERROR, "FFT file test: not an integer: %s", field.c_str());
                return API_ERR_INVALID_INPUT;
            }
            const uint64_t word = static_cast<uint64_t>(value);
            for (uint32_t b = 0; b < bytesPerSample; ++b) raw.push_back(static_cast<uint8_t>(word >> (8 * b)));
            ++n;
        }
    }
    // The claim is taken only after the whole file has parsed, so a parse error leaves the engine
    // free. While the claim is held, PerformCalculation and GetInputSamples refuse to run.
    const BusyClaim claim = busy_.TryClaim();
    if (!claim) return API_ERR_SAME_OPERATION_RUNNING;
    const int32_t status = Calculate(kFileTestKsps, raw.data(), n);
    // The lock is taken again for writing, so the file reflects one consistent result state. The
    // file is written even when status is an error.
    std::lock_guard<std::mutex> hold(lock_);
    WriteFileTestResults(folder);
    return status;
}

void FFT::FillFrequencyAxis(uint32_t n) {
    const uint32_t half = n / 2;
    freqAxis_.assign(half, 0.0);
    // For n of 0 or 1, half is 0 and the axis stays empty. This return also guards the division by
    // half.
    if (n < 2) return;
    // Bin i lies at i/half of fs/2. For example, n = 2048 at 1000 ksps gives half = 1024, and bin
    // 512 lands at 250 kHz.
    for (uint32_t i = 0; i < half; ++i) freqAxis_[i] = (static_cast<double>(i) / half) * (sampleRate_ * 0.5);
}

void FFT::ResizeAxis(uint32_t n) {
    freqAxis_.assign(n / 2, 0.0);
    // The fixed axis keeps its old values with the new length until StoreFixedPointAxis overwrites
    // it after a successful computation.
    ResizeKeeping(fixedAxis_, n / 2);
}

void FFT::StoreFixedPointAxis(uint32_t n) { ToFixedPointArray(freqAxis_, fixedAxis_, n / 2); }

bool FFT::Publishable(double offset, std::initializer_list<double> scaled) {
    constexpr int32_t marked = std::numeric_limits<int32_t>::min();
    // An integer part of INT32_MIN marks an offset that cannot be represented, the same way
    // ToFixedPoint marks a scaled value.
    if (!std::isfinite(offset) || SplitOffset(offset).integerPart == marked) return false;
    for (const double v : scaled) {
        if (!std::isfinite(v) || ToFixedPoint(v) == marked) return false;
    }
    return true;
}

const int32_t* FFT::Snapshot(const std::vector<int32_t>& src, std::vector<int32_t>& dst, int32_t& count) {
    std::lock_guard<std::mutex> hold(lock_);
    // Each call copies the whole array, so a computation that finishes later does not change what
    // the caller is reading.
    dst = src;
    count = static_cast<int32_t>(dst.size());
    return dst.data();
}

int32_t FFT::ReadScalar(const int32_t& value) const {
    // Under the lock, so a scalar is never read while Compute is rewriting the fixed-point block.
    std::lock_guard<std::mutex> hold(lock_);
    return value;
}

void ToFixedPointArray(const std::vector<double>& src, std::vector<int32_t>& dst, size_t count) {
    dst.resize(count);
    // Entries past the end of src are published as 0, so dst always has exactly count values.
    for (size_t i = 0; i < count; ++i) dst[i] = i < src.size() ? ToFixedPoint(src[i]) : 0;
}

void ResizeKeeping(std::vector<int32_t>& dst, size_t size) { dst.resize(size, 0); }

}  // namespace qvtr
