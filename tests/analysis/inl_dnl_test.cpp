// Histogram statistics and the sine-wave histogram test on quantisers of known linearity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "dal/analysis/inl_dnl.h"
#include "dal/core/catalog/device_manager.h"
#include "dal/core/status/api_error_code.h"
#include "signal_support.h"

namespace qvtr {
namespace {

constexpr uint32_t kRecord = 1u << 20;  // equidistributed phases: code counts exact to a sample
constexpr double kCycles = 104729.0;    // prime, so every phase of the record is distinct

class Linearity : public ::testing::Test {
protected:
    void Select(const char* part) { ASSERT_EQ(catalogue_.SelectPartNo(part), API_OK); }

    std::vector<uint8_t> Raw(const std::vector<int32_t>& codes) {
        return test::PackRaw(codes, *catalogue_.GetActiveAttr());
    }
    int32_t InlDnlOn(const std::vector<int32_t>& codes) {
        const std::vector<uint8_t> raw = Raw(codes);
        return engine_.PerformHistInlDnlCalculation(raw.data(), 0, static_cast<uint32_t>(codes.size()));
    }
    int32_t HistogramOn(const std::vector<int32_t>& codes) {
        const std::vector<uint8_t> raw = Raw(codes);
        return engine_.PerformHistogramCalculation(raw.data(), 0, static_cast<uint32_t>(codes.size()));
    }
    // A sine of amplitude a about centre (analog codes), sampled at kRecord equidistributed phases.
    static std::vector<double> Sine(double centre, double a) {
        return test::SynthesiseRecord(kRecord, static_cast<double>(kRecord), {{kCycles, a, 0.3}}, centre, 0.0);
    }
    std::vector<double> Values(const int32_t* (InlDnl::*getter)(int32_t&)) {
        int32_t count = 0;
        const int32_t* p = (engine_.*getter)(count);
        std::vector<double> out(count);
        for (int32_t i = 0; i < count; ++i) out[i] = p[i] / 100000.0;
        return out;
    }
    std::vector<int32_t> RawMetrics() {
        int32_t count = 0;
        const int32_t* p = engine_.GetMetrics(count);
        return std::vector<int32_t>(p, p + count);
    }
    double OffsetIdeal() {
        int32_t whole = 0;
        int32_t fraction = 0;
        engine_.GetOffsetIdeal(whole, fraction);
        return whole + fraction / 100000.0;
    }

