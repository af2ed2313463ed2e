// Two-tone analysis: both tones, six intermodulation products, IMD, TIMD, SFDR, PSD curves.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "dal/analysis/fft.h"

namespace qvtr {

// Order of the values of Fft2Metrics.
enum Fft2MetricIndex : int {
    kFft2OffsetInteger = 0,
    kFft2OffsetFraction,
    kFft2NoiseFloor,
    kFft2Fund1,
    kFft2Fund2,
    kFft2Signal1,
    kFft2Signal2,
    kFft2Sfdr,
    kFft2Timd,
    kFft2Snr1,
    kFft2Snr2,
    kFft2MetricCount,
};
// The eleven values of the Fft2Metrics record, in its order.
using Fft2MetricBlock = std::array<int32_t, kFft2MetricCount>;

// f1 + f2, f2 - f1, 2 f1 - f2, 2 f1 + f2, 2 f2 - f1, 2 f2 + f1 (f1 the lower tone).
inline constexpr int kProductCount = 6;

class FFT_TwoTone : public FFT {
public:
    explicit FFT_TwoTone(DeviceManager& catalogue);

    void Resize(uint32_t n) override;
    void StoreFixedPointResults(uint32_t n) override;
    int32_t CheckSignalQuality() override;
    int32_t Compute(const int32_t* codes, uint32_t n) override;

    // Fixed-point results, each read under the engine lock. Arrays and the metric block are
    // snapshots valid until the same getter is called again.
    const int32_t* GetMetrics(int32_t& count);
    void GetOffset(int32_t& integerPart, int32_t& fraction) const;  // one hold of the lock
    int32_t GetNoiseFloor() const { return ReadScalar(fixed_[kFft2NoiseFloor]); }
    int32_t GetFund1() const { return ReadScalar(fixed_[kFft2Fund1]); }
    int32_t GetFund2() const { return ReadScalar(fixed_[kFft2Fund2]); }
    int32_t GetSignal1() const { return ReadScalar(fixed_[kFft2Signal1]); }
    int32_t GetSignal2() const { return ReadScalar(fixed_[kFft2Signal2]); }
    int32_t GetSfdrDb() const { return ReadScalar(fixed_[kFft2Sfdr]); }
    int32_t GetTimdDb() const { return ReadScalar(fixed_[kFft2Timd]); }
    int32_t GetSnr1Db() const { return ReadScalar(fixed_[kFft2Snr1]); }
    int32_t GetSnr2Db() const { return ReadScalar(fixed_[kFft2Snr2]); }
    const int32_t* GetInputPSD(int32_t& count) { return Snapshot(fixedInputPsd_, snapInputPsd_, count); }
    const int32_t* GetSignal1PSD(int32_t& count) { return Snapshot(fixedSignal1Psd_, snapSignal1Psd_, count); }
    const int32_t* GetSignal2PSD(int32_t& count) { return Snapshot(fixedSignal2Psd_, snapSignal2Psd_, count); }
    const int32_t* GetNoisePSD(int32_t& count) { return Snapshot(fixedNoisePsd_, snapNoisePsd_, count); }
    const int32_t* GetImt(int32_t& count) { return Snapshot(fixedImt_, snapImt_, count); }
    const int32_t* GetImfpDb(int32_t& count) { return Snapshot(fixedImfp_, snapImfp_, count); }
    const int32_t* GetImdnDb(int32_t& count) { return Snapshot(fixedImdn_, snapImdn_, count); }

    // The results of the last computation at full precision, read under the engine lock.
    struct Values {
        double offset, noiseFloor, fund1, fund2, signal1, signal2, sfdr, timd, snr1, snr2;
        std::vector<double> imt, imfp, imdn;
    };
    Values GetValues() const;

protected:
    void WriteFileTestResults(const std::filesystem::path& folder) override;

private:
    double offset_ = 0.0, noiseFloor_ = 0.0, fund1_ = 0.0, fund2_ = 0.0, signal1_ = 0.0, signal2_ = 0.0;
    double sfdr_ = 0.0, timd_ = 0.0, snr1_ = 0.0, snr2_ = 0.0;
    std::vector<double> inputPsd_, signal1Psd_, signal2Psd_, noisePsd_;
    std::vector<double> imt_, imfp_, imdn_;

    Fft2MetricBlock fixed_{};
    std::vector<int32_t> metrics_;
    std::vector<int32_t> fixedInputPsd_, fixedSignal1Psd_, fixedSignal2Psd_, fixedNoisePsd_;
    std::vector<int32_t> fixedImt_, fixedImfp_, fixedImdn_;

    std::vector<int32_t> snapMetrics_;
    std::vector<int32_t> snapInputPsd_, snapSignal1Psd_, snapSignal2Psd_, snapNoisePsd_;
    std::vector<int32_t> snapImt_, snapImfp_, snapImdn_;
};

}  // namespace qvtr
