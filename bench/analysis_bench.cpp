// Time of the single-tone and two-tone analyses beside one real FFT of the same length, and the
// heap peak of an INL/DNL run on a 24-bit part.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <new>
#include <string>
#include <numbers>
#include <vector>

#include "dal/analysis/fft_single_tone.h"
#include "dal/analysis/fft_two_tone.h"
#include "dal/analysis/huge_page_vector.h"
#include "dal/analysis/inl_dnl.h"
#include "dal/analysis/real_transform.h"
#include "dal/core/catalog/device_manager.h"
#include "bench/bench_records.h"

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
    while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now)) {}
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

constexpr double kTopKsps = vrl::bench::kRecordKsps;  // a record lasts n / 1000 ms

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

// Processor seconds of one real FFT of n values, the best batch of a few: on a machine shared with
// other work, wall time counts the waits for a processor, which the ratio of the two wall times
// does not cancel.
double FftCpuSeconds(uint32_t n) {
    std::vector<double> v(n);
    for (uint32_t i = 0; i < n; ++i) v[i] = std::sin(0.01 * i);
    qvtr::RealTransform transform(n);
    qvtr::Spectrum out;
    const int batch = std::max(1, static_cast<int>((uint32_t{1} << 20) / std::max<uint32_t>(n, 1)));
    double best = 1e9;
    for (int k = 0; k < 7; ++k) {
        const std::clock_t t0 = std::clock();
        for (int b = 0; b < batch; ++b) {
            transform.Forward(v.data(), nullptr, out);
            benchmark::DoNotOptimize(out.data());
        }
        best = std::min(best, static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC / batch);
    }
    return best;
}

template <typename Engine>
void Analysis(benchmark::State& state, bool twoTones) {
    const auto n = static_cast<uint32_t>(state.range(0));
    qvtr::DeviceManager catalogue;  // default part: 16 bits, two's complement
    Engine engine(catalogue);
    const std::vector<uint8_t> raw = vrl::bench::ToneRecord16(n, twoTones);
    // Continuous analysis reuses the engine: time the steady state, not the first touch of its
    // working storage.
    benchmark::DoNotOptimize(engine.PerformCalculation(kTopKsps, raw.data(), 0, n));
    double total = 0.0;
    int64_t runs = 0;
    const std::clock_t cpu0 = std::clock();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(engine.PerformCalculation(kTopKsps, raw.data(), 0, n));
        total += std::chrono::duration<double>(Clock::now() - t0).count();
        ++runs;
    }
    const double cpuEach =
        static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC / static_cast<double>(std::max<int64_t>(runs, 1));
    const double each = total / static_cast<double>(std::max<int64_t>(runs, 1));
    const double fft = FftSeconds(n);
    state.counters["analysis_ms"] = each * 1e3;
    state.counters["fft_ms"] = fft * 1e3;
    state.counters["analysis_per_fft"] = each / fft;
    state.counters["cpu_analysis_per_fft"] = cpuEach / std::max(FftCpuSeconds(n), 1e-12);  // both in processor time
    state.counters["record_ms"] = n / kTopKsps;            // duration of the record at 1000 ksps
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