    DeviceManager catalogue_;
    InlDnl engine_{catalogue_};
};

TEST_F(Linearity, PerfectQuantiserHasNoDnlOrInl) {
    for (const char* part : {"TQS7410-10", "TQS7410D-10"}) {  // 12 bits, unsigned and signed
        Select(part);
        const bool twos = catalogue_.GetActiveAttr()->GetEncodingScheme() == 1;
        const double mid = twos ? 0.0 : 2048.0;
        const std::vector<int32_t> codes = test::Quantise(Sine(mid + 37.3, 1900.0), 12, twos);
        ASSERT_EQ(InlDnlOn(codes), API_OK) << part;
        const std::vector<int32_t> m = RawMetrics();
        EXPECT_LT(m[kIdnlMaxDnl] / 1e5, 0.02) << part;
        EXPECT_LT(m[kIdnlMaxInl] / 1e5, 0.02) << part;
        EXPECT_NEAR(OffsetIdeal(), 37.3, 1.0) << part;
        EXPECT_EQ(engine_.GetErrorCode(), 0);
        // Data range from the histogram's peaks, one in each half; the centred extremes sit about
        // mid-scale.
        std::vector<int> bins(4096, 0);
        for (const int32_t c : codes) ++bins[c + (twos ? 2048 : 0)];
        const auto lowPeak = std::max_element(bins.rbegin() + 2048, bins.rend()).base() - 1 - bins.begin();
        const auto highPeak = std::max_element(bins.rbegin(), bins.rbegin() + 2047).base() - 1 - bins.begin();
        EXPECT_EQ(m[kIdnlDataRange], highPeak - lowPeak + 1) << part;
        EXPECT_NEAR(m[kIdnlLoading] / 1e5, (highPeak - lowPeak + 1) * 100.0 / 4095.0, 1e-5) << part;
        EXPECT_NEAR(m[kIdnlMinCode], mid - 1900.0, 2.0) << part;
        EXPECT_NEAR(m[kIdnlMaxCode], mid + 1900.0, 2.0) << part;
        EXPECT_NEAR(engine_.GetHistDin(), 1900.0, 2.0) << part;
    }
}

TEST_F(Linearity, InjectedDnlPatternIsRecoveredCodeByCode) {
    Select("TQS7410-10");
    // Code widths 1 + d: a zero-sum pattern every 7 codes, a missing code and a wide one.
    std::vector<double> d(4096, 0.0);
    for (size_t c = 0; c < d.size(); ++c) {
        if (c % 7 == 3) d[c] = 0.25;
        if (c % 7 == 4) d[c] = -0.15;
        if (c % 7 == 5) d[c] = -0.10;
    }
    d[1500] = -1.0;  // missing code
    d[1501] = 0.6;
    d[1502] = 0.4;
    d[2500] = 0.8;
    d[2501] = -0.4;
    d[2502] = -0.4;
    std::vector<double> widths(d.size());
    for (size_t c = 0; c < d.size(); ++c) widths[c] = 1.0 + d[c];
    const std::vector<int32_t> codes = test::QuantiseWithWidths(Sine(2048.0, 1800.0), widths, -0.5);
    ASSERT_EQ(InlDnlOn(codes), API_OK);

    const std::vector<double> dnl = Values(&InlDnl::GetDnl);
    const std::vector<double> inl = Values(&InlDnl::GetInl);
    ASSERT_EQ(dnl.size(), 4096u);
    const auto [lo, hi] = std::minmax_element(codes.begin(), codes.end());
    // Expected INL: the running sum of d over the measured codes, less its best-fit line.
    std::vector<double> expectInl(d.size(), 0.0);
    double run = 0.0, sy = 0.0, sxy = 0.0, sxx = 0.0;
    const int32_t first = *lo + 1;
    const int32_t last = *hi - 1;
    const double mid = 0.5 * (first + last);
    for (int32_t c = first; c <= last; ++c) {
        run += d[c];
        expectInl[c] = run;
        sy += run;
        sxy += (c - mid) * run;
        sxx += (c - mid) * (c - mid);
    }
    const double count = last - first + 1;
    for (int32_t c = first; c <= last; ++c) expectInl[c] -= sy / count + sxy / sxx * (c - mid);

    for (int32_t c = 0; c < 4096; ++c) {
        if (c < first || c > last) {
            EXPECT_EQ(dnl[c], 0.0) << c;  // an edge code's width is not measured
            EXPECT_EQ(inl[c], 0.0) << c;
            continue;
        }
        ASSERT_NEAR(dnl[c], d[c], 0.03) << "code " << c;
        ASSERT_NEAR(inl[c], expectInl[c], 0.03) << "code " << c;
    }
    EXPECT_NEAR(RawMetrics()[kIdnlMaxDnl] / 1e5, 1.0, 0.03);
}

TEST_F(Linearity, OffsetFollowsTheArcsineLawOnThePeakAmplitude) {
    Select("TQS7410-10");
    // Half the amplitude off centre: A0 sin(pi r / 2) gives the offset back; sin(r) A pi / 2 would
    // read about 514.
    ASSERT_EQ(InlDnlOn(test::Quantise(Sine(2048.0 + 500.0, 1000.0), 12, false)), API_OK);
    EXPECT_NEAR(OffsetIdeal(), 500.0, 1.5);
    EXPECT_NEAR(RawMetrics()[kIdnlMinCode], 1048.0, 2.0);
    EXPECT_NEAR(RawMetrics()[kIdnlMaxCode], 3048.0, 2.0);
    EXPECT_LT(RawMetrics()[kIdnlMaxDnl] / 1e5, 0.02);
}

TEST_F(Linearity, DataRangeAndLoadingOfA16BitPart) {
    Select("TQS7430-10");
    // Peaks at codes 100 and 65435.
    ASSERT_EQ(InlDnlOn(test::Quantise(Sine(32767.5, 32667.5), 16, false)), API_OK);
    EXPECT_EQ(RawMetrics()[kIdnlDataRange], 65336);
    EXPECT_EQ(RawMetrics()[kIdnlLoading], 9969635);  // 99.69634546425574 percent
}

TEST_F(Linearity, RecomputingOnTheLastHistogramRepeatsTheResult) {
    Select("TQS7410-10");
    ASSERT_EQ(InlDnlOn(test::Quantise(Sine(2048.0 + 211.0, 1500.0), 12, false)), API_OK);
    const std::vector<int32_t> metrics = RawMetrics();
    const std::vector<double> dnl = Values(&InlDnl::GetDnl);
    // A histogram-only run on another, shorter record touches neither the histogram nor K.
    ASSERT_EQ(HistogramOn({100, 200, 300}), API_OK);
    ASSERT_EQ(engine_.CalculateInlDnlOnLastHist(), API_OK);
    EXPECT_EQ(RawMetrics(), metrics);
    EXPECT_EQ(Values(&InlDnl::GetDnl), dnl);
    EXPECT_NEAR(OffsetIdeal(), 211.0, 1.0);

    // The stored histogram belongs to a 12-bit part.
    Select("TQS7430-10");
    EXPECT_EQ(engine_.CalculateInlDnlOnLastHist(), API_ERR_NO_HISTOGRAM);
}

// Each computation of a 24-bit part fills a 2^24-entry pair: a second one must not make a new
// pair while the caller's snapshot still holds the first, so the storage handed out is rewritten.
TEST_F(Linearity, LaterComputationsRewriteTheArraysHandedOut) {
    Select("TQS7410-10");
    ASSERT_EQ(InlDnlOn(test::Quantise(Sine(2048.0, 1500.0), 12, false)), API_OK);
    int32_t count = 0;
    const int32_t* inl = engine_.GetInl(count);
    const int32_t* dnl = engine_.GetDnl(count);
    ASSERT_EQ(count, 4096);
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(InlDnlOn(test::Quantise(Sine(2048.0 + 100.0 * round, 1700.0), 12, false)), API_OK);
        EXPECT_EQ(engine_.GetInl(count), inl) << round;
        EXPECT_EQ(engine_.GetDnl(count), dnl) << round;
        EXPECT_EQ(count, 4096);
    }
    const std::vector<int32_t> held(dnl, dnl + 4096);
    EXPECT_NE(held, std::vector<int32_t>(4096, 0));

