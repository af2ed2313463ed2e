// What producing a simulated board's samples costs: the highest rate of the catalogue is one
// million 16-bit samples a second, which the simulator must make with a small part of one core.
#include <benchmark/benchmark.h>

#include <vector>

#include "sim/converter_model.h"

namespace {

void BM_FillRawDefaultSignal(benchmark::State& state) {
    const qvtr::sim::ConverterModel model(qvtr::sim::ConverterFormat{}, 1000000, qvtr::sim::SignalSpec{});
    std::vector<uint8_t> out(2 * 65536);
    uint64_t first = 0;
    for (auto _ : state) {
        model.FillRaw(first, 65536, out.data());
        first += 65536;
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 65536);
}
BENCHMARK(BM_FillRawDefaultSignal);

void BM_FillRawCleanTone(benchmark::State& state) {
    const qvtr::sim::ConverterModel model(qvtr::sim::ConverterFormat{}, 1000000,
                                          qvtr::sim::CleanTone(409.0 / 4096.0, -1.0));
    std::vector<uint8_t> out(2 * 65536);
    uint64_t first = 0;
    for (auto _ : state) {
        model.FillRaw(first, 65536, out.data());
        first += 65536;
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 65536);
}
BENCHMARK(BM_FillRawCleanTone);

}  // namespace

BENCHMARK_MAIN();
