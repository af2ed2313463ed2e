// Single-tone analysis: fundamental, harmonics 2 to 7, SINAD, SNR, SFDR, THD, ENOB, PSD curves.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "dal/analysis/fft.h"

namespace qvtr {

// Order of the values of FftMetrics.
enum FftMetricIndex : int {
    kFftSinad = 0,
    kFftSnr,
    kFftSfdr,
    kFftThd,
    kFftSignal,
    kFftFundamental,
    kFftOffsetInteger,
    kFftOffsetFraction,
    kFftNoiseFloor,
    kFftEnob,
    kFftMetricCount,
};
// The ten values of the FftMetrics record, in its order.
using FftMetricBlock = std::array<int32_t, kFftMetricCount>;

inline constexpr int kHarmonicCount = 6;  // orders 2 to 7

class FFT_SingleTone : public FFT {
public:
    explicit FFT_SingleTone(DeviceManager& catalogue);

    void Resize(uint32_t n) override;
    void StoreFixedPointResults(uint32_t n) override;
    int32_t CheckSignalQuality() override;
    int32_t Compute(const int32_t* codes, uint32_t n) override;

    // Fixed-point results, each read under the engine lock. Arrays and the metric block are
    // snapshots valid until the same getter is called again.
    const int32_t* GetMetrics(int32_t& count);
    int32_t GetSndrDb() const { return ReadScalar(fixed_[kFftSinad]); }
    int32_t GetSnrDb() const { return ReadScalar(fixed_[kFftSnr]); }
    int32_t GetSfdrDb() const { return ReadScalar(fixed_[kFftSfdr]); }
    int32_t GetThdDb() const { return ReadScalar(fixed_[kFftThd]); }
    int32_t GetSignal() const { return ReadScalar(fixed_[kFftSignal]); }
    int32_t GetFund() const { return ReadScalar(fixed_[kFftFundamental]); }
    void GetOffset(int32_t& integerPart, int32_t& fraction) const;  // one hold of the lock
    int32_t GetNoiseFloor() const { return ReadScalar(fixed_[kFftNoiseFloor]); }
    int32_t GetEnob() const { return ReadScalar(fixed_[kFftEnob]); }
    const int32_t* GetInputPSD(int32_t& count) { return Snapshot(fixedInputPsd_, snapInputPsd_, count); }
    const int32_t* GetSignalPSD(int32_t& count) { return Snapshot(fixedSignalPsd_, snapSignalPsd_, count); }
    const int32_t* GetNoisePSD(int32_t& count) { return Snapshot(fixedNoisePsd_, snapNoisePsd_, count); }
    const int32_t* GetHdnDb(int32_t& count) { return Snapshot(fixedHdn_, snapHdn_, count); }
    const int32_t* GetHarmonicFreq(int32_t& count) { return Snapshot(fixedHarmFreq_, snapHarmFreq_, count); }
    const int32_t* GetHarmonicTones(int32_t& count) { return Snapshot(fixedHarmTone_, snapHarmTone_, count); }

    // The results of the last computation at full precision, read under the engine lock.
    struct Values {
        double sinad, snr, sfdr, thd, signal, fundamental, offset, noiseFloor, enob;
        std::vector<double> harmFreq, harmTone, hdn;
    };
    Values GetValues() const;

protected:
    void WriteFileTestResults(const std::filesystem::path& folder) override;

private:
    // Results of the current computation.
    double sinad_ = 0.0, snr_ = 0.0, sfdr_ = 0.0, thd_ = 0.0, signal_ = 0.0;
    double fundamental_ = 0.0, offset_ = 0.0, noiseFloor_ = 0.0, enob_ = 0.0;
    std::vector<double> inputPsd_, signalPsd_, noisePsd_;
    std::vector<double> harmFreq_, harmTone_, hdn_;

    // Published copies.
    FftMetricBlock fixed_{};
    std::vector<int32_t> metrics_;
    std::vector<int32_t> fixedInputPsd_, fixedSignalPsd_, fixedNoisePsd_;
    std::vector<int32_t> fixedHdn_, fixedHarmFreq_, fixedHarmTone_;

    // Snapshots handed out.
    std::vector<int32_t> snapMetrics_;
    std::vector<int32_t> snapInputPsd_, snapSignalPsd_, snapNoisePsd_;
    std::vector<int32_t> snapHdn_, snapHarmFreq_, snapHarmTone_;
};

}  // namespace qvtr