    // A larger part's arrays cannot grow in place under a held pointer: new ones, the old still
    // readable as they were until the getters are called again.
    Select("TQS7430-10");
    ASSERT_EQ(InlDnlOn(test::Quantise(Sine(32767.5, 30000.0), 16, false)), API_OK);
    EXPECT_EQ(std::vector<int32_t>(dnl, dnl + 4096), held);
    EXPECT_NE(engine_.GetDnl(count), dnl);
    EXPECT_EQ(count, 65536);
}

TEST_F(Linearity, RefusalsLeaveNoFalseSuccess) {
    Select("TQS7430D-10");
    const uint8_t none[2] = {};
    EXPECT_EQ(engine_.PerformHistInlDnlCalculation(none, 0, 0), API_ERR_NO_SAMPLES);
    EXPECT_EQ(engine_.PerformHistogramCalculation(none, 0, 0), API_ERR_NO_SAMPLES);
    EXPECT_EQ(engine_.PerformHistInlDnlCalculation(nullptr, 0, 4), API_ERR_INVALID_INPUT);

    // Constant codes: API_ERR_ALGORITHM with error code 1, then an all-zero histogram that is not analysable.
    EXPECT_EQ(InlDnlOn(std::vector<int32_t>(100, 1234)), API_ERR_ALGORITHM);
    EXPECT_EQ(engine_.GetErrorCode(), 1);
    EXPECT_EQ(engine_.CalculateInlDnlOnLastHist(), API_ERR_NO_HISTOGRAM);
    // Largest centred code exactly 0.
    EXPECT_EQ(InlDnlOn({-5, 0, -3, -7}), API_ERR_ALGORITHM);
    // One measured code between the extremes: no line through it.
    std::vector<int32_t> narrow;
    for (int i = 0; i < 300; ++i) narrow.push_back(100 + i % 3);
    EXPECT_EQ(InlDnlOn(narrow), API_ERR_ALGORITHM);
    for (const int32_t v : RawMetrics()) EXPECT_EQ(v, 0);
}

TEST_F(Linearity, ExtremeCodesOfAnUnsignedPart) {
    Select("TQS7430-10");
    std::vector<int32_t> codes;
    for (int i = 0; i < 64; ++i) codes.push_back(i % 2 == 0 ? 0 : 65535);
    ASSERT_EQ(InlDnlOn(codes), API_OK);
    EXPECT_EQ(engine_.GetHistDin(), 32767);
    EXPECT_EQ(RawMetrics()[kIdnlDataRange], 65536);
    EXPECT_EQ(RawMetrics()[kIdnlMinCode], 0);
    EXPECT_EQ(RawMetrics()[kIdnlMaxCode], 65535);
}

TEST_F(Linearity, HistogramStatisticsOfTheDecodedCodes) {
    Select("TQS7430D-10");
    ASSERT_EQ(HistogramOn({5, -3, 5, 7, -3, 5}), API_OK);
    const int32_t* codes = nullptr;
    const int32_t* counts = nullptr;
    int32_t count = 0;
    engine_.GetHistogram(codes, counts, count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(std::vector<int32_t>(codes, codes + 3), (std::vector<int32_t>{-3, 5, 7}));
    EXPECT_EQ(std::vector<int32_t>(counts, counts + 3), (std::vector<int32_t>{2, 3, 1}));
    EXPECT_EQ(engine_.GetHistMinCode(), -3);
    EXPECT_EQ(engine_.GetHistMaxCode(), 7);
    EXPECT_EQ(engine_.GetHistDataRange(), 10);
    int32_t whole = 0;
    int32_t fraction = 0;
    engine_.GetHistOffset(whole, fraction);
    EXPECT_EQ(whole, 2);
    EXPECT_EQ(fraction, 66667);

    ASSERT_EQ(HistogramOn({-3, -3, -3, -4}), API_OK);
    engine_.GetHistOffset(whole, fraction);
    EXPECT_EQ(whole, -3);
    EXPECT_EQ(fraction, -25000);

    // 24-bit codes, unsigned words of three bytes.
    Select("TQD824R");
    ASSERT_EQ(HistogramOn({-8388608, 8388607, 0}), API_OK);
    EXPECT_EQ(engine_.GetHistDataRange(), 16777215);
}

TEST_F(Linearity, InputSamplesAreThoseOfTheLastAnalysis) {
    Select("TQS7430D-10");
    std::vector<uint8_t> back(16, 0xEE);
    EXPECT_EQ(engine_.GetInputSamples(back.data(), 0, 4), API_ERR_NO_SAMPLES);
    ASSERT_EQ(HistogramOn({1, -2, 3}), API_OK);
    EXPECT_EQ(engine_.GetInputSamples(back.data(), 0, 3), API_OK);
    EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.begin() + 6), Raw({1, -2, 3}));
    EXPECT_EQ(engine_.GetInputSamples(back.data(), 0, 2), API_WARN_INACCURATE);
    EXPECT_EQ(engine_.GetInputSamples(back.data(), 0, 8), API_OK);
    EXPECT_EQ(back[6], 0xEE);
}

}  // namespace
}  // namespace qvtr
