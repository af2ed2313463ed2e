// The engines' outputs on the benchmark records against stored outputs: a faster engine must give
// the same figures. The stored file is written by running this test with
// VRL_WRITE_ENGINE_REFERENCE=1 (it then writes instead of comparing).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_records.h"
#include "dal/analysis/fft_single_tone.h"
#include "dal/analysis/fft_two_tone.h"
#include "dal/analysis/inl_dnl.h"
#include "dal/core/catalog/device_manager.h"
#include "dal/core/status/api_error_code.h"

namespace qvtr {
namespace {

// Runs both FFT engines and the INL/DNL engine on the benchmark records and turns every figure,
// status and sampled curve point into a named output with its tolerance. Collect drives one
// DeviceManager through all cases into an Outputs list. The test either writes that list as
// key/value lines or reads the stored file into a map and checks each key in it. Linearity
// switches the catalogue's part and back to kDefaultPartNo, so the catalogue ends on the part it
// started with.
constexpr const char* kReferenceFile = VRL_TEST_SOURCE_DIR "/reference/engine_outputs.txt";
constexpr double kDb = 0.01;                 // dB, dBc, dBFS
// 0.01 dB becomes 1000 in the ×100000 fixed point the curves are published in.
constexpr double kFixedDb = kDb * 100000.0;  // the same in published fixed point
constexpr double kFreqBins = 1e-6;           // frequencies, in bins
constexpr int kCurvePoints = 64;             // curve entries compared per curve
// Curve entries below this level (dB, published fixed point) are the rounding floor of the
// arithmetic: the far sidelobes of a computed sine there move by decibels with a change of the
// frequency in its fifteenth digit. The 16-bit records' own noise lies some 45 dB above it.
constexpr double kCurveFloor = -200.0 * 100000.0;
// A tolerance of -1 can never be a real one, so it marks curve points. These are compared with
// kFixedDb and skipped when the stored value lies below kCurveFloor.
constexpr double kCurvePoint = -1.0;  // tolerance mark: kFixedDb above kCurveFloor

// One named figure and its tolerance; 0 demands exact equality.
struct Output {
    std::string key;
    double value;
    double tolerance;
};

class Outputs {
public:
    void Add(const std::string& key, double value, double tolerance) { list_.push_back({key, value, tolerance}); }
    // The count is stored exactly, then 64 evenly spaced entries at k = p·count/64, every 128th
    // for 8192 entries; a non-positive count stores only the count.
    void AddCurve(const std::string& key, const int32_t* values, int32_t count) {
        Add(key + ".count", count, 0.0);
        if (count <= 0) return;
        for (int p = 0; p < kCurvePoints; ++p) {
            // The product is formed in 64 bits so p·count cannot overflow int32 on long curves.
            const int32_t k = static_cast<int32_t>(static_cast<int64_t>(p) * count / kCurvePoints);
            Add(key + "[" + std::to_string(k) + "]", values[k], kCurvePoint);
        }
    }
    const std::vector<Output>& List() const { return list_; }

private:
    std::vector<Output> list_;
};

const uint32_t kLengths[] = {4096, 16384, 65536, 1048576};
// Indexed by window number, so index 1 is "blackman".
const char* const kWindowNames[] = {"rectangular", "blackman", "hamming", "hann", "kaiser"};

struct Case {
    uint32_t n;
    int32_t window;
};

// Every length runs with window 1, and 16384 also with windows 0, 2, 3 and 4, giving eight cases
// per engine and no repeated prefix.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const uint32_t n : kLengths) cases.push_back({n, 1});
    for (const int32_t window : {0, 2, 3, 4}) cases.push_back({16384, window});
    return cases;
}

std::string Prefix(const char* engine, const Case& c) {
    // Keys look like "single/blackman/16384/" so each case's outputs stay apart.
    return std::string(engine) + "/" + kWindowNames[c.window] + "/" + std::to_string(c.n) + "/";
}

void SingleTone(DeviceManager& catalogue, const Case& c, Outputs& out) {
    FFT_SingleTone engine(catalogue);
    engine.SetActiveWindow(c.window);
    const std::vector<uint8_t> raw = vrl::bench::ToneRecord16(c.n, false);
    const std::string p = Prefix("single", c);
    // The status has zero tolerance, so a warning that appears or disappears counts as a change.
    out.Add(p + "status", engine.PerformCalculation(vrl::bench::kRecordKsps, raw.data(), 0, c.n), 0.0);
    const FFT_SingleTone::Values v = engine.GetValues();
    // One bin in the record's rate; frequencies must agree within 1e-6 of it.
    const double bin = vrl::bench::kRecordKsps / c.n;
    out.Add(p + "sinad", v.sinad, kDb);
    out.Add(p + "snr", v.snr, kDb);
    out.Add(p + "sfdr", v.sfdr, kDb);
    out.Add(p + "thd", v.thd, kDb);
    out.Add(p + "signal", v.signal, kDb);
    out.Add(p + "fundamental", v.fundamental, kFreqBins * bin);
    out.Add(p + "offset", v.offset, 1e-4);
    out.Add(p + "noise_floor", v.noiseFloor, kDb);
    // ENOB moves 1/6.02 per dB, so its tolerance is kDb scaled the same way.
    out.Add(p + "enob", v.enob, kDb / 6.02);
    for (size_t h = 0; h < v.hdn.size(); ++h) {
        // Harmonic keys are numbered from order 2 for the first hdn entry.
        const std::string order = std::to_string(h + 2);
        out.Add(p + "hd" + order, v.hdn[h], kDb);
        out.Add(p + "harmonic_level" + order, v.harmTone[h], kDb);
        out.Add(p + "harmonic_freq" + order, v.harmFreq[h], kFreqBins * bin);
    }
    int32_t count = 0;
    const int32_t* curve = engine.GetInputPSD(count);
    out.AddCurve(p + "input_psd", curve, count);
    curve = engine.GetSignalPSD(count);
    out.AddCurve(p + "signal_psd", curve, count);
    curve = engine.GetNoisePSD(count);
    out.AddCurve(p + "noise_psd", curve, count);
}

void TwoTone(DeviceManager& catalogue, const Case& c, Outputs& out) {
    FFT_TwoTone engine(catalogue);
    engine.SetActiveWindow(c.window);
    const std::vector<uint8_t> raw = vrl::bench::ToneRecord16(c.n, true);
    const std::string p = Prefix("two", c);
    out.Add(p + "status", engine.PerformCalculation(vrl::bench::kRecordKsps, raw.data(), 0, c.n), 0.0);
    const FFT_TwoTone::Values v = engine.GetValues();
    const double bin = vrl::bench::kRecordKsps / c.n;
    out.Add(p + "offset", v.offset, 1e-4);
    out.Add(p + "noise_floor", v.noiseFloor, kDb);
    out.Add(p + "fund1", v.fund1, kFreqBins * bin);
    out.Add(p + "fund2", v.fund2, kFreqBins * bin);
    out.Add(p + "signal1", v.signal1, kDb);
    out.Add(p + "signal2", v.signal2, kDb);
    out.Add(p + "sfdr", v.sfdr, kDb);
    out.Add(p + "timd", v.timd, kDb);
    out.Add(p + "snr1", v.snr1, kDb);
    out.Add(p + "snr2", v.snr2, kDb);
    for (size_t i = 0; i < v.imdn.size(); ++i) {
        // Intermodulation products are keyed from 0 in the order the engine lists them.
        const std::string product = std::to_string(i);
        out.Add(p + "imd" + product, v.imdn[i], kDb);
        out.Add(p + "product_level" + product, v.imfp[i], kDb);
        out.Add(p + "product_freq" + product, v.imt[i], kFreqBins * bin);
    }
    int32_t count = 0;
    const int32_t* curve = engine.GetInputPSD(count);
    out.AddCurve(p + "input_psd", curve, count);
    curve = engine.GetSignal1PSD(count);
    out.AddCurve(p + "signal1_psd", curve, count);
    curve = engine.GetSignal2PSD(count);
    out.AddCurve(p + "signal2_psd", curve, count);
    curve = engine.GetNoisePSD(count);
    out.AddCurve(p + "noise_psd", curve, count);
}

// INL and DNL in LSB x 100000: the computation is exact enough that they may not move at all.
void Linearity(DeviceManager& catalogue, const char* name, const char* part, const std::vector<uint8_t>& raw,
               uint32_t n, Outputs& out) {
    // ASSERT here only returns from this function, not from the test.
    ASSERT_EQ(catalogue.SelectPartNo(part), API_OK);
    InlDnl engine(catalogue);
    const std::string p = std::string("idnl/") + name + "/";
    // Twice: the second call runs on the buffers the first one left.
    for (const char* pass : {"first/", "again/"}) {
        out.Add(p + pass + "status", engine.PerformHistInlDnlCalculation(raw.data(), 0, n), 0.0);
        int32_t count = 0;
        const int32_t* metrics = engine.GetMetrics(count);
        out.Add(p + pass + "metrics.count", count, 0.0);
        // Metrics may differ by one fixed-point unit.
        for (int32_t i = 0; i < count; ++i) out.Add(p + pass + "metric" + std::to_string(i), metrics[i], 1.0);
        for (const bool inl : {true, false}) {
            const int32_t* values = inl ? engine.GetInl(count) : engine.GetDnl(count);
            const std::string key = p + pass + (inl ? "inl" : "dnl");
            out.Add(key + ".count", count, 0.0);
            // The sum and the count of non-zero entries cover every entry, catching changes
            // between the sampled points. The sum's tolerance scales with count, and the non-zero
            // count must match exactly.
            double sum = 0.0;
            int64_t nonZero = 0;
            for (int32_t k = 0; k < count; ++k) {
                sum += values[k];
                nonZero += values[k] != 0;
            }
            out.Add(key + ".sum", sum, 1e-6 * count);
            out.Add(key + ".nonzero", static_cast<double>(nonZero), 0.0);
            // count > 0 keeps the loop off an empty array.
            for (int q = 0; q < kCurvePoints && count > 0; ++q) {
                const int32_t k = static_cast<int32_t>(static_cast<int64_t>(q) * count / kCurvePoints);
                out.Add(key + "[" + std::to_string(k) + "]", values[k], 1.0);
            }
        }
    }
    // Leaves the catalogue on the default part for whatever uses it next.
    ASSERT_EQ(catalogue.SelectPartNo(kDefaultPartNo), API_OK);
}

Outputs Collect() {
    DeviceManager catalogue;  // the benchmarks' part: 16 bits, two's complement
    Outputs out;
    for (const Case& c : Cases()) {
        SingleTone(catalogue, c, out);
        TwoTone(catalogue, c, out);
    }
    // The 24-bit part runs on a 1048576-sample sine, the default 16-bit part on a 65536-sample
    // tone.
    Linearity(catalogue, "24bit", "TQD824R", vrl::bench::SineRecord24(1048576), 1048576, out);
    Linearity(catalogue, "16bit", kDefaultPartNo, vrl::bench::ToneRecord16(65536, false), 65536, out);
    return out;
}

std::map<std::string, double> ReadReference() {
    std::map<std::string, double> values;
    std::ifstream in(kReferenceFile);
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines and lines starting with '#', like the writer's header, are skipped; a
        // missing file yields an empty map.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string key;
        std::string text;
        // strtod reads the %.17g text back to the same double, "nan" included; a repeated key
        // keeps its last value.
        if (fields >> key >> text) values[key] = std::strtod(text.c_str(), nullptr);
    }
    return values;
}

