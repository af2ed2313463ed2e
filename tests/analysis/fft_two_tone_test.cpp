// Two-tone analysis on generated records with known tones and intermodulation products.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "dal/analysis/fft_two_tone.h"
#include "dal/core/catalog/device_manager.h"
#include "dal/core/status/api_error_code.h"
#include "signal_support.h"

namespace qvtr {
namespace {

using test::Tone;

// The engine reports its values as integers scaled by 100000, so 1234567 reads as 12.34567.
double Fixed(int32_t v) { return v / 100000.0; }
// Converts an amplitude ratio to decibels, e.g. 0.5 gives about -6.02 dB.
double Db20(double ratio) { return 20.0 * std::log10(ratio); }

class TwoTone : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(catalogue_.SelectPartNo("TQS7430D-10"), API_OK); }  // 16 bits, signed

    // The record is synthesised with seed 3 and no offset, then quantised to 16-bit two's
    // complement to match the part selected in SetUp. It is packed into that part's raw words and
    // analysed from offset 0 over n samples; the engine's status is returned.
    int32_t Run(const std::vector<Tone>& tones, uint32_t n, double fs, double noise) {
        const std::vector<int32_t> codes =
            test::Quantise(test::SynthesiseRecord(n, fs, tones, 0.0, noise, 3), 16, true);
        const std::vector<uint8_t> raw = test::PackRaw(codes, *catalogue_.GetActiveAttr());
        return engine_.PerformCalculation(fs, raw.data(), 0, n);
    }
    std::vector<double> Metrics() {
        int32_t count = 0;
        const int32_t* m = engine_.GetMetrics(count);
        std::vector<double> out(count);
        for (int32_t i = 0; i < count; ++i) out[i] = Fixed(m[i]);
        return out;
    }
    // The pointer-to-member getter lets one conversion serve GetImdnDb, GetImt and both PSD
    // getters, each of which reports its length through the reference.
    std::vector<double> Array(const int32_t* (FFT_TwoTone::*getter)(int32_t&)) {
        int32_t count = 0;
        const int32_t* p = (engine_.*getter)(count);
        std::vector<double> out(count);
        for (int32_t i = 0; i < count; ++i) out[i] = Fixed(p[i]);
        return out;
    }

    DeviceManager catalogue_;
    // engine_ is built with a reference to catalogue_, so it must stay declared after catalogue_
    // to be constructed after it.
    FFT_TwoTone engine_{catalogue_};
};

// 2^15, the magnitude of the most negative 16-bit code; dBFS figures below are taken relative to
// it.
constexpr double kFullScale = 32768.0;

