// Busy flags and engine locks of the analysis engines under concurrent use.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "dal/analysis/fft_single_tone.h"
#include "dal/analysis/fft_two_tone.h"
#include "dal/analysis/inl_dnl.h"
#include "dal/core/catalog/device_manager.h"
#include "dal/core/status/api_error_code.h"
#include "signal_support.h"

namespace qvtr {
namespace {

// Packs a quantised 16-bit signed record of one tone, sampled at 1000, in the raw byte layout of
// the catalogue's active part.
std::vector<uint8_t> ToneRaw(DeviceManager& catalogue, uint32_t n, double f, double a, double noise, uint64_t seed) {
    const std::vector<double> analog = test::SynthesiseRecord(n, 1000.0, {{f, a, 0.4}}, 0.0, noise, seed);
    return test::PackRaw(test::Quantise(analog, 16, true), *catalogue.GetActiveAttr());
}

// Copies the metric array so the comparison holds its own values, whatever a later calculation
// writes.
std::vector<int32_t> MetricBlock(FFT_SingleTone& engine) {
    int32_t count = 0;
    const int32_t* m = engine.GetMetrics(count);
    return std::vector<int32_t>(m, m + count);
}

TEST(AnalysisThreads, CallerBufferCalculationsClaimTheBusyFlag) {
    DeviceManager catalogue;  // default part: 16 bits, signed
    FFT_SingleTone single(catalogue);
    FFT_TwoTone two(catalogue);
    const std::vector<uint8_t> raw = ToneRaw(catalogue, 1024, 101.3, 20000.0, 1.0, 1);

    // The same busy-flag rules are checked on both engines through their common FFT base.
    for (FFT* engine : {static_cast<FFT*>(&single), static_cast<FFT*>(&two)}) {
        BusyClaim held = engine->TryClaimBusy();
        ASSERT_TRUE(held);
        int32_t status = 0;
        // Run on another thread while the claim is held: the calculation is refused at once
        // instead of waiting.
        std::thread other([&] { status = engine->PerformCalculation(1000.0, raw.data(), 0, 1024); });
        other.join();
        EXPECT_EQ(status, API_ERR_SAME_OPERATION_RUNNING);
        std::vector<uint8_t> back(2048);
        EXPECT_EQ(engine->GetInputSamples(back.data(), 0, 1024), API_ERR_SAME_OPERATION_RUNNING);
        held.Release();
        EXPECT_TRUE(IsApiSuccess(engine->PerformCalculation(1000.0, raw.data(), 0, 1024)));
        // Every exit path gives the flag back: a failing calculation too.
        EXPECT_EQ(engine->PerformCalculation(0.0, raw.data(), 0, 1024), API_ERR_ALGORITHM);
        EXPECT_FALSE(engine->IsBusy());
    }
}

TEST(AnalysisThreads, ContendingCallersEachGetAWholeResultOrARefusal) {
    DeviceManager catalogue;
    FFT_SingleTone engine(catalogue);
    // Two records with different tones and noise levels give distinct reference blocks, so the
    // reader can spot a block that mixes two results.
    const std::vector<uint8_t> quiet = ToneRaw(catalogue, 1024, 101.3, 20000.0, 0.5, 2);
    const std::vector<uint8_t> noisy = ToneRaw(catalogue, 1024, 201.7, 8000.0, 30.0, 3);
    ASSERT_TRUE(IsApiSuccess(engine.PerformCalculation(1000.0, quiet.data(), 0, 1024)));
    const std::vector<int32_t> quietBlock = MetricBlock(engine);
    ASSERT_TRUE(IsApiSuccess(engine.PerformCalculation(1000.0, noisy.data(), 0, 1024)));
    const std::vector<int32_t> noisyBlock = MetricBlock(engine);
    ASSERT_NE(quietBlock, noisyBlock);

    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::atomic<int> done{0};
    std::atomic<int> refused{0};
    std::atomic<int> other{0};
    std::vector<std::thread> writers;
    // Three writers with eight calls each make 24 calculations, alternating between the two
    // records; each must either finish or be refused.
    for (int t = 0; t < 3; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < 8; ++i) {
                const std::vector<uint8_t>& raw = (i + t) % 2 == 0 ? quiet : noisy;
                const int32_t status = engine.PerformCalculation(1000.0, raw.data(), 0, 1024);
                if (IsApiSuccess(status)) {
                    ++done;
                } else if (status == API_ERR_SAME_OPERATION_RUNNING) {
                    ++refused;
                } else {
                    ++other;
                }
            }
        });
    }
    // Polls the getters throughout; a block equal to neither reference, or a PSD that is not 512
    // bins long for a 1024-sample record, counts as torn.
    std::thread reader([&] {
        while (!stop.load()) {
            const std::vector<int32_t> block = MetricBlock(engine);
            if (block != quietBlock && block != noisyBlock) ++torn;
            int32_t count = 0;
            engine.GetInputPSD(count);
            if (count != 512) ++torn;
        }
    });
    for (std::thread& w : writers) w.join();
    stop = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(other.load(), 0);
    EXPECT_GT(done.load(), 0);
    // Every call is accounted for as done or refused, and at least one got through.
    EXPECT_EQ(done.load() + refused.load(), 24);
    EXPECT_FALSE(engine.IsBusy());
}

