// Single-tone analysis on generated records whose figures are known analytically.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dal/analysis/fft_single_tone.h"
#include "dal/analysis/fft_window.h"
#include "dal/core/catalog/device_manager.h"
#include "dal/core/status/api_error_code.h"
#include "signal_support.h"

namespace qvtr {
namespace {

using test::Tone;

// Feeds FFT_SingleTone records with known tones, harmonics, noise and offsets, quantised and
// packed for a chosen catalogue part. It checks metrics, arrays, offsets, settings, warnings and
// error paths against closed-form figures from test::Expect. The SingleTone fixture holds one
// DeviceManager and an engine built on it. Select must run before a record is packed, because
// PackRaw uses the active part's attributes and MidScale and FullScale follow the part's bits and
// coding. Fixed, Metrics, Offset and Array copy the engine's ×100000 integer results back out
// after each PerformCalculation.
double Fixed(int32_t v) { return v / 100000.0; }

// A catalogue part name with its resolution and whether its codes are two's complement.
struct Part {
    const char* name;
    int bits;
    bool twos;
};
constexpr Part k12Unsigned{"TQS7410-10", 12, false};
constexpr Part k16Signed{"TQS7430D-10", 16, true};
constexpr Part k16Unsigned{"TQS7430-10", 16, false};
constexpr Part k24Signed{"TQD824R", 24, true};

class SingleTone : public ::testing::Test {
protected:
    void Select(const Part& part) {
        ASSERT_EQ(catalogue_.SelectPartNo(part.name), API_OK);
        part_ = part;
    }
    // Unsigned codes centre at 2^(bits-1), e.g. 32768 for 16 bits, and two's complement at 0;
    // FullScale is that same power of two, the largest amplitude about the centre.
    double MidScale() const { return part_.twos ? 0.0 : std::ldexp(1.0, part_.bits - 1); }
    double FullScale() const { return std::ldexp(1.0, part_.bits - 1); }

    int32_t Run(const std::vector<int32_t>& codes, double fs) {
        const std::vector<uint8_t> raw = test::PackRaw(codes, *catalogue_.GetActiveAttr());
        // The raw bytes start at offset 0, and the record length is the number of codes.
        return engine_.PerformCalculation(fs, raw.data(), 0, static_cast<uint32_t>(codes.size()));
    }
    // Tone of amplitude a (codes) with harmonics (amplitudes, orders 2 upward) and noise.
    int32_t RunTone(uint32_t n, double fs, double f, double a, const std::vector<double>& harmonics, double noise,
                    double offset = 0.0) {
        std::vector<Tone> tones{{f, a, 0.7}};
        // Entry h becomes order h + 2 at (h + 2)·f even when its amplitude is 0, so positions stay
        // aligned with orders.
        for (size_t h = 0; h < harmonics.size(); ++h) tones.push_back({(h + 2) * f, harmonics[h], 0.3 * h});
        const std::vector<double> analog = test::SynthesiseRecord(n, fs, tones, MidScale() + offset, noise, 7);
        return Run(test::Quantise(analog, part_.bits, part_.twos), fs);
    }
    std::vector<double> Metrics() {
        int32_t count = 0;
        const int32_t* m = engine_.GetMetrics(count);
        std::vector<double> out(count);
        for (int32_t i = 0; i < count; ++i) out[i] = Fixed(m[i]);
        return out;
    }
    double Offset() {
        int32_t whole = 0;
        int32_t fraction = 0;
        engine_.GetOffset(whole, fraction);
        // e.g. whole -3 and fraction -25000 give -3.25.
        return whole + fraction / 100000.0;
    }
    // getter points to an engine member returning a buffer and its length; the buffer is copied so
    // the result survives later runs.
    std::vector<int32_t> Array(const int32_t* (FFT_SingleTone::*getter)(int32_t&)) {
        int32_t count = 0;
        const int32_t* p = (engine_.*getter)(count);
        return std::vector<int32_t>(p, p + count);
    }