TEST_F(TwoTone, TonesProductsAndNoiseMatchTheirInjectedLevels) {
    const uint32_t n = 16384;
    const double fs = 1000.0;
    const double f1 = test::CoherentKhz(1499, n, fs);
    const double f2 = test::CoherentKhz(1801, n, fs);
    const double a1 = kFullScale * std::pow(10.0, -7.0 / 20.0);
    const double a2 = kFullScale * std::pow(10.0, -6.5 / 20.0);  // tone 2 the stronger
    // Product levels are in dBc relative to tone 1's amplitude a1, not to the stronger tone 2.
    const double imdDbc[kProductCount] = {-70.0, -75.0, -80.0, -78.0, -82.0, -85.0};
    // This order is the order in which the engine reports products, so index i of GetImt and
    // GetImdnDb matches entry i here.
    const double nominal[kProductCount] = {f1 + f2, f2 - f1, 2 * f1 - f2, 2 * f1 + f2, 2 * f2 - f1, 2 * f2 + f1};
    std::vector<Tone> tones{{f1, a1, 0.1}, {f2, a2, 1.3}};
    double productPower = 0.0;
    // Each product is injected as its own tone, and its power a^2/2 is summed for the TIMD
    // expectation.
    for (int i = 0; i < kProductCount; ++i) {
        const double a = a1 * std::pow(10.0, imdDbc[i] / 20.0);
        tones.push_back({nominal[i], a, 0.5 * i});
        productPower += a * a / 2.0;
    }
    const double noise = 0.3;
    ASSERT_TRUE(IsApiSuccess(Run(tones, n, fs, noise)));

    // The Gaussian variance (0.09) plus the 1/12 rounding noise of the quantiser.
    const double noisePower = noise * noise + 1.0 / 12.0;
    const std::vector<double> m = Metrics();
    EXPECT_NEAR(m[kFft2Fund1], f1, 1e-4);
    EXPECT_NEAR(m[kFft2Fund2], f2, 1e-4);
    EXPECT_NEAR(m[kFft2Signal1], Db20(a1 / kFullScale), 0.01);
    EXPECT_NEAR(m[kFft2Signal2], Db20(a2 / kFullScale), 0.01);
    EXPECT_NEAR(m[kFft2Snr1], 10.0 * std::log10(a1 * a1 / 2.0 / noisePower), 0.3);
    EXPECT_NEAR(m[kFft2Snr2], 10.0 * std::log10(a2 * a2 / 2.0 / noisePower), 0.3);
    EXPECT_NEAR(m[kFft2Timd], 10.0 * std::log10(productPower / (a1 * a1 / 2.0)), 0.3);
    // The strongest spur is the -70 dBc product, so SFDR is 70 dB.
    EXPECT_NEAR(m[kFft2Sfdr], 70.0, 0.3);
    // Tone 1's dBFS level minus its SNR, minus the FFT gain 10 log10(n/2); 8192 bins gives about
    // 39.1 dB.
    const double floor =
        Db20(a1 / kFullScale) - 10.0 * std::log10(a1 * a1 / 2.0 / noisePower) - 10.0 * std::log10(n / 2);
    EXPECT_NEAR(m[kFft2NoiseFloor], floor, 0.3);

    const std::vector<double> imd = Array(&FFT_TwoTone::GetImdnDb);
    const std::vector<double> imt = Array(&FFT_TwoTone::GetImt);
    ASSERT_EQ(imd.size(), 6u);
    for (int i = 0; i < kProductCount; ++i) {
        EXPECT_NEAR(imd[i], imdDbc[i], 0.3) << "product " << i;
        EXPECT_NEAR(imt[i], nominal[i], 1e-3) << "product " << i;
    }
    EXPECT_EQ(Array(&FFT_TwoTone::GetInputPSD).size(), n / 2);
    EXPECT_EQ(Array(&FFT_TwoTone::GetSignal2PSD).size(), n / 2);
}

TEST_F(TwoTone, ProductAtNyquistKeepsItsPower) {
    // 2 f2 - f1 lands exactly on fs/2, where a product is a(-1)^i with power a^2.
    const uint32_t n = 16384;
    const double fs = 1000.0;
    const double f1 = test::CoherentKhz(2000, n, fs);
    const double f2 = test::CoherentKhz(5096, n, fs);
    const double a = 0.4 * kFullScale;
    // The product sits at -80 dB relative to amplitude a; with the power rule at fs/2, the
    // expected level is -80 + 3.01, about -77.0 dBc.
    const double product = a * 1e-4;
    ASSERT_TRUE(
        IsApiSuccess(Run({{f1, a, 0.2}, {f2, a, 0.9}, {fs / 2.0, product, std::numbers::pi / 2.0}}, n, fs, 0.5)));
    EXPECT_NEAR(Array(&FFT_TwoTone::GetImt)[4], fs / 2.0, 1e-6);
    EXPECT_NEAR(Array(&FFT_TwoTone::GetImdnDb)[4], 10.0 * std::log10(product * product / (a * a / 2.0)), 0.3);
}

TEST_F(TwoTone, ProductsFoldIntoTheFirstNyquistZone) {
    // At 1000 ksps, 300 and 400 kHz: products at 300, 100, 200, 0 (1000 - 1000), 500 and -100
    // (1000 - 1100) kHz; the one that folds onto DC is fitted as a cosine, not a division by 0.
    ASSERT_TRUE(IsApiSuccess(Run({{300.0, 12000.0, 0.0}, {400.0, 12000.0, 0.4}}, 16384, 1000.0, 1.0)));
    const std::vector<double> imt = Array(&FFT_TwoTone::GetImt);
    // A negative fold keeps its sign: 2 f2 + f1 = 1100 kHz is reported as -100, not 100.
    const double expected[kProductCount] = {300.0, 100.0, 200.0, 0.0, 500.0, -100.0};
    for (int i = 0; i < kProductCount; ++i) EXPECT_NEAR(imt[i], expected[i], 1e-3) << "product " << i;
    // No products are injected here, so each level is only the noise left in its bin.
    for (const double v : Array(&FFT_TwoTone::GetImdnDb)) {
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_LT(v, -60.0);
    }
}

