// The engines' metric blocks and the public records hold their values in the same order.
#include <gtest/gtest.h>

#include <cstddef>

#include "dal/analysis/fft_single_tone.h"
#include "dal/analysis/fft_two_tone.h"
#include "dal/analysis/inl_dnl.h"
#include "dal/core/qvtr_dal.h"

namespace qvtr {
namespace {

// Checks at compile time that each public record field sits at index times four bytes. This lets
// an int32 metric block indexed by the engine's constants be read as the record, and a failure
// names the field that is out of place.
#define VRL_AT(record, field, index) static_assert(offsetof(::record, field) == sizeof(int32_t) * (index), #field)
VRL_AT(FftMetrics, sinad, kFftSinad);
VRL_AT(FftMetrics, snr, kFftSnr);
VRL_AT(FftMetrics, sfdr, kFftSfdr);
VRL_AT(FftMetrics, thd, kFftThd);
VRL_AT(FftMetrics, signal, kFftSignal);
VRL_AT(FftMetrics, fundamental, kFftFundamental);
VRL_AT(FftMetrics, offsetInteger, kFftOffsetInteger);
VRL_AT(FftMetrics, offsetFraction, kFftOffsetFraction);
VRL_AT(FftMetrics, noiseFloor, kFftNoiseFloor);
VRL_AT(FftMetrics, enob, kFftEnob);
VRL_AT(Fft2Metrics, offsetInteger, kFft2OffsetInteger);
VRL_AT(Fft2Metrics, offsetFraction, kFft2OffsetFraction);
VRL_AT(Fft2Metrics, noiseFloor, kFft2NoiseFloor);
VRL_AT(Fft2Metrics, fund1, kFft2Fund1);
VRL_AT(Fft2Metrics, fund2, kFft2Fund2);
VRL_AT(Fft2Metrics, signal1, kFft2Signal1);
VRL_AT(Fft2Metrics, signal2, kFft2Signal2);
VRL_AT(Fft2Metrics, sfdr, kFft2Sfdr);
VRL_AT(Fft2Metrics, timd, kFft2Timd);
VRL_AT(Fft2Metrics, snr1, kFft2Snr1);
VRL_AT(Fft2Metrics, snr2, kFft2Snr2);
VRL_AT(IdnlMetrics, maxInl, kIdnlMaxInl);
VRL_AT(IdnlMetrics, maxDnl, kIdnlMaxDnl);
VRL_AT(IdnlMetrics, loading, kIdnlLoading);
VRL_AT(IdnlMetrics, offsetIdealInteger, kIdnlOffsetInteger);
VRL_AT(IdnlMetrics, offsetIdealFraction, kIdnlOffsetFraction);
VRL_AT(IdnlMetrics, dataRange, kIdnlDataRange);
VRL_AT(IdnlMetrics, minCode, kIdnlMinCode);
VRL_AT(IdnlMetrics, maxCode, kIdnlMaxCode);
#undef VRL_AT

// Equal sizes add to the offset checks: neither side has extra or trailing fields, so copying a
// whole block into a record neither runs short nor overruns.
TEST(MetricLayout, BlocksHaveTheRecordsSizes) {
    EXPECT_EQ(sizeof(FftMetricBlock), sizeof(::FftMetrics));
    EXPECT_EQ(sizeof(Fft2MetricBlock), sizeof(::Fft2Metrics));
    EXPECT_EQ(sizeof(IdnlMetricBlock), sizeof(::IdnlMetrics));
}

}  // namespace
}  // namespace qvtr
