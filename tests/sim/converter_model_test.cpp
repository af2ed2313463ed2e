// The converter model: what a simulated board samples must analyse like a real converter of the
// part, decode with the catalogue's own decoder, and be reproducible from the sample index alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "dal/core/catalog/device_manager.h"
#include "sim/converter_model.h"
#include "sim/part_info.h"

namespace qvtr::sim {
namespace {

constexpr size_t kFftLength = 8192;
constexpr double kToneRelative = 821.0 / 8192.0;  // coherent: 821 cycles, a prime, in the record

// A plain radix-2 transform of the test's own, so that the check owes nothing to the analysis
// code it serves. Returns bins 0 to N/2 of a real record whose length is a power of two.
std::vector<std::complex<double>> Spectrum(const std::vector<double>& x) {
    const size_t n = x.size();
    std::vector<std::complex<double>> a(x.begin(), x.end());
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * 3.14159265358979323846 / static_cast<double>(len);
        for (size_t i = 0; i < n; i += len) {
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> w = std::polar(1.0, angle * static_cast<double>(k));
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
    a.resize(n / 2 + 1);
    return a;
}

// Power of a bin (one-sided), relative to a full-scale sine of the same record.
double BinPower(const std::vector<std::complex<double>>& s, size_t bin) {
    const double fullScale = static_cast<double>(kFftLength) / 2.0;
    return std::norm(s[bin]) / (fullScale * fullScale);
}

double Db(double power) { return 10.0 * std::log10(power); }

ConverterFormat Format(uint8_t bits, uint8_t wordBits, uint8_t bytes, int32_t encoding) {
    ConverterFormat f;
    f.resolutionBits = bits;
    f.wordBits = wordBits;
    f.bytesPerSample = bytes;
    f.encoding = encoding;
    return f;
}

TEST(ConverterModel, CleanToneHasTheSnrOfAnIdealQuantiser) {
    for (uint8_t bits : {12, 14, 16}) {
        SCOPED_TRACE(static_cast<int>(bits));
        ConverterModel model(Format(bits, 16, 2, 1), 1000000, CleanTone(kToneRelative, -0.1));
        std::vector<double> x(kFftLength);
        for (size_t n = 0; n < kFftLength; ++n) x[n] = model.Code(n);
        const auto s = Spectrum(x);
        const size_t toneBin = 821;
        double noise = 0.0;
        for (size_t k = 1; k < s.size(); ++k) {
            if (k != toneBin) noise += std::norm(s[k]) * (k == s.size() - 1 ? 1.0 : 2.0);
        }
        const double snr = Db(2.0 * std::norm(s[toneBin]) / noise);
        EXPECT_NEAR(snr, 6.02 * bits + 1.76, 1.0);
    }
}

TEST(ConverterModel, SpectrumShowsTheConfiguredTonesHarmonicsAndOffset) {
    SignalSpec signalSpec = CleanTone(kToneRelative, -3.0);
    signalSpec.harmonicsDbc = {-40.0, -50.0, kSignalOff, kSignalOff};
    signalSpec.tone2Relative = 1229.0 / 8192.0;
    signalSpec.amplitude2Dbfs = -20.0;
    signalSpec.offsetFs = 0.01;
    AnalogSignal signal(signalSpec, 1000000);
    std::vector<double> x(kFftLength);
    for (size_t n = 0; n < kFftLength; ++n) x[n] = signal.Value(n);
    const auto s = Spectrum(x);
    const double fundamental = Db(BinPower(s, 821));
    EXPECT_NEAR(fundamental, -3.0, 0.01);
    EXPECT_NEAR(Db(BinPower(s, 2 * 821)) - fundamental, -40.0, 0.01);
    EXPECT_NEAR(Db(BinPower(s, 3 * 821)) - fundamental, -50.0, 0.01);
    EXPECT_NEAR(Db(BinPower(s, 1229)), -20.0, 0.01);
    EXPECT_NEAR(s[0].real() / kFftLength, 0.01, 1e-9);
    EXPECT_LT(Db(BinPower(s, 4 * 821)), -250.0);
}

TEST(ConverterModel, NoiseHasTheConfiguredLevelAndDependsOnTheSeed) {
    SignalSpec noisy = CleanTone(kToneRelative, -1.0);
    noisy.noiseDbfs = -60.0;
    const AnalogSignal clean(CleanTone(kToneRelative, -1.0), 1000000);
    const AnalogSignal a(noisy, 1000000);
    noisy.seed = 2;
    const AnalogSignal b(noisy, 1000000);
    double power = 0.0;
    int same = 0;
    const int n = 40000;
    for (int i = 0; i < n; ++i) {
        const double e = a.Value(i) - clean.Value(i);
        power += e * e;
        same += a.Value(i) == b.Value(i);
    }
    // rms relative to a full-scale sine (rms 1/sqrt 2)
    EXPECT_NEAR(Db(2.0 * power / n), -60.0, 0.3);
    EXPECT_LT(same, 10);
}

TEST(ConverterModel, StreamIsAFunctionOfTheSampleIndexAlone) {
    SignalSpec signalSpec;  // the default: tone, noise and harmonics
    const ConverterModel one(Format(16, 16, 2, 1), 500000, signalSpec);
    const ConverterModel two(Format(16, 16, 2, 1), 500000, signalSpec);
    std::vector<uint8_t> whole(2 * 5100);
    std::vector<uint8_t> tail(2 * 100);
    one.FillRaw(0, 5100, whole.data());
    two.FillRaw(5000, 100, tail.data());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), whole.begin() + 2 * 5000));

