// The base of the spectral analysers: settings, sample sources, shared tools, publication.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <mutex>
#include <vector>

#include "dal/analysis/busy_flag.h"
#include "dal/analysis/raw_sample_buffer.h"
#include "dal/analysis/spectral_workspace.h"

namespace qvtr {

class DeviceManager;

// Frequencies are in kHz, because the sample rate is given in ksps.
//
// Threads: every computation and every copy of results runs under the engine lock. Writers of
// the raw buffer hold the busy claim (TryClaimBusy); the analysed bytes are copied under the
// lock, so the input-sample getter never reads a buffer that a new job is filling.
class FFT {
public:
    explicit FFT(DeviceManager& catalogue);
    FFT(const FFT&) = delete;
    FFT& operator=(const FFT&) = delete;
    virtual ~FFT();

    virtual void Resize(uint32_t n) = 0;
    virtual void StoreFixedPointResults(uint32_t n) = 0;
    virtual int32_t CheckSignalQuality() = 0;
    // Runs under the engine lock with sampleRate_ and bits_ set.
    virtual int32_t Compute(const int32_t* codes, uint32_t n) = 0;
    // Self-test on "input_samples_01.csv" in the working folder.
    virtual int32_t RunFileTest();
    virtual int32_t GetRealOutputValuesMultiplier() const;
    // The fixed-point frequency axis of the last computation (n/2 values), as a snapshot that
    // stays valid until the next call.
    virtual const int32_t* GetFreqSpectrum(int32_t& count);

    // Decodes n raw samples by the active part and computes, the whole under the engine lock. The
    // caller holds the busy claim. Returns 0, -25, -26 (results valid) or API_ERR_ALGORITHM,
    // API_ERR_INVALID_INPUT.
    int32_t Calculate(double ksps, const uint8_t* raw, uint32_t n);

    // Analysis of the caller's samples at base + byteOffset: claims the busy flag itself
    // (API_ERR_SAME_OPERATION_RUNNING), then under the engine lock copies count samples into the
    // raw buffer and calculates.
    int32_t PerformCalculation(double ksps, const uint8_t* base, uint32_t byteOffset, uint32_t count);

    // Sources that fill the raw buffer (single shots, ring copies) hold this claim from before
    // AllocateRawBuffer until Calculate has returned.
    BusyClaim TryClaimBusy() { return busy_.TryClaim(); }
    bool IsBusy() const { return busy_.IsBusy(); }
    // Grows the raw buffer to length bytes, zeroes them and returns it.
    uint8_t* AllocateRawBuffer(uint32_t length);
    uint8_t* RawBuffer() { return raw_.Data(); }

    // Copies the samples of the last analysis to base + byteOffset: API_ERR_INVALID_INPUT null base,
    // API_ERR_SAME_OPERATION_RUNNING busy, API_ERR_NO_SAMPLES none yet, -1 fewer asked than analysed (count
    // copied), else 0 (what was analysed).
    int32_t GetInputSamples(uint8_t* base, uint32_t byteOffset, uint32_t count);

    // Settings, under the engine lock. Leakage widths travel as value / divisor and come back as multiplier x
    // width: API_ERR_INVALID_INPUT for a value or divisor of 0 or less, or a result beyond int32.
    void SetActiveWindow(int32_t window);
    int32_t GetActiveWindow() const;
    int32_t SetDcLeakage(int32_t value, int32_t divisor);
    int32_t GetDcLeakage(int32_t& out, int32_t multiplier) const;
    int32_t SetSpectralLeakage(int32_t value, int32_t divisor);
    int32_t GetSpectralLeakage(int32_t& out, int32_t multiplier) const;

    // The self-test on a file in the given folder: each line's comma-separated integers become raw samples of
    // the active part; 1000 ksps. API_ERR_INVALID_INPUT when the file cannot be read or parsed.
    int32_t RunFileTestIn(const std::filesystem::path& folder);

protected:
    // Writes the derived engine's result file into folder after a self-test calculation.
    virtual void WriteFileTestResults(const std::filesystem::path& folder) = 0;

    void FillFrequencyAxis(uint32_t n);
    // n/2 values of the axis resized and, for new entries, zeroed.
    void ResizeAxis(uint32_t n);
    void StoreFixedPointAxis(uint32_t n);

    // True when every value publishes as a real number: each scaled value finite and within the
    // fixed-point range, and the offset (which travels split) finite with an int32 integer part.
    static bool Publishable(double offset, std::initializer_list<double> scaled);

    // Copies src into dst under the lock and hands out dst.
    const int32_t* Snapshot(const std::vector<int32_t>& src, std::vector<int32_t>& dst, int32_t& count);
    int32_t ReadScalar(const int32_t& value) const;

    DeviceManager& catalogue_;
    mutable std::mutex lock_;

    double sampleRate_ = 1000.0;    // ksps
    double dcLeakage_ = 2.0;        // kHz
    double spectralLeakage_ = 2.0;  // kHz
    int32_t window_ = 1;            // QVTRFFTWindow
    int bits_ = 0;                  // resolution of the part in the current computation

    SpectralWorkspace work_;  // used by Compute, under the engine lock

    std::vector<double> freqAxis_;
    std::vector<int32_t> fixedAxis_;
    std::vector<int32_t> axisSnapshot_;

private:
    // Calculate's steps; the caller holds the engine lock.
    int32_t CalculateLocked(double ksps, const uint8_t* raw, uint32_t n);
    int32_t SetLeakage(double& field, int32_t value, int32_t divisor);
    int32_t GetLeakage(const double& field, int32_t& out, int32_t multiplier) const;

    BusyFlag busy_;
    RawSampleBuffer raw_;
    std::vector<uint8_t> analysed_;  // the bytes of the last analysis, for GetInputSamples
    uint32_t analysedBytesPerSample_ = 0;
};

// Fixed-point copy of the first count entries of src into dst (dst resized to count).
void ToFixedPointArray(const std::vector<double>& src, std::vector<int32_t>& dst, size_t count);

// dst resized to size; entries that existed keep their values, new ones are 0.
void ResizeKeeping(std::vector<int32_t>& dst, size_t size);

}  // namespace qvtr
