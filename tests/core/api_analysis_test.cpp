// The analysis families on the caller's samples, through the loaded library: a coherent tone
// against the analytic quantisation limits, the input-sample copy-back, histograms of known
// codes and a sine's INL/DNL with and without a missing code.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

#include "tests/core/api_test_support.h"

namespace qvtr::test {
namespace {

constexpr double kMultiplier = 100000.0;

// Raw little-endian 16-bit words of the given codes; parts of fewer bits carry them left-aligned.
std::vector<uint8_t> Words(const std::vector<int32_t>& codes, int shift = 0) {
    std::vector<uint8_t> raw(codes.size() * 2);
    for (size_t k = 0; k < codes.size(); ++k) {
        const auto v = static_cast<uint16_t>(static_cast<uint32_t>(codes[k]) << shift);
        raw[2 * k] = static_cast<uint8_t>(v & 0xFF);
        raw[2 * k + 1] = static_cast<uint8_t>(v >> 8);
    }
    return raw;
}

// cycles whole periods in n samples, rounded to signed codes of a 16-bit converter.
std::vector<int32_t> CoherentTone(uint32_t n, uint32_t cycles, double amplitudeDbfs) {
    const double amplitude = 32768.0 * std::pow(10.0, amplitudeDbfs / 20.0);
    std::vector<int32_t> codes(n);
    for (uint32_t k = 0; k < n; ++k) {
        codes[k] = static_cast<int32_t>(
            std::lround(amplitude * std::sin(2.0 * std::numbers::pi * cycles * k / static_cast<double>(n))));
    }
    return codes;
}

class ApiAnalysisTest : public ApiTest {
protected:
    double Scalar(decltype(&QVTR_DAL_FFT_GetSnrDb) getter) {
        int32_t value = 0;
        EXPECT_EQ(getter(&value), 0);
        return value / kMultiplier;
    }
};

TEST_F(ApiAnalysisTest, CoherentToneMeetsTheQuantisationLimit) {
    StartSim();
    Load();
    auto perform = DAL(QVTR_DAL_FFT_PerformCalculation);
    const std::vector<uint8_t> raw = Words(CoherentTone(4096, 409, -1.0));

    // The sample rate comes from the board's metadata: none without a board.
    EXPECT_NE(perform(raw.data(), 0, 4096), 0);
    EXPECT_TRUE(LogHas("FFT Single-Tone calculation cannot be performed..."));
    EXPECT_EQ(DAL(QVTR_DAL_FFT_GetInputSamples)(std::vector<uint8_t>(8).data(), 0, 4), QVTR_API_ERR_NO_SAMPLES);

    ConnectBoard();
    int32_t ksps = 0;
    ASSERT_EQ(DAL(QVTR_DAL_GetKspsSampleRate)(&ksps), QVTR_API_OK);
    EXPECT_EQ(perform(nullptr, 0, 4096), QVTR_API_ERR_INVALID_INPUT);

    // Placed behind a header of 6 bytes that must not be read as samples.
    // Built in one go: growing a 6-byte vector by insert trips a false -Warray-bounds in g++ 12.
    std::vector<uint8_t> framed(6 + raw.size(), 0x7F);
    std::copy(raw.begin(), raw.end(), framed.begin() + 6);
    ASSERT_EQ(perform(framed.data(), 6, 4096), 0);

    // 16 bits, 1 dB below full scale: SNR = 6.02 x 16 + 1.76 - 1 dB.
    const double ideal = 6.02 * 16 + 1.76 - 1.0;
    const double snr = Scalar(DAL(QVTR_DAL_FFT_GetSnrDb));
    const double sinad = Scalar(DAL(QVTR_DAL_FFT_GetSndrDb));
    EXPECT_NEAR(snr, ideal, 1.5);
    EXPECT_NEAR(sinad, ideal, 1.5);
    EXPECT_LE(sinad, snr + 1e-3);
    EXPECT_NEAR(Scalar(DAL(QVTR_DAL_FFT_GetEnob)), (sinad - 1.76) / 6.02, 0.01);
    EXPECT_NEAR(Scalar(DAL(QVTR_DAL_FFT_GetSignal)), -1.0, 0.1);
    EXPECT_NEAR(Scalar(DAL(QVTR_DAL_FFT_GetFund)), 409.0 / 4096.0 * ksps, ksps / 4096.0);
    EXPECT_GT(Scalar(DAL(QVTR_DAL_FFT_GetSfdrDb)), 90.0);

    // The block agrees with the single values and stays where it is across calls.
    const FftMetrics* first = nullptr;
    const FftMetrics* second = nullptr;
    int32_t count = 0;
    ASSERT_EQ(DAL(QVTR_DAL_FFT_GetMetrics)(&first, &count), QVTR_API_OK);
    EXPECT_EQ(count, QVTR_FFT_METRICS_COUNT);
    EXPECT_NEAR(first->snr / kMultiplier, snr, 1e-4);
    EXPECT_NEAR(first->enob / kMultiplier, Scalar(DAL(QVTR_DAL_FFT_GetEnob)), 1e-4);
    ASSERT_EQ(perform(Words(CoherentTone(4096, 409, -20.0)).data(), 0, 4096), 0);
    ASSERT_EQ(DAL(QVTR_DAL_FFT_GetMetrics)(&second, &count), QVTR_API_OK);
    EXPECT_EQ(first, second);
    EXPECT_NEAR(second->signal / kMultiplier, -20.0, 0.1);

    const int32_t* spectrum = nullptr;
    ASSERT_EQ(DAL(QVTR_DAL_FFT_GetInputPSD)(&spectrum, &count), QVTR_API_OK);
    EXPECT_EQ(count, 2048);
    ASSERT_EQ(DAL(QVTR_DAL_FFT_GetFreqSpectrum)(&spectrum, &count), QVTR_API_OK);
    EXPECT_EQ(count, 2048);
}

TEST_F(ApiAnalysisTest, InputSamplesComeBackAsAnalysed) {
    StartSim();
    Load();
    ConnectBoard();
    const std::vector<uint8_t> raw = Words(CoherentTone(1024, 101, -3.0));
    ASSERT_EQ(DAL(QVTR_DAL_FFT_PerformCalculation)(raw.data(), 0, 1024), QVTR_API_OK);
    auto input = DAL(QVTR_DAL_FFT_GetInputSamples);

    // Equal: all of them; fewer asked: those, -1; more asked: the 1024 stored, the rest untouched.
    std::vector<uint8_t> out(2 * 2048 + 4, 0xEE);
    ASSERT_EQ(input(out.data(), 4, 1024), 0);
    EXPECT_EQ(std::memcmp(out.data() + 4, raw.data(), raw.size()), 0);
    std::fill(out.begin(), out.end(), 0xEE);
    EXPECT_EQ(input(out.data(), 0, 10), QVTR_API_WARN_INACCURATE);
    EXPECT_EQ(std::memcmp(out.data(), raw.data(), 20), 0);
    EXPECT_EQ(out[20], 0xEE);
    std::fill(out.begin(), out.end(), 0xEE);
    EXPECT_EQ(input(out.data(), 0, 2048), 0);
    EXPECT_EQ(std::memcmp(out.data(), raw.data(), raw.size()), 0);
    EXPECT_EQ(out[raw.size()], 0xEE);
    EXPECT_TRUE(
        LogHas("Buffer oversized: requested input samples (2048) is bigger than the actual number of "
               "samples on which the FFT was calculated: 1024"));
    EXPECT_EQ(input(nullptr, 0, 1024), QVTR_API_ERR_INVALID_INPUT);

    // A shorter analysis later: its own length, not the buffer's capacity.
    ASSERT_EQ(DAL(QVTR_DAL_FFT_PerformCalculation)(raw.data(), 0, 512), QVTR_API_OK);
    EXPECT_EQ(input(out.data(), 0, 2048), 0);
    EXPECT_TRUE(LogHas("calculated: 512"));
}

TEST_F(ApiAnalysisTest, HistogramOfKnownCodes) {
    Load();
    // The default part: signed 16-bit codes.
    const std::vector<int32_t> codes = {-3, 5, 5, 7, -3, 5};
    const std::vector<uint8_t> raw = Words(codes);
    EXPECT_EQ(DAL(QVTR_DAL_IDNL_GetInputSamples)(std::vector<uint8_t>(4).data(), 0, 2), QVTR_API_ERR_NO_SAMPLES);
    ASSERT_EQ(DAL(QVTR_DAL_IDNL_PerformHistogramCalculation)(raw.data(), 0, 6), QVTR_API_OK);

    const int32_t* values = nullptr;
    const int32_t* counts = nullptr;
    int32_t n = 0;
    ASSERT_EQ(DAL(QVTR_DAL_IDNL_GetHistogram)(&values, &counts, &n), QVTR_API_OK);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(std::vector<int32_t>(values, values + n), (std::vector<int32_t>{-3, 5, 7}));
    EXPECT_EQ(std::vector<int32_t>(counts, counts + n), (std::vector<int32_t>{2, 3, 1}));
    int32_t value = 0;
    ASSERT_EQ(DAL(QVTR_DAL_IDNL_GetHistMinCode)(&value), QVTR_API_OK);
    EXPECT_EQ(value, -3);
    ASSERT_EQ(DAL(QVTR_DAL_IDNL_GetHistMaxCode)(&value), QVTR_API_OK);
    EXPECT_EQ(value, 7);
    int32_t integer = 0, fraction = 0;
    ASSERT_EQ(DAL(QVTR_DAL_IDNL_GetHistOffset)(&integer, &fraction), QVTR_API_OK);
    EXPECT_NEAR(integer + fraction / kMultiplier, 16.0 / 6.0, 1e-4);  // the mean code

    std::vector<uint8_t> back(raw.size());
    EXPECT_EQ(DAL(QVTR_DAL_IDNL_GetInputSamples)(back.data(), 0, 6), QVTR_API_OK);
    EXPECT_EQ(back, raw);

    EXPECT_EQ(DAL(QVTR_DAL_IDNL_PerformHistogramCalculation)(nullptr, 0, 6), QVTR_API_ERR_INVALID_INPUT);
    EXPECT_EQ(DAL(QVTR_DAL_IDNL_PerformHistInlDnlCalculation)(nullptr, 0, 6), QVTR_API_ERR_INVALID_INPUT);
    EXPECT_EQ(DAL(QVTR_DAL_IDNL_GetHistogram)(&values, nullptr, &n), QVTR_API_ERR_INVALID_INPUT);
}

TEST_F(ApiAnalysisTest, SineHistogramFindsAMissingCode) {
    Load();
    ASSERT_EQ(DAL(QVTR_DAL_DeviceSelectPartNo)("TQS7410D-05"), QVTR_API_OK);  // signed 12-bit
    // A sine a little beyond full scale, sampled at an irrational phase step so that the codes
    // fill as an ideal converter's would.
    const uint32_t n = 1u << 20;
    std::vector<int32_t> codes(n);
    const double step = 2.0 * std::numbers::pi * (std::numbers::phi - 1.0) / 7.0;
    for (uint32_t k = 0; k < n; ++k) {
        const double v = 2060.0 * std::sin(step * k) - 0.5;
        codes[k] = static_cast<int32_t>(std::clamp(std::floor(v + 0.5), -2048.0, 2047.0));
    }
    auto maxima = [&](const std::vector<int32_t>& c) {
        const std::vector<uint8_t> raw = Words(c, 4);
        EXPECT_EQ(DAL(QVTR_DAL_IDNL_PerformHistInlDnlCalculation)(raw.data(), 0, n), QVTR_API_OK);
        const IdnlMetrics* metrics = nullptr;
        int32_t count = 0;
        EXPECT_EQ(DAL(QVTR_DAL_IDNL_GetMetrics)(&metrics, &count), QVTR_API_OK);
        EXPECT_EQ(count, QVTR_IDNL_METRICS_COUNT);
        const int32_t* dnl = nullptr;
        EXPECT_EQ(DAL(QVTR_DAL_IDNL_GetDnl)(&dnl, &count), QVTR_API_OK);
        EXPECT_GT(count, 4000);
        return std::pair{std::abs(metrics->maxInl / kMultiplier), std::abs(metrics->maxDnl / kMultiplier)};
    };
    const auto [inl, dnl] = maxima(codes);
    EXPECT_LT(inl, 0.3);
    EXPECT_LT(dnl, 0.3);

    // Code 1000 never occurs: its samples go to 1001, a DNL of -1 there and +1 next to it.
    for (int32_t& c : codes) {
        if (c == 1000) c = 1001;
    }
    const auto [faultyInl, faultyDnl] = maxima(codes);
    EXPECT_NEAR(faultyDnl, 1.0, 0.3);
    EXPECT_GT(faultyInl, 0.5);
}

}  // namespace
}  // namespace qvtr::test