TEST(EngineReference, OutputsOnBenchRecordsMatchTheStoredOnes) {
    const Outputs outputs = Collect();
    const char* write = std::getenv("VRL_WRITE_ENGINE_REFERENCE");
    // In write mode the outputs go out in collection order, and the test is then skipped so
    // writing never counts as a pass.
    if (write != nullptr && std::string(write) == "1") {
        std::ofstream file(kReferenceFile);
        file << "# Engine outputs on the benchmark records (key value), written by engine_reference_test\n";
        char text[64];
        for (const Output& o : outputs.List()) {
            // %.17g prints enough digits for any double to read back bit for bit.
            std::snprintf(text, sizeof text, "%.17g", o.value);
            file << o.key << ' ' << text << '\n';
        }
        ASSERT_TRUE(file.good());
        GTEST_SKIP() << "reference written to " << kReferenceFile;
    }
    const std::map<std::string, double> reference = ReadReference();
    ASSERT_FALSE(reference.empty()) << "no reference data in " << kReferenceFile;
    size_t compared = 0;
    for (const Output& o : outputs.List()) {
        const auto it = reference.find(o.key);
        if (it == reference.end()) {
            ADD_FAILURE() << o.key << " is not in the reference data";
            continue;
        }
        // NaN never equals itself, so two NaNs count as the same output.
        const bool same = o.value == it->second || (std::isnan(o.value) && std::isnan(it->second));
        // Curve points whose stored value lies below -200 dB are not compared at all.
        const bool belowFloor = o.tolerance == kCurvePoint && it->second < kCurveFloor;
        if (!same && !belowFloor) {
            EXPECT_NEAR(o.value, it->second, o.tolerance == kCurvePoint ? kFixedDb : o.tolerance) << o.key;
        }
        ++compared;
    }
    // A stored key that no output matched leaves compared short of the map's size, so stale
    // reference entries also fail.
    EXPECT_EQ(compared, reference.size());
}

}  // namespace
}  // namespace qvtr
