// The analogue input that a simulated converter samples: one or two tones with harmonics, an
// offset and white noise, as a pure function of the sample index so that any stretch of a stream
// can be computed again (tests compare acquired samples with it).
#pragma once

#include <array>
#include <cstdint>

namespace qvtr::sim {

// Levels are relative to the converter's full scale: 0 dBFS is a sine whose peaks touch it.
struct SignalSpec {
    double toneHz = 0.0;                   // 0: the tone follows the sample rate (toneRelative)
    double toneRelative = 409.0 / 4096.0;  // cycles per sample; near a tenth of the rate
    double amplitudeDbfs = -1.0;
    double tone2Hz = 0.0;  // second tone; off while both of its frequencies are 0
    double tone2Relative = 0.0;
    double amplitude2Dbfs = -7.0;
    double noiseDbfs = -100.0;  // rms relative to a full-scale sine; <= kSignalOff: none
    std::array<double, 4> harmonicsDbc{-100.0, -105.0, -110.0, -115.0};  // 2nd to 5th
    double offsetFs = 0.0;                                               // DC offset as a fraction of full scale
    uint64_t seed = 1;                                                   // of the noise
};

// Any level at or below this is off.
inline constexpr double kSignalOff = -300.0;

// A lone tone: no noise, no harmonics, no second tone.
SignalSpec CleanTone(double toneRelative, double amplitudeDbfs);

class AnalogSignal {
public:
    AnalogSignal(const SignalSpec& signalSpec, uint32_t sampleRateSps);

    // The input at sample n in full-scale units (+-1.0 is full scale).
    double Value(uint64_t n) const;

    // Phase steps per sample in 1/2^64 cycles; the phase of sample n is n x step modulo 2^64,
    // exact however far into the stream. The step is the tone's frequency to the last bit of a
    // double, so a tone that does not divide the rate goes on drifting through every phase over
    // records of many millions of samples (in steps of 2^-32 cycles such a tone came back to the
    // same phases after some thousands of samples, and histograms missed codes).
    uint64_t ToneStep() const { return step1_; }
    uint64_t Tone2Step() const { return step2_; }

private:
    uint64_t step1_ = 0;
    uint64_t step2_ = 0;
    double amplitude1_ = 0.0;
    double amplitude2_ = 0.0;
    std::array<double, 4> harmonics_{};  // absolute amplitudes of the 2nd to 5th harmonic
    int highestHarmonic_ = 1;
    double noiseRms_ = 0.0;
    double offset_ = 0.0;
    uint64_t seed_ = 0;
};

}  // namespace qvtr::sim