// Resident memory of the process in KiB from the kernel's status file: "VmRSS" now, "VmHWM" its
// peak since the peak was last reset. Heap counting alone misses memory mapped directly.
size_t StatusKib(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string key;
    std::string rest;
    while (in >> key) {
        if (key == std::string(field) + ":") {
            size_t kib = 0;
            in >> kib;
            return kib;
        }
        std::getline(in, rest);
    }
    return 0;
}
void ResetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A 24-bit INL/DNL with its results fetched, on a fresh engine each time: the first call's time
// and resident peak, a second call's time on the same engine while the first results are still
// held, and the peak over both (heap: what operator new saw; resident: everything). Fresh pages
// cost what the machine makes them cost at the time (on a loaded virtual machine, several ms per
// MiB), so the run also times writing fresh arrays of the published size: first_over_fresh
// compares runs taken under different load.
void BM_InlDnl24Bit(benchmark::State& state) {
    const auto n = static_cast<uint32_t>(state.range(0));
    qvtr::DeviceManager catalogue;
    catalogue.SelectPartNo("TQD824R");  // 24 bits: 16.8 million codes
    const std::vector<uint8_t> raw = vrl::bench::SineRecord24(n);
    size_t heapPeak = 0;
    size_t rssPeak = 0;
    size_t firstRssPeak = 0;
    double first = 0.0;
    double again = 0.0;
    double fresh = 0.0;
    int64_t runs = 0;
    auto fetch = [](qvtr::InlDnl& engine) {
        int32_t count = 0;
        benchmark::DoNotOptimize(engine.GetMetrics(count));
        benchmark::DoNotOptimize(engine.GetInl(count));  // the snapshots a caller fetches
        benchmark::DoNotOptimize(engine.GetDnl(count));
    };
    for (auto _ : state) {
        const size_t heapBefore = g_heapNow.load();
        g_heapPeak.store(heapBefore);
        const size_t rssBefore = StatusKib("VmRSS");
        ResetPeakRss();
        {
            qvtr::InlDnl engine(catalogue);
            auto t0 = Clock::now();
            benchmark::DoNotOptimize(engine.PerformHistInlDnlCalculation(raw.data(), 0, n));
            fetch(engine);
            first += std::chrono::duration<double>(Clock::now() - t0).count();
            firstRssPeak = std::max(firstRssPeak, StatusKib("VmHWM") - std::min(rssBefore, StatusKib("VmHWM")));
            t0 = Clock::now();
            benchmark::DoNotOptimize(engine.PerformHistInlDnlCalculation(raw.data(), 0, n));
            fetch(engine);
            again += std::chrono::duration<double>(Clock::now() - t0).count();
            rssPeak = std::max(rssPeak, StatusKib("VmHWM") - std::min(rssBefore, StatusKib("VmHWM")));
            // The same run's floor for the first call: fresh memory the size of the two published
            // arrays, written once, while the engine still holds its own (so none of its pages
            // come back for it).
            int32_t codes = 0;
            engine.GetInl(codes);
            t0 = Clock::now();
            qvtr::HugePageVector<int32_t> inl;
            qvtr::HugePageVector<int32_t> dnl;
            inl.assign(static_cast<size_t>(codes), 0);
            dnl.assign(static_cast<size_t>(codes), 0);
            benchmark::DoNotOptimize(inl.data());
            benchmark::DoNotOptimize(dnl.data());
            fresh += std::chrono::duration<double>(Clock::now() - t0).count();
        }
        heapPeak = std::max(heapPeak, g_heapPeak.load() - heapBefore);
        ++runs;
    }
    const double count = static_cast<double>(std::max<int64_t>(runs, 1));
    state.counters["heap_peak_MiB"] = static_cast<double>(heapPeak) / (1024.0 * 1024.0);
    state.counters["rss_peak_MiB"] = static_cast<double>(rssPeak) / 1024.0;             // both calls
    state.counters["first_rss_peak_MiB"] = static_cast<double>(firstRssPeak) / 1024.0;  // the first
    state.counters["first_call_ms"] = first / count * 1e3;
    state.counters["second_call_ms"] = again / count * 1e3;
    state.counters["fresh_arrays_ms"] = fresh / count * 1e3;
    state.counters["first_over_fresh"] = first / std::max(fresh, 1e-9);
}

// On a shared machine the least disturbed repetition is the figure to read (--benchmark_repetitions).
double Fastest(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }

}  // namespace

BENCHMARK(BM_SingleTone)
    ->Arg(4096)
    ->Arg(65536)
    ->Arg(1048576)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Fastest);
BENCHMARK(BM_TwoTone)
    ->Arg(4096)
    ->Arg(65536)
    ->Arg(1048576)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Fastest);
BENCHMARK(BM_RealFft)
    ->Arg(4096)
    ->Arg(65536)
    ->Arg(1048576)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Fastest);
BENCHMARK(BM_InlDnl24Bit)->Arg(1048576)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
