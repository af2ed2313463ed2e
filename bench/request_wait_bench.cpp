// How long callers wait on the request pump: a single shot against the simulator beside the
// duration of its record, and a metadata round trip on loopback. Each run reports the median of
// its own repetitions, so one run gives the ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/bench_sim.h"
#include "bench/request_layer.h"
#include "dal/core/catalog/device_manager.h"
#include "dal/core/ring/gap_record.h"
#include "tests/support/sim_process.h"

namespace {

using Clock = std::chrono::steady_clock;

// Takes the values by copy, so sorting leaves the caller's vector as it was; an empty set gives 0.
// An even count averages the two middle values: {4, 1, 3, 2} sorts to {1, 2, 3, 4}, mid is 2, and
// the result is 0.5 * (2 + 3) = 2.5.
double Median(std::vector<double> v) {
    if (v.empty()) {
        return 0.0;
    }
    std::sort(v.begin(), v.end());
    const size_t mid = v.size() / 2;
    return v.size() % 2 == 1 ? v[mid] : 0.5 * (v[mid - 1] + v[mid]);
}

// Converts any steady_clock duration to milliseconds as a double, so fractions of a millisecond
// are kept.
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The board at 1000 ksps; false when the part or the board cannot run at that rate.
bool UseTopRate(vrl::bench::Library& library, double& ksps) {
    // Without an active model in the catalogue there is no rate to read, and the caller skips the
    // benchmark.
    auto model = library.Catalogue().GetActiveModel();
    if (!model) {
        return false;
    }
    const uint32_t code = model->Attr().ConvertKspsToQvtr(1000);
    // No request is sent when the conversion gives 0 or the board already runs at that code;
    // otherwise the rate is set and the metadata read again, so the model reports the board's new
    // rate.
    if (code != 0 && model->GetQvtrSampleRate() != code) {
        if (library.Active().SetSampleRate(code) != 0 || library.Active().GetMetadata() != 0) {
            return false;
        }
    }
    // Success also needs a positive exact rate, because the caller divides the sample count by it.
    return model->GetKspsSampleRateExact(ksps) == 0 && ksps > 0.0;
}

void BM_SingleShotAgainstRecordTime(benchmark::State& state) {
    // The argument is the sample count of one shot; the registration gives 65536.
    const auto samples = static_cast<uint32_t>(state.range(0));
    qvtr::test::SimProcess sim({}, vrl::bench::BenchSimSettings());
    if (!sim.Started()) {
        state.SkipWithError(sim.Error().c_str());
        return;
    }
    vrl::bench::Library library;
    double ksps = 0.0;
    if (!library.Connect(sim.ControlPort()) || !UseTopRate(library, ksps)) {
        state.SkipWithError("no connection to the simulated board at its top rate");
        return;
    }
    // Four bytes are reserved for each sample.
    std::vector<uint8_t> buffer(static_cast<size_t>(samples) * 4);
    std::vector<qvtr::GapRecord> gaps;
    std::vector<double> times;
    // The registration asks for one iteration, so this body runs once and takes ten shots; times
    // is cleared on each pass, so the median covers the last pass only.
    for (auto _ : state) {
        times.clear();
        for (int shot = 0; shot < 10; ++shot) {
            const auto t0 = Clock::now();
            const int32_t code = library.Comm().AcquireSamples(buffer.data(), samples, &gaps);
            times.push_back(Ms(Clock::now() - t0));
            if (code != 0) {
                state.SkipWithError("the single shot failed");
                return;
            }
        }
    }
    // Record time in milliseconds, since samples per ksps is milliseconds: 65536 / 1000 gives
    // 65.536 ms.
    const double record = samples / ksps;
    const double median = Median(times);
    state.counters["median_ms"] = median;
    state.counters["record_ms"] = record;
    state.counters["of_record"] = median / record;
    // For 65.536 ms the bound is 1.05 * 65.536 + 5 = 73.81 ms.
    state.counters["bound_ms"] = 1.05 * record + 5.0;  // the goal: median at most this
}

void BM_MetadataRoundTrip(benchmark::State& state) {
    qvtr::test::SimProcess sim({}, vrl::bench::BenchSimSettings());
    if (!sim.Started()) {
        state.SkipWithError(sim.Error().c_str());
        return;
    }
    vrl::bench::Library library;
    if (!library.Connect(sim.ControlPort())) {
        state.SkipWithError("no connection to the simulated board");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        // Each of the 200 iterations times one metadata request; a time is recorded only when the
        // request succeeded.
        const auto t0 = Clock::now();
        if (library.Active().GetMetadata() != 0) {
            state.SkipWithError("metadata request failed");
            return;
        }
        times.push_back(Ms(Clock::now() - t0));
    }
    state.counters["median_ms"] = Median(times);
}

}  // namespace

BENCHMARK(BM_SingleShotAgainstRecordTime)->Arg(65536)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MetadataRoundTrip)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
