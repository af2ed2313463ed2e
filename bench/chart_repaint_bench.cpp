// Repaint of the plots off screen, the reduction to pixel columns included: the time plot with
// 16,384 and 2,097,152 samples and the spectrum with 8,192 bins, each beside an empty plot of the
// same size. A repaint must stay well inside the 30 ms display tick.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>

#include "gui/backend/charts/chart_view_builders.h"
#include "gui/backend/charts/memory_chart_window_store.h"
#include "gui/screens/charts/chart_shortcut_dispatcher.h"
#include "gui/screens/charts/chart_view_state.h"

using namespace vrlgui;

namespace {

// Full width of the plot window; only the narrow-window case passes a smaller width (512).
constexpr int plotWidth = 1920;
constexpr int plotHeight = 600;

// Builds a 16-bit record of n codes: a sine of amplitude 30,000 with a period of 4096.3 samples,
// plus normal noise of deviation 3. The fixed seed makes every run paint the same samples, and n =
// 0 gives the empty plot.
CodesPlotInput codes(int n) {
    CodesPlotInput input;
    input.sampleCount = n;
    input.rateKsps = 1000.0;
    // A span of 5 over 65,536 codes: about 7.63e-5 per code.
    input.lsb = 5.0 / 65536.0;
    input.minCode = -32768;
    input.maxCode = 32767;
    input.resolution = 16;
    std::mt19937 random(3);
    std::normal_distribution<double> noise(0.0, 3.0);
    input.displayedCodes.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        input.displayedCodes[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(
            std::lround(30000.0 * std::sin(2.0 * std::numbers::pi * i / 4096.3) + noise(random)));
    }
    return input;
}

// Bin frequencies run evenly from 0 to 500, half the 1000 ksps rate. With 8,192 bins, bin 1024
// (bins / 8) holds the fundamental at -1, about 62.51, above a floor of about -120 with deviation
// 3. The signal trace lies 6 below the input.
FftPlotInput spectrum(int bins) {
    FftPlotInput input;
    input.rateKsps = 1000.0;
    input.measured = true;
    std::mt19937 random(5);
    std::normal_distribution<double> noise(-120.0, 3.0);
    for (int i = 0; i < bins; ++i) {
        input.spectrumFreq.push_back(500.0 * i / (bins - 1));
        input.inputPSD.push_back(i == bins / 8 ? -1.0 : noise(random));
        input.signalPSD.push_back(input.inputPSD.back() - 6.0);
    }
    input.noiseFloor = -115.0;
    input.fundFreq = input.spectrumFreq[static_cast<std::size_t>(bins / 8)];
    input.fundPower = -1.0;
    // Harmonics 2 to 7 at multiples of the fundamental. The 7th, at about 437.6, still falls
    // inside the 0 to 500 span.
    for (int h = 2; h <= 7; ++h) {
        input.harmonicsFreq.push_back(input.fundFreq * h);
        input.harmonicsTones.push_back(-90.0);
    }
    return input;
}

// The view is declared last, so it is destroyed before the store, selection, throttle and
// dispatcher that were passed into its context.
struct PlotRig {
    MemoryChartWindowStore store;
    ChartModel selection;
    PointerMoveThrottle throttle;
    ChartShortcutDispatcher shortcuts;
    std::unique_ptr<ChartViewState> view;

    PlotRig(ChartView data, int windowWidth) {
        view = std::make_unique<ChartViewState>(
            ChartContext{store, selection, throttle, systemMillisecondClock(), [] {}, &shortcuts, ChartTheme::dark()});
        view->resize(windowWidth, plotHeight);
        view->show();
        view->setData(std::move(data));
    }
};

// The chart data is built and set once, outside the timed loop. Each iteration times only the
// rebuild of the same data.
void repaint(benchmark::State& state, ChartView data, int windowWidth) {
    PlotRig rig(std::move(data), windowWidth);
    for (auto _ : state) {
        rig.view->rebuild();
    }
}

void BM_RepaintTimePlot(benchmark::State& state) {
    repaint(state, makeCodesChartView(codes(static_cast<int>(state.range(0)))), plotWidth);
    // Items counted as samples, so the report gives samples per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Baseline: the fixed cost of a repaint with no samples at all.
void BM_RepaintEmptyTimePlot(benchmark::State& state) { repaint(state, makeCodesChartView(codes(0)), plotWidth); }

// The plot's fields are made afresh at every build: the volts and times of every sample too.
void BM_BuildAndRepaintTimePlot(benchmark::State& state) {
    const CodesPlotInput input = codes(static_cast<int>(state.range(0)));
    PlotRig rig(makeCodesChartView(input), plotWidth);
    for (auto _ : state) {
        rig.view->setData(makeCodesChartView(input));
    }
}

// A window 512 pixels wide thins the series into buckets of three before the reduction.
void BM_RepaintTimePlotNarrowWindow(benchmark::State& state) {
    repaint(state, makeCodesChartView(codes(static_cast<int>(state.range(0)))), 512);
}

void BM_RepaintZoomedTimePlot(benchmark::State& state) {
    const ChartView data = makeCodesChartView(codes(static_cast<int>(state.range(0))));
    PlotRig rig(data, plotWidth);
    // Shows 50% to 51% of the X span over the full Y range, both given maximum first. For
    // 2,097,152 samples that is about 20,972 of them.
    rig.store.set(codesZoomKind, 0, data.maxY, data.minY, data.maxX / 100.0 * 51.0, data.maxX / 100.0 * 50.0);
    for (auto _ : state) {
        rig.view->rebuild();
    }
}

void BM_RepaintSpectrum(benchmark::State& state) {
    repaint(state, makeFFTChartView(spectrum(static_cast<int>(state.range(0)))), plotWidth);
}

// Only the rate is set: no bins, fundamental or harmonics.
void BM_RepaintEmptySpectrum(benchmark::State& state) {
    FftPlotInput empty;
    empty.rateKsps = 1000.0;
    repaint(state, makeFFTChartView(empty), plotWidth);
}

}  // namespace

BENCHMARK(BM_RepaintEmptyTimePlot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintTimePlot)->Arg(16384)->Arg(2097152)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintZoomedTimePlot)->Arg(2097152)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintTimePlotNarrowWindow)->Arg(2097152)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildAndRepaintTimePlot)->Arg(2097152)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintEmptySpectrum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintSpectrum)->Arg(8192)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Rendering defaults to offscreen so no display is needed. A platform already set in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // QApplication is built first and takes Qt's own options out of argc/argv before the benchmark
    // library reads them.
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Any argument neither Qt nor the benchmark library took ends the program with 1 before
    // anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
