#include "sim/analog_signal.h"

#include <cmath>
#include <numbers>

namespace qvtr::sim {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kTwoPow64 = 18446744073709551616.0;
constexpr double kPhaseUnit = kTwoPi / kTwoPow64;

double Linear(double db) { return db <= kSignalOff ? 0.0 : std::pow(10.0, db / 20.0); }

uint64_t PhaseStep(double hz, double relative, uint32_t rate) {
    double cycles = relative;
    if (hz > 0.0 && rate > 0) cycles = hz / static_cast<double>(rate);
    cycles -= std::floor(cycles);
    // cycles is in [0, 1): the product is below 2^64 but for cycles that round to 1, which is a
    // whole turn, that is step 0.
    const double scaled = std::round(cycles * kTwoPow64);
    return scaled >= kTwoPow64 ? 0 : static_cast<uint64_t>(scaled);
}

// The angle of phase n x step: unsigned products wrap modulo 2^64, a whole number of cycles.
double Angle(uint64_t n, uint64_t step) { return static_cast<double>(n * step) * kPhaseUnit; }

uint64_t Mix(uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A unit-variance, zero-mean value that depends only on (seed, n): the sum of four uniform
// values (close to normal, bounded at 3.5 sigma), from one hash instead of logarithms and roots.
double Gaussian(uint64_t seed, uint64_t n) {
    const uint64_t h = Mix(seed ^ Mix(n));
    const double sum = static_cast<double>((h & 0xFFFF) + ((h >> 16) & 0xFFFF) + ((h >> 32) & 0xFFFF) + (h >> 48));
    constexpr double kUnit = 1.0 / 65536.0;
    constexpr double kSqrt3 = 1.7320508075688772;
    return (sum * kUnit - 2.0 + 2.0 * kUnit) * kSqrt3;
}

}  // namespace

SignalSpec CleanTone(double toneRelative, double amplitudeDbfs) {
    SignalSpec signalSpec;
    signalSpec.toneRelative = toneRelative;
    signalSpec.amplitudeDbfs = amplitudeDbfs;
    signalSpec.noiseDbfs = kSignalOff;
    signalSpec.harmonicsDbc.fill(kSignalOff);
    return signalSpec;
}

AnalogSignal::AnalogSignal(const SignalSpec& signalSpec, uint32_t sampleRateSps)
    : step1_(PhaseStep(signalSpec.toneHz, signalSpec.toneRelative, sampleRateSps)),
      step2_(PhaseStep(signalSpec.tone2Hz, signalSpec.tone2Relative, sampleRateSps)),
      amplitude1_(Linear(signalSpec.amplitudeDbfs)),
      noiseRms_(Linear(signalSpec.noiseDbfs) / std::numbers::sqrt2),
      offset_(signalSpec.offsetFs),
      seed_(signalSpec.seed) {
    if (signalSpec.tone2Hz > 0.0 || signalSpec.tone2Relative > 0.0) amplitude2_ = Linear(signalSpec.amplitude2Dbfs);
    for (size_t k = 0; k < harmonics_.size(); ++k) {
        harmonics_[k] = amplitude1_ * Linear(signalSpec.harmonicsDbc[k]);
        if (harmonics_[k] != 0.0) highestHarmonic_ = static_cast<int>(k) + 2;
    }
}

double AnalogSignal::Value(uint64_t n) const {
    const double theta = Angle(n, step1_);
    const double s1 = std::sin(theta);
    const double c1 = std::cos(theta);
    double x = offset_ + amplitude1_ * s1;
    double s = s1;
    double c = c1;
    for (int k = 2; k <= highestHarmonic_; ++k) {
        const double sk = s * c1 + c * s1;  // sin(k theta) from sin and cos of (k-1) theta
        const double ck = c * c1 - s * s1;
        s = sk;
        c = ck;
        x += harmonics_[static_cast<size_t>(k - 2)] * s;
    }
    if (amplitude2_ != 0.0) {
        x += amplitude2_ * std::sin(Angle(n, step2_));
    }
    if (noiseRms_ != 0.0) x += noiseRms_ * Gaussian(seed_, n);
    return x;
}

}  // namespace qvtr::sim