TEST(AnalysisThreads, HistogramJobRunsBesideAnInlDnlJobWithItsOwnBuffers) {
    DeviceManager catalogue;
    ASSERT_EQ(catalogue.SelectPartNo("TQS7410D-10"), API_OK);  // 12 bits, signed
    InlDnl engine(catalogue);
    const std::vector<uint8_t> sine = test::PackRaw(
        test::Quantise(test::SynthesiseRecord(1 << 16, 65536.0, {{6007.0, 1800.0, 0.2}}, 40.0, 0.0), 12, true),
        *catalogue.GetActiveAttr());
    // Four codes from -7 to 9, so the histogram job's data range is 16 and fits in a few bytes.
    const std::vector<uint8_t> small = test::PackRaw({-7, 3, 3, 9}, *catalogue.GetActiveAttr());

    // Reference results, one job at a time.
    ASSERT_EQ(engine.PerformHistInlDnlCalculation(sine.data(), 0, 1 << 16), API_OK);
    int32_t count = 0;
    const int32_t* p = engine.GetMetrics(count);
    const std::vector<int32_t> reference(p, p + count);

    {
        // Each claim lives in its block and is released when the block ends.
        BusyClaim histogram = engine.TryClaim(InlDnl::Job::kHistogram);
        ASSERT_TRUE(histogram);
        EXPECT_FALSE(engine.TryClaim(InlDnl::Job::kInlDnl));  // refused while a histogram job runs
        EXPECT_EQ(engine.PerformHistInlDnlCalculation(sine.data(), 0, 1 << 16), API_ERR_SAME_OPERATION_RUNNING);
    }
    {
        BusyClaim inlDnl = engine.TryClaim(InlDnl::Job::kInlDnl);
        ASSERT_TRUE(inlDnl);
        int32_t status = 1;
        // A histogram calculation from another thread is accepted while the INL/DNL claim is held,
        // since each job has its own flag.
        std::thread other([&] { status = engine.PerformHistogramCalculation(small.data(), 0, 4); });
        other.join();
        EXPECT_EQ(status, API_OK);  // accepted while an INL/DNL job runs
        EXPECT_FALSE(engine.TryClaim(InlDnl::Job::kInlDnl));
    }

    // Both jobs at once, repeatedly: neither disturbs the other's codes or results. An INL/DNL
    // request that meets a running histogram job is refused and tried again.
    std::atomic<int> wrong{0};
    std::thread linearity([&] {
        // The counter advances only on an accepted run, so exactly four INL/DNL results are
        // compared with the reference.
        for (int i = 0; i < 4;) {
            const int32_t status = engine.PerformHistInlDnlCalculation(sine.data(), 0, 1 << 16);
            if (status == API_ERR_SAME_OPERATION_RUNNING) {
                std::this_thread::yield();
                continue;
            }
            ++i;
            if (status != API_OK) ++wrong;
            int32_t n = 0;
            const int32_t* m = engine.GetMetrics(n);
            if (std::vector<int32_t>(m, m + n) != reference) ++wrong;
        }
    });
    std::thread histogram([&] {
        for (int i = 0; i < 40; ++i) {
            if (engine.PerformHistogramCalculation(small.data(), 0, 4) != API_OK) ++wrong;
            // The range expected is 9 - (-7) = 16, the spread of the small record's codes.
            if (engine.GetHistDataRange() != 16) ++wrong;
        }
    });
    linearity.join();
    histogram.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_FALSE(engine.IsBusy(InlDnl::Job::kHistogram));
    EXPECT_FALSE(engine.IsBusy(InlDnl::Job::kInlDnl));
}

// A getter that comes while a calculation is starting (copying and decoding its samples) waits
// for that calculation and returns its result, not the one before it.
TEST(AnalysisThreads, AGetterCalledAsALargeCalculationStartsReturnsItsResult) {
    constexpr uint32_t kLarge = 1u << 21;  // its copy and decoding take milliseconds
    DeviceManager catalogue;
    struct Case {
        const char* name;
        std::function<int32_t(const std::vector<uint8_t>&, uint32_t)> calculate;
        std::function<bool()> busy;
        std::function<int32_t()> getter;
    };
    FFT_SingleTone fft(catalogue);
    InlDnl inlDnl(catalogue);
    const Case cases[] = {
        {"FFT SNDR",
         [&](const std::vector<uint8_t>& raw, uint32_t n) { return fft.PerformCalculation(1000.0, raw.data(), 0, n); },
         [&] { return fft.IsBusy(); }, [&] { return fft.GetSndrDb(); }},
        {"maximum DNL",
         [&](const std::vector<uint8_t>& raw, uint32_t n) {
             return inlDnl.PerformHistInlDnlCalculation(raw.data(), 0, n);
         },
         [&] { return inlDnl.IsBusy(InlDnl::Job::kInlDnl); }, [&] { return inlDnl.GetMaxDnl(); }},
    };
    // The earlier record is small and carries a different tone from the large one, so the two
    // getter results differ.
    const std::vector<uint8_t> before = ToneRaw(catalogue, 1u << 16, 101.3, 30000.0, 0.5, 4);
    const std::vector<uint8_t> large = ToneRaw(catalogue, kLarge, 201.7, 20000.0, 40.0, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(IsApiSuccess(c.calculate(before, 1u << 16)));
        const int32_t old = c.getter();
        int32_t status = 1;
        std::thread calculation([&] { status = c.calculate(large, kLarge); });
        while (!c.busy()) std::this_thread::yield();
        const int32_t seen = c.getter();
        calculation.join();
        ASSERT_TRUE(IsApiSuccess(status));
        EXPECT_NE(c.getter(), old);
        // The value read during the run equals the final one, so the getter waited for the new
        // result instead of returning the old one.
        EXPECT_EQ(seen, c.getter());
    }
}

}  // namespace
}  // namespace qvtr