    // Tone phases are exact fractions of a cycle: a noise-free tone repeats after 8192 samples
    // even 2^50 samples into the stream.
    const AnalogSignal tone(CleanTone(kToneRelative, -1.0), 1000000);
    const uint64_t far = (uint64_t{1} << 50) * 8192;
    for (uint64_t n : {0ull, 1ull, 4095ull}) EXPECT_EQ(tone.Value(n), tone.Value(far + n));
}

// A histogram test needs a tone that meets the sine at every phase: one whose frequency does not
// divide the rate must keep drifting through the phases over a whole record, however far into the
// stream the record lies, so that every code of its swing gets samples.
TEST(ConverterModel, ToneThatDoesNotDivideTheRateMeetsEveryCodeOfItsSwing) {
    struct Case {
        const char* what;
        double toneHz;
        double toneRelative;
        uint64_t first;
    };
    const Case cases[] = {
        {"the guides' tone", 0.0, 0.0731023, 0},
        {"the same tone in the last million of 16 Ms", 0.0, 0.0731023, 15000000},
        {"a tone given in Hz", 123457.0, 0.0, 0},
    };
    const uint32_t rate = 1000000;
    const size_t count = 1000000;
    const int32_t lo = -999;
    const int32_t hi = 999;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SignalSpec tone = CleanTone(c.toneRelative, -1.0);
        tone.toneHz = c.toneHz;
        const ConverterModel model(Format(16, 16, 2, 1), rate, tone);
        std::vector<uint32_t> histogram(static_cast<size_t>(hi - lo + 1));
        for (size_t i = 0; i < count; ++i) {
            const int32_t code = model.Code(c.first + i);
            if (code >= lo && code <= hi) ++histogram[static_cast<size_t>(code - lo)];
        }
        const auto missed = std::count(histogram.begin(), histogram.end(), 0u);
        EXPECT_EQ(missed, 0) << "codes of " << lo << ".." << hi << " without a sample";
    }
}

TEST(ConverterModel, CodesClipAtTheRailsOfEachEncoding) {
    const ConverterModel signedModel(Format(12, 16, 2, 1), 1000000, CleanTone(kToneRelative, 3.0));
    const ConverterModel unsignedModel(Format(12, 16, 2, 0), 1000000, CleanTone(kToneRelative, 3.0));
    int32_t smin = 0, smax = 0, umin = 4095, umax = 0;
    for (uint64_t n = 0; n < 8192; ++n) {
        smin = std::min(smin, signedModel.Code(n));
        smax = std::max(smax, signedModel.Code(n));
        umin = std::min(umin, unsignedModel.Code(n));
        umax = std::max(umax, unsignedModel.Code(n));
    }
    EXPECT_EQ(smin, -2048);
    EXPECT_EQ(smax, 2047);
    EXPECT_EQ(umin, 0);
    EXPECT_EQ(umax, 4095);
}

TEST(ConverterModel, CatalogueDecodesTheWordsOfEachPartBackToTheModelsCodes) {
    struct Case {
        const char* part;
        ConverterFormat format;
    };
    const Case cases[] = {
        {"TQS7410D-10", Format(12, 16, 2, 1)},
        {"TQS7430-10", Format(16, 16, 2, 0)},
        {"TQS7450-05", Format(14, 16, 2, 0)},
        {"TQD824R", Format(24, 24, 3, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        const auto part = LookupPart(c.part);
        ASSERT_TRUE(part.has_value());
        EXPECT_TRUE(part->sampled);
        EXPECT_EQ(part->format.resolutionBits, c.format.resolutionBits);
        EXPECT_EQ(part->format.wordBits, c.format.wordBits);
        EXPECT_EQ(part->format.bytesPerSample, c.format.bytesPerSample);
        EXPECT_EQ(part->format.encoding, c.format.encoding);

        SignalSpec loud;
        loud.amplitudeDbfs = 1.0;  // reaches both rails
        const ConverterModel model(part->format, 100000, loud);
        const size_t count = 4096;
        std::vector<uint8_t> raw(count * part->format.bytesPerSample);
        model.FillRaw(1000, count, raw.data());
        std::vector<int32_t> codes(count);
        const auto attr = DeviceManager::FindPartAttr(c.part);
        ASSERT_EQ(attr->DecodeSamples(raw.data(), codes.data(), count), 0);
        for (size_t i = 0; i < count; ++i) ASSERT_EQ(codes[i], model.Code(1000 + i)) << i;
    }
    EXPECT_FALSE(LookupPart("TQV6KMB28")->sampled);  // a DAC
    EXPECT_FALSE(LookupPart("tqs7430d-10").has_value());
}

}  // namespace
}  // namespace qvtr::sim