// The tones are given higher first, yet tone 1 is the 90 kHz one, and its level follows that
// tone's 8000-code amplitude.
TEST_F(TwoTone, ToneOneIsTheLowerAndAMissingSecondToneIsStillReported) {
    ASSERT_TRUE(IsApiSuccess(Run({{110.0, 20000.0, 0.0}, {90.0, 8000.0, 1.0}}, 8192, 1000.0, 1.0)));
    EXPECT_NEAR(Metrics()[kFft2Fund1], 90.0, 1e-4);
    EXPECT_NEAR(Metrics()[kFft2Fund2], 110.0, 1e-4);
    EXPECT_NEAR(Metrics()[kFft2Signal1], Db20(8000.0 / kFullScale), 0.01);

    // One tone only: tone 2 is the strongest remnant, far below tone 1.
    const int32_t status = Run({{90.0, 20000.0, 0.0}}, 8192, 1000.0, 1.0);
    EXPECT_TRUE(IsApiSuccess(status)) << status;
    const std::vector<double> m = Metrics();
    // min is used because the check holds whichever slot reports the remnant.
    EXPECT_LT(std::min(m[kFft2Signal1], m[kFft2Signal2]), Db20(20000.0 / kFullScale) - 60.0);
}

// The cases are zero samples, a zero sample rate and silence with no tones or noise; after the
// last failure every metric reads 0.
TEST_F(TwoTone, FailuresReturnAlgorithmError) {
    const uint8_t none[2] = {};
    EXPECT_EQ(engine_.PerformCalculation(1000.0, none, 0, 0), API_ERR_ALGORITHM);
    EXPECT_EQ(Run({{90.0, 20000.0, 0.0}, {110.0, 20000.0, 0.0}}, 4096, 0.0, 1.0), API_ERR_ALGORITHM);
    EXPECT_EQ(Run({}, 4096, 1000.0, 0.0), API_ERR_ALGORITHM);  // silence
    for (const double v : Metrics()) EXPECT_EQ(v, 0.0);
}

// One code per line goes into input_samples_01.csv. RunFileTestIn then writes metrics_fft_01.txt,
// whose sixteen lines must start with these labels in this order and end there.
TEST_F(TwoTone, FileSelfTestWritesLabelledMetrics) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qvtr_fft2_selftest";
    std::filesystem::create_directories(folder);
    const std::vector<int32_t> codes = test::Quantise(
        test::SynthesiseRecord(2048, 1000.0, {{90.0, 12000.0, 0.0}, {110.0, 12000.0, 0.3}}, 0.0, 1.0), 16, true);
    {
        std::ofstream csv(folder / "input_samples_01.csv");
        for (const int32_t c : codes) csv << c << "\n";
    }
    EXPECT_TRUE(IsApiSuccess(engine_.RunFileTestIn(folder)));
    std::ifstream out(folder / "metrics_fft_01.txt");
    const char* labels[] = {
        "Offset = ",  "Noise_floor = ", "Fund1 = ", "Fund2 = ", "Signal1 = ", "Signal2 = ", "Sfdr_db = ", "TIMD_db = ",
        "Snr1_db = ", "Snr2_db = ",     "IMF1 = ",  "IMF2 = ",  "IMF3 = ",    "IMF4 = ",    "IMF5 = ",    "IMF6 = "};
    std::string line;
    for (const char* label : labels) {
        ASSERT_TRUE(std::getline(out, line));
        // rfind with position 0 checks only for a prefix, so a label found later in the line does
        // not pass.
        EXPECT_EQ(line.rfind(label, 0), 0u) << line;
    }
    EXPECT_FALSE(std::getline(out, line));
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace qvtr
