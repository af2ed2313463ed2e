/*
 * Builds plot inputs for a 12-bit part from fixed formulas and fixed random seeds: a noisy sine of
 * codes, a spectrum with a fundamental and six harmonics, sine-shaped INL with noisy DNL, a sine's
 * histogram and one fixed two-byte sample. With the same standard library, each call gives the
 * same values on every run, so screenshots can be compared.
 */
#include "synthetic_plots.h"

#include <cmath>
#include <numbers>
#include <random>

namespace vrlgui::synthetic {

namespace {

constexpr int resolution = 12;
constexpr double vref = 2.5;
// ±2.5 V spread over 4096 codes: 5 / 4096 ≈ 1.22 mV per code.
constexpr double lsb = 2.0 * vref / 4096.0;
constexpr double amplitude = 1800.0;

}  // namespace

CodesPlotInput codes(int sampleCount) {
    CodesPlotInput input;
    input.sampleCount = sampleCount;
    input.rateKsps = 1000.0;
    input.lsb = lsb;
    input.minCode = -2048;
    input.maxCode = 2047;
    input.resolution = resolution;
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 4.0);
    input.displayedCodes.resize(static_cast<std::size_t>(sampleCount));
    // 16 periods across the default 16384 samples. An amplitude of 1800 plus noise stays inside
    // -2048 to 2047.
    const double cycles = 16.0 / 16384.0;
    for (int i = 0; i < sampleCount; ++i) {
        input.displayedCodes[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(
            std::lround(amplitude * std::sin(2.0 * std::numbers::pi * cycles * i) + noise(random)));
    }
    return input;
}

FftPlotInput spectrum(int bins) {
    FftPlotInput input;
    input.rateKsps = 1000.0;
    input.measured = true;
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0.0, 3.0);
    // Bins run evenly from 0 to 500, half of the 1000 ksps rate, with the last bin at 500.
    const double step = 500.0 / (bins - 1);
    // With 8192 bins the step is 500 / 8191 ≈ 0.061, so the fundamental sits near 61.04 and the
    // seventh harmonic near 427, still below 500.
    const double fundamental = step * 1000;  // on a bin
    for (int i = 0; i < bins; ++i) {
        const double f = i * step;
        double power = -118.0 + noise(random);
        for (int h = 1; h <= 7; ++h) {
            const double centre = fundamental * h;
            const double tone = h == 1 ? -1.0 : -75.0 - 6.0 * h;
            // Each tone is a triangle that falls 12 dB per bin from its peak, over a noise floor
            // near -118. The fundamental peaks at -1 and harmonic h at -75 - 6h, for example -87
            // for h = 2.
            power = std::max(power, tone - 12.0 * std::abs(f - centre) / step);
        }
        input.spectrumFreq.push_back(f);
        input.inputPSD.push_back(power);
        input.signalPSD.push_back(power - 6.0);
    }
    input.noiseFloor = -112.0;
    input.fundFreq = fundamental;
    input.fundPower = -1.0;
    for (int h = 2; h <= 7; ++h) {
        input.harmonicsFreq.push_back(fundamental * h);
        input.harmonicsTones.push_back(-75.0 - 6.0 * h);
    }
    return input;
}

LinearityPlotInput linearity(Argb seriesColor) {
    LinearityPlotInput input;
    input.resolution = resolution;
    input.minCode = -2048;
    input.maxCode = 2048;
    input.seriesColor = seriesColor;
    std::mt19937 random(5);
    std::normal_distribution<double> noise(0.0, 0.08);
    for (int i = 0; i < 4096; ++i) {
        // One INL sine period of 1.2 codes across the 4096 codes, plus noise. DNL is noise with a
        // spread of 0.16.
        input.inl.push_back(1.2 * std::sin(2.0 * std::numbers::pi * i / 4096.0) + noise(random));
        input.dnl.push_back(noise(random) * 2.0);
    }
    return input;
}

HistogramPlotInput histogram() {
    HistogramPlotInput input;
    for (int code = -2048; code < 2048; ++code) {
        // A sine's code histogram: the count 40 / sqrt(1 - u²) rises from 40 at code 0 toward the
        // peaks. Codes at or beyond ±1800 are skipped, which keeps -1799 to 1799.
        const double u = code / amplitude;
        if (std::abs(u) >= 1.0) {
            continue;
        }
        input.codes.push_back(code);
        input.counts.push_back(std::floor(40.0 / std::sqrt(1.0 - u * u)));
    }
    return input;
}

BytePlotInput lastSample() {
    BytePlotInput input;
    input.resolution = resolution;
    input.byteCount = 2;
    input.defaultResolution = 16;
    input.sampleBytes = {0xA5, 0xCA};
    return input;
}

}  // namespace vrlgui::synthetic