    DeviceManager catalogue_;
    // Built from catalogue_, which is declared first and so exists by then.
    FFT_SingleTone engine_{catalogue_};
    Part part_{k16Signed};
};

struct ToneCase {
    const char* label;
    Part part;
    uint32_t n;
    double fs;
    double f;
    double amplitudeDbfs;
    std::vector<double> hdDbc;  // orders 2 upward; 0 for none
    double noiseRms;
    double sfdrTolerance;  // peak-bin SFDR of a non-coherent tone carries the window's scalloping
};

void PrintTo(const ToneCase& c, std::ostream* os) { *os << c.label; }

class SingleToneCases : public SingleTone, public ::testing::WithParamInterface<ToneCase> {};

TEST_P(SingleToneCases, MetricsMatchTheAnalyticValues) {
    const ToneCase& c = GetParam();
    Select(c.part);
    // e.g. -1 dBFS on a 16-bit part is 32768·10^(-1/20) ≈ 29205 codes.
    const double a = FullScale() * std::pow(10.0, c.amplitudeDbfs / 20.0);
    std::vector<double> harmonics;
    // An entry of 0 dBc means no harmonic, so its amplitude stays 0 rather than becoming a·10^0 =
    // a.
    for (const double hd : c.hdDbc) harmonics.push_back(hd == 0.0 ? 0.0 : a * std::pow(10.0, hd / 20.0));
    const int32_t status = RunTone(c.n, c.fs, c.f, a, harmonics, c.noiseRms, 0.0);
    ASSERT_TRUE(IsApiSuccess(status)) << status;

    // 1/12 LSB² is the noise power of rounding to whole codes, added to the synthesised noise
    // power.
    const test::ExpectedMetrics e = test::Expect(a, harmonics, c.noiseRms * c.noiseRms + 1.0 / 12.0, c.part.bits);
    const std::vector<double> m = Metrics();
    EXPECT_NEAR(m[kFftSnr], e.snr, 0.3);
    EXPECT_NEAR(m[kFftSinad], e.sinad, 0.3);
    EXPECT_NEAR(m[kFftThd], e.thd, 0.3);
    EXPECT_NEAR(m[kFftSfdr], e.sfdr, c.sfdrTolerance);
    EXPECT_NEAR(m[kFftEnob], e.enob, 0.05);
    EXPECT_NEAR(m[kFftSignal], e.signalDbfs, 0.01);
    EXPECT_NEAR(m[kFftFundamental], c.f, 1e-4);
    // The fitted constant carries the noise's share of DC.
    EXPECT_NEAR(Offset(), MidScale(), 0.02 + 4.0 * c.noiseRms / std::sqrt(c.n / 3.0));
    // Noise spread evenly over n/2 bins lies 10·log10(n/2) below the total, about 39.1 dB for n =
    // 16384.
    const double floor = e.signalDbfs - e.snr - 10.0 * std::log10(c.n / 2.0);
    EXPECT_NEAR(m[kFftNoiseFloor], floor, 0.3);

    const std::vector<int32_t> hdn = Array(&FFT_SingleTone::GetHdnDb);
    // Six orders, 2 through 7, are published whatever the case supplies.
    ASSERT_EQ(hdn.size(), 6u);
    for (size_t h = 0; h < c.hdDbc.size(); ++h) {
        if (c.hdDbc[h] != 0.0) {
            EXPECT_NEAR(Fixed(hdn[h]), c.hdDbc[h], 0.2) << "order " << h + 2;
        }
    }
}

// Each case gives part, length, rate, tone, amplitude, harmonic levels, noise rms and SFDR
// tolerance; its label becomes the test name.
INSTANTIATE_TEST_SUITE_P(
    Records, SingleToneCases,
    ::testing::Values(
        ToneCase{"coherent_12bit_unsigned",
                 k12Unsigned,
                 16384,
                 1000.0,
                 test::CoherentKhz(1013, 16384, 1000.0),
                 -1.0,
                 {-65.0, -70.0},
                 0.3,
                 0.3},
        ToneCase{
            "noncoherent_16bit_signed", k16Signed, 16384, 1000.0, 123.4567, -0.5, {-90.0, -85.0, 0.0, -95.0}, 1.0, 1.2},
        ToneCase{"coherent_24bit",
                 k24Signed,
                 16384,
                 153.6,
                 test::CoherentKhz(2011, 16384, 153.6),
                 -1.0,
                 {0.0, -110.0},
                 16.0,
                 0.3},
        ToneCase{"noncoherent_24bit_two_harmonics", k24Signed, 8192, 153.6, 17.03, -3.0, {-100.0, -105.0}, 20.0, 1.2},
        // Any length is taken, not only a power of two.
        ToneCase{"noncoherent_16bit_1000_samples", k16Signed, 1000, 1000.0, 123.4567, -0.5, {-80.0}, 1.0, 1.2}),
    [](const ::testing::TestParamInfo<ToneCase>& info) { return std::string(info.param.label); });

TEST_F(SingleTone, IdealQuantiserGivesTheTextbookSnr) {
    for (const Part& part : {k12Unsigned, k16Signed, k24Signed}) {
        Select(part);
        // One code below full scale keeps the tone inside the code range. The textbook 6.02·bits +
        // 1.76, about 74 dB for 12 bits, is lowered by that back-off.
        const double a = FullScale() - 1.0;
        ASSERT_TRUE(IsApiSuccess(RunTone(16384, 1000.0, test::CoherentKhz(1999, 16384, 1000.0), a, {}, 0.0)));
        const double textbook = 6.02 * part.bits + 1.76 + 20.0 * std::log10(a / FullScale());
        EXPECT_NEAR(Metrics()[kFftSnr], textbook, 0.3) << part.name;
        EXPECT_NEAR(Metrics()[kFftEnob], part.bits, 0.1) << part.name;
    }
}

TEST_F(SingleTone, WindowsAllMeasureTheSameNonCoherentTone) {
    Select(k16Signed);
    // 0.9 of full scale with noise rms 2, so a noise power of 4 plus the quantiser's 1/12.
    const double a = 0.9 * FullScale();
    const test::ExpectedMetrics e = test::Expect(a, {}, 4.0 + 1.0 / 12.0, 16);
    for (int32_t window : {fwRectangular, fwBlackman, fwHamming, fwHann, fwKaiser}) {
        engine_.SetActiveWindow(window);
        // SNR and signal must agree within 0.3 and 0.01 dB whichever window is active.
        ASSERT_TRUE(IsApiSuccess(RunTone(8192, 1000.0, 77.777, a, {}, 2.0))) << window;
        EXPECT_NEAR(Metrics()[kFftSnr], e.snr, 0.3) << window;
        EXPECT_NEAR(Metrics()[kFftSignal], e.signalDbfs, 0.01) << window;
    }
}

TEST_F(SingleTone, HarmonicFoldingNearDcLeavesTheOffsetOutOfTheDistortion) {
    // Unsigned part, mid-scale offset 32768: the fifth harmonic of 200.04 kHz folds to 0.2 kHz.
    Select(k16Unsigned);
    const double a = 0.8 * FullScale();
    // 1e-4 of the amplitude is -80 dBc, placed in the fourth slot, order 5; 0.2 kHz at 1000/16384
    // per bin is about 3.3 bins.
    const double hd5 = a * 1e-4;  // -80 dBc
    const int32_t status = RunTone(16384, 1000.0, 200.04, a, {0.0, 0.0, 0.0, hd5}, 1.0, 12.5);
    ASSERT_TRUE(IsApiSuccess(status)) << status;
    const std::vector<double> m = Metrics();
    EXPECT_NEAR(m[kFftThd], -80.0, 0.3);
    EXPECT_NEAR(Fixed(Array(&FFT_SingleTone::GetHdnDb)[3]), -80.0, 0.3);
    // The harmonic three bins from DC shares a few percent of itself with the constant.
    EXPECT_NEAR(Offset(), 32768.0 + 12.5, 0.25);
    EXPECT_NEAR(m[kFftSignal], test::Expect(a, {}, 1.0, 16).signalDbfs, 0.01);
}

TEST_F(SingleTone, HarmonicFrequenciesArePublishedAtTheirPeakBins) {
    Select(k12Unsigned);
    const uint32_t n = 16384;
    const uint32_t cycles = 1013;
    const double a = 0.9 * FullScale();
    ASSERT_TRUE(IsApiSuccess(RunTone(n, 1000.0, test::CoherentKhz(cycles, n, 1000.0), a,
                                     {a * 1e-3, a * 1e-3, a * 1e-3, a * 1e-3, a * 1e-3, a * 1e-3}, 0.2)));
    const std::vector<int32_t> freq = Array(&FFT_SingleTone::GetHarmonicFreq);
    for (uint32_t u = 2; u <= 7; ++u) {
        // Harmonic u of a tone in bin 1013 lands in bin u·1013 mod n, mirrored above n/2. It is
        // published as bin·fs/n ×100000, e.g. order 2 is 2026·1000/16384 ≈ 123.657.
        uint32_t bin = u * cycles % n;
        if (bin > n / 2) bin = n - bin;
        EXPECT_EQ(freq[u - 2], static_cast<int32_t>(std::lround(bin * 1000.0 / n * 100000.0))) << "order " << u;
    }
    int32_t count = 0;
    const int32_t* axis = engine_.GetFreqSpectrum(count);
    // The axis has n/2 entries; entry 1 is one bin, 1000/16384 ≈ 0.0610352, or 6103.5 rounded to
    // 6104.
    ASSERT_EQ(count, 8192);
    EXPECT_EQ(axis[1], 6104);
}

TEST_F(SingleTone, OffsetTravelsAsIntegerAndSignedFraction) {
    Select(k16Signed);
    ASSERT_TRUE(IsApiSuccess(RunTone(16384, 1000.0, 123.4567, 20000.0, {}, 0.5, -3.25)));
    int32_t whole = 0;
    int32_t fraction = 0;
    engine_.GetOffset(whole, fraction);
    // An offset of -3.25 comes back as -3 and a fraction near -25000, with noise allowing 1500
    // either way.
    EXPECT_EQ(whole, -3);
    EXPECT_NEAR(fraction, -25000, 1500);
}

TEST_F(SingleTone, FailuresReturnAlgorithmErrorAndPublishNoMetrics) {
    Select(k16Signed);
    ASSERT_TRUE(IsApiSuccess(RunTone(4096, 1000.0, 123.4567, 20000.0, {}, 0.5)));
    const std::vector<int32_t> goodPsd = Array(&FFT_SingleTone::GetInputPSD);

    // Silence: no noise to measure.
    EXPECT_EQ(Run(std::vector<int32_t>(4096, 0), 1000.0), API_ERR_ALGORITHM);
    // A failed run zeroes every published metric.
    for (const double v : Metrics()) EXPECT_EQ(v, 0.0);
    EXPECT_EQ(Array(&FFT_SingleTone::GetInputPSD), goodPsd);  // curves keep the last success

    // Zero and negative sample rates are refused.
    EXPECT_EQ(RunTone(4096, 0.0, 123.0, 20000.0, {}, 0.5), API_ERR_ALGORITHM);
    EXPECT_EQ(RunTone(4096, -1000.0, 123.0, 20000.0, {}, 0.5), API_ERR_ALGORITHM);

    const uint8_t none[2] = {};
    // An empty record fails and also empties the curves and the frequency axis, unlike the silent
    // record above.
    EXPECT_EQ(engine_.PerformCalculation(1000.0, none, 0, 0), API_ERR_ALGORITHM);
    EXPECT_TRUE(Array(&FFT_SingleTone::GetInputPSD).empty());
    int32_t count = -1;
    engine_.GetFreqSpectrum(count);
    EXPECT_EQ(count, 0);

    // Zones as wide as the spectrum: bins stay inside it and no noise bin is left.
    ASSERT_EQ(engine_.SetDcLeakage(INT32_MAX, 1), API_OK);
    EXPECT_TRUE(IsApiSuccess(RunTone(4096, 1000.0, 123.4567, 20000.0, {}, 0.5)));  // noise above the tone
    ASSERT_EQ(engine_.SetSpectralLeakage(INT32_MAX, 1), API_OK);
    // With both zones at INT32_MAX no bin is left for noise, and the run fails.
    EXPECT_EQ(RunTone(4096, 1000.0, 123.4567, 20000.0, {}, 0.5), API_ERR_ALGORITHM);
}

TEST_F(SingleTone, QualityWarningsKeepTheResults) {
    Select(k16Signed);
    // Tone buried in noise: fewer than 30 dB above the noise floor per bin.
    EXPECT_EQ(RunTone(16384, 1000.0, 123.4567, 10.0, {}, 100.0), API_WARN_FFT_UNDETECTABLE);
    EXPECT_NE(Metrics()[kFftSignal], 0.0);

    // A tone at fs/4 of integer amplitude has exact codes: no noise left, floor far below -200.
    std::vector<int32_t> codes(4096);
    // 0, 30000, 0, -30000 repeats every 4 samples: a sine at fs/4 = 250 with exact integer codes.
    const int32_t pattern[4] = {0, 30000, 0, -30000};
    for (size_t i = 0; i < codes.size(); ++i) codes[i] = pattern[i % 4];
    EXPECT_EQ(Run(codes, 1000.0), API_WARN_NOISE_FLOOR_LOW);
    // A warning still publishes the results, so the floor and the fundamental are available.
    EXPECT_LT(Metrics()[kFftNoiseFloor], -200.0);
    EXPECT_NEAR(Metrics()[kFftFundamental], 250.0, 1e-5);
}

TEST_F(SingleTone, LeakageSettingsRefuseBadValues) {
    int32_t out = 0;
    // A zero value, a zero second argument and a negative second argument are refused.
    // GetDcLeakage at scale 10000 still reports 20000 afterwards.
    EXPECT_EQ(engine_.SetDcLeakage(0, 10000), API_ERR_INVALID_INPUT);
    EXPECT_EQ(engine_.SetDcLeakage(5, 0), API_ERR_INVALID_INPUT);
    EXPECT_EQ(engine_.SetSpectralLeakage(5, -2), API_ERR_INVALID_INPUT);
    ASSERT_EQ(engine_.GetDcLeakage(out, 10000), API_OK);
    EXPECT_EQ(out, 20000);  // the default, untouched by the refusals

    ASSERT_EQ(engine_.SetSpectralLeakage(3 * 10000, 10000), API_OK);
    ASSERT_EQ(engine_.GetSpectralLeakage(out, 10000), API_OK);
    EXPECT_EQ(out, 30000);
    out = 7;
    // At scale 2^30 the stored 3 would be 3·2^30, beyond int32; the call is refused and out keeps
    // 7.
    EXPECT_EQ(engine_.GetSpectralLeakage(out, 1 << 30), API_ERR_INVALID_INPUT);
    EXPECT_EQ(out, 7);

    // The window number is stored as given, even outside 0..4.
    engine_.SetActiveWindow(9);
    EXPECT_EQ(engine_.GetActiveWindow(), 9);
    EXPECT_EQ(engine_.GetRealOutputValuesMultiplier(), 100000);
}

TEST_F(SingleTone, InputSamplesComeBackAsAnalysed) {
    Select(k16Signed);
    // Two bytes per 16-bit sample; the 0xEE fill shows which bytes a call wrote.
    std::vector<uint8_t> back(2 * 5000, 0xEE);
    // Before any calculation there are no samples, and a null destination is refused.
    EXPECT_EQ(engine_.GetInputSamples(back.data(), 0, 4096), API_ERR_NO_SAMPLES);
    EXPECT_EQ(engine_.GetInputSamples(nullptr, 0, 4096), API_ERR_INVALID_INPUT);

    const std::vector<double> analog = test::SynthesiseRecord(4096, 1000.0, {{123.4567, 20000.0, 0.0}}, 0.0, 0.5);
    const std::vector<uint8_t> raw = test::PackRaw(test::Quantise(analog, 16, true), *catalogue_.GetActiveAttr());
    std::vector<uint8_t> caller(raw.size() + 6, 0);
    std::copy(raw.begin(), raw.end(), caller.begin() + 6);
    // The record sits 6 bytes into the caller's buffer, passed as the byte offset.
    ASSERT_TRUE(IsApiSuccess(engine_.PerformCalculation(1000.0, caller.data(), 6, 4096)));

    // With destination offset 2, the analysed bytes reappear starting at back[2].
    EXPECT_EQ(engine_.GetInputSamples(back.data(), 2, 4096), API_OK);
    EXPECT_TRUE(std::equal(raw.begin(), raw.end(), back.begin() + 2));
    std::fill(back.begin(), back.end(), 0xEE);
    // Asking for fewer samples than were analysed warns and writes only 100·2 = 200 bytes.
    EXPECT_EQ(engine_.GetInputSamples(back.data(), 0, 100), API_WARN_INACCURATE);
    EXPECT_TRUE(std::equal(raw.begin(), raw.begin() + 200, back.begin()));
    EXPECT_EQ(back[200], 0xEE);
    std::fill(back.begin(), back.end(), 0xEE);
    // Asking for more writes only the 4096 analysed samples, 8192 bytes.
    EXPECT_EQ(engine_.GetInputSamples(back.data(), 0, 5000), API_OK);  // only what was analysed
    EXPECT_TRUE(std::equal(raw.begin(), raw.end(), back.begin()));
    EXPECT_EQ(back[raw.size()], 0xEE);

    // A smaller record afterwards: the stored length follows it, not the buffer's capacity.
    ASSERT_TRUE(IsApiSuccess(engine_.PerformCalculation(1000.0, caller.data(), 6, 1024)));
    std::fill(back.begin(), back.end(), 0xEE);
    EXPECT_EQ(engine_.GetInputSamples(back.data(), 0, 4096), API_OK);
    // 1024 samples are 2048 bytes, so back[2048] stays unwritten.
    EXPECT_EQ(back[2048], 0xEE);
}

TEST_F(SingleTone, FileSelfTestWritesTheInputPsd) {
    Select(k16Signed);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("qvtr_fft_selftest_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder);
    // Before the CSV exists, the self-test reports invalid input.
    EXPECT_EQ(engine_.RunFileTestIn(folder), API_ERR_INVALID_INPUT);  // no input file

    const std::vector<int32_t> codes = test::Quantise(
        test::SynthesiseRecord(1024, 1000.0, {{test::CoherentKhz(101, 1024, 1000.0), 20000.0, 0.0}}, 0.0, 1.0), 16,
        true);
    {
        std::ofstream csv(folder / "input_samples_01.csv");
        // 1024 codes are written as 128 rows of 8 comma-separated values.
        for (size_t i = 0; i < codes.size(); i += 8) {
            for (size_t j = i; j < i + 8; ++j) csv << codes[j] << (j + 1 < i + 8 ? "," : "\n");
        }
    }
    EXPECT_TRUE(IsApiSuccess(engine_.RunFileTestIn(folder)));
    std::ifstream out(folder / "output_fft_01.txt");
    std::string line;
    int lines = 0;
    while (std::getline(out, line)) {
        ++lines;
        const size_t dot = line.find('.');
        ASSERT_NE(dot, std::string::npos) << line;
        EXPECT_EQ(line.size() - dot - 1, 2u) << line;
    }
    // One line per bin of the input PSD, 1024/2 = 512, each with exactly two decimals.
    EXPECT_EQ(lines, 512);

    {
        std::ofstream csv(folder / "input_samples_01.csv");
        // A non-numeric field makes the whole file invalid input.
        csv << "12,abc,7\n";
    }
    EXPECT_EQ(engine_.RunFileTestIn(folder), API_ERR_INVALID_INPUT);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace qvtr
