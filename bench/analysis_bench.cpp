// Time of the single-tone and two-tone analyses beside one real FFT of the same length, and the
// heap peak of an INL/DNL run on a 24-bit part.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>
#include <vector>

#include "dal/analysis/fft_single_tone.h"
#include "dal/analysis/fft_two_tone.h"
#include "dal/analysis/inl_dnl.h"
#include "dal/analysis/real_transform.h"
#include "dal/core/catalog/device_manager.h"

// Heap accounting for this program: every plain allocation carries its size in a header.
namespace {
std::atomic<size_t> g_heapNow{0};
std::atomic<size_t> g_heapPeak{0};
constexpr size_t kHeader = alignof(std::max_align_t);

void* CountedAlloc(size_t size) {
    void* p = std::malloc(size + kHeader);
    if (p == nullptr) return nullptr;
    *static_cast<size_t*>(p) = size;
    const size_t now = g_heapNow.fetch_add(size) + size;
    size_t peak = g_heapPeak.load();
    while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now)) {
    }
    return static_cast<char*>(p) + kHeader;
}

void CountedFree(void* p) {
    if (p == nullptr) return;
    void* base = static_cast<char*>(p) - kHeader;
    g_heapNow.fetch_sub(*static_cast<size_t*>(base));
    std::free(base);
}
}  // namespace

void* operator new(size_t size) {
    if (void* p = CountedAlloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return CountedAlloc(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return CountedAlloc(size); }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, size_t) noexcept { CountedFree(p); }

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kTopKsps = 1000.0;  // the fastest part's rate: a record lasts n / 1000 ms

std::vector<uint8_t> Record16(qvtr::DeviceManager& devices, uint32_t n, bool twoTones) {
    std::vector<uint8_t> raw(2 * static_cast<size_t>(n));
    uint64_t state = 12345;
    for (uint32_t i = 0; i < n; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const double dither = static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5;
        double v = 20000.0 * std::sin(2.0 * std::numbers::pi * 0.1234567 * i);
        if (twoTones) v = 0.5 * v + 10000.0 * std::sin(2.0 * std::numbers::pi * 0.2134567 * i + 0.3);
        const auto code = static_cast<int32_t>(std::lround(v + 2.0 * dither));
        raw[2 * i] = static_cast<uint8_t>(code);
        raw[2 * i + 1] = static_cast<uint8_t>(code >> 8);
    }
    (void)devices;
    return raw;
}

// Seconds of one real FFT of n values, best of a few.
double FftSeconds(uint32_t n) {
    std::vector<double> v(n);
    for (uint32_t i = 0; i < n; ++i) v[i] = std::sin(0.01 * i);
    qvtr::RealTransform transform(n);
    qvtr::Spectrum out;
    transform.Forward(v.data(), nullptr, out);
    double best = 1e9;
    for (int k = 0; k < 7; ++k) {
        const auto t0 = Clock::now();
        transform.Forward(v.data(), nullptr, out);
        benchmark::DoNotOptimize(out.data());
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return best;
}

template <typename Engine>
void Analysis(benchmark::State& state, bool twoTones) {
    const auto n = static_cast<uint32_t>(state.range(0));
    qvtr::DeviceManager devices;  // default part: 16 bits, two's complement
    Engine engine(devices);
    const std::vector<uint8_t> raw = Record16(devices, n, twoTones);
    // Continuous analysis reuses the engine: time the steady state, not the first touch of its
    // working storage.
    benchmark::DoNotOptimize(engine.PerformCalculation(kTopKsps, raw.data(), 0, n));
    double total = 0.0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(engine.PerformCalculation(kTopKsps, raw.data(), 0, n));
        total += std::chrono::duration<double>(Clock::now() - t0).count();
        ++runs;
    }
    const double each = total / static_cast<double>(std::max<int64_t>(runs, 1));
    const double fft = FftSeconds(n);
    state.counters["analysis_ms"] = each * 1e3;
    state.counters["fft_ms"] = fft * 1e3;
    state.counters["analysis_per_fft"] = each / fft;
    state.counters["record_ms"] = n / kTopKsps;  // duration of the record at 1000 ksps
    state.counters["load"] = each * 1e3 / (n / kTopKsps);  // below 1: analysis keeps up
}

void BM_SingleTone(benchmark::State& state) { Analysis<qvtr::FFT_SingleTone>(state, false); }
void BM_TwoTone(benchmark::State& state) { Analysis<qvtr::FFT_TwoTone>(state, true); }

void BM_RealFft(benchmark::State& state) {
    const auto n = static_cast<uint32_t>(state.range(0));
    std::vector<double> v(n);
    for (uint32_t i = 0; i < n; ++i) v[i] = std::sin(0.01 * i);
    qvtr::RealTransform transform(n);
    qvtr::Spectrum out;
    for (auto _ : state) {
        transform.Forward(v.data(), nullptr, out);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_InlDnl24Bit(benchmark::State& state) {
    const auto n = static_cast<uint32_t>(state.range(0));
    qvtr::DeviceManager devices;
    devices.SelectPartNo("TQD824R");  // 24 bits: 16.8 million codes
    std::vector<uint8_t> raw(3 * static_cast<size_t>(n));
    for (uint32_t i = 0; i < n; ++i) {
        const auto code = static_cast<int32_t>(std::lround(8000000.0 * std::sin(2.0 * std::numbers::pi * 0.0123457 * i)));
        raw[3 * i] = static_cast<uint8_t>(code);
        raw[3 * i + 1] = static_cast<uint8_t>(code >> 8);
        raw[3 * i + 2] = static_cast<uint8_t>(code >> 16);
    }
    size_t peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const size_t before = g_heapNow.load();
        g_heapPeak.store(before);
        state.ResumeTiming();
        {
            qvtr::InlDnl engine(devices);
            benchmark::DoNotOptimize(engine.PerformHistInlDnlCalculation(raw.data(), 0, n));
            int32_t count = 0;
            benchmark::DoNotOptimize(engine.GetInl(count));  // the snapshot a caller fetches
            benchmark::DoNotOptimize(engine.GetDnl(count));
        }
        peak = std::max(peak, g_heapPeak.load() - before);
    }
    state.counters["peak_MB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
}

// On a shared machine the least disturbed repetition is the figure to read (--benchmark_repetitions).
double Fastest(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }

}  // namespace

BENCHMARK(BM_SingleTone)->Arg(4096)->Arg(16384)->Arg(65536)->Arg(1048576)->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Fastest);
BENCHMARK(BM_TwoTone)->Arg(4096)->Arg(16384)->Arg(65536)->Arg(1048576)->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Fastest);
BENCHMARK(BM_RealFft)->Arg(4096)->Arg(16384)->Arg(65536)->Arg(1048576)->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Fastest);
BENCHMARK(BM_InlDnl24Bit)->Arg(16384)->Arg(1048576)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
