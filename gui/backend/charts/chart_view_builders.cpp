/*
 * Builds the ChartView of each analysis plot from its input: the series with their colours, titles
 * and units, and the full window each plot starts from. Lists are cut to the length that every
 * input list holds, and non-finite values are skipped when ranges are found. Autoscale swaps the
 * fixed window for the data's own range.
 */
#include "gui/backend/charts/chart_view_builders.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>

#include "gui/backend/charts/chart_palette.h"

namespace vrlgui {

namespace {

struct FiniteRange {
    double min = 0.0;
    double max = 0.0;
};

// Smallest and largest finite value; none when the list holds no finite value.
std::optional<FiniteRange> finiteRange(const std::vector<double>& values, std::size_t count) {
    std::optional<FiniteRange> range;
    // Only the first count entries are read, and never past the list's end.
    for (std::size_t i = 0; i < count && i < values.size(); ++i) {
        const double v = values[i];
        if (!std::isfinite(v)) {
            continue;
        }
        if (!range) {
            range = FiniteRange{v, v};
        } else {
            range->min = std::min(range->min, v);
            range->max = std::max(range->max, v);
        }
    }
    return range;
}

// Puts the lower value first, so a negative lsb or swapped extremes still give minY <= maxY.
std::pair<double, double> ordered(double a, double b) { return a <= b ? std::pair{a, b} : std::pair{b, a}; }

// xValues, yValues and seriesColors grow together, so one series index selects all three.
void addSeries(ChartView& data, std::vector<double> x, std::vector<double> y, Argb color) {
    data.xValues.push_back(std::move(x));
    data.yValues.push_back(std::move(y));
    data.seriesColors.push_back(color);
}

// A list of 2^resolution entries at most, read to the length the result holds.
std::size_t codeCount(int resolution, std::size_t available) {
    if (resolution <= 0) {
        return 0;
    }
    // The shift is taken only below 40 bits; at 40 or more the list's length stands. Resolution 12
    // with 5000 values reads 4096 codes.
    const std::size_t full = resolution >= 40 ? available : (std::size_t{1} << resolution);
    return std::min(full, available);
}

ChartView linearityView(const LinearityPlotInput& input, const std::vector<double>& values, double fixedLimit) {
    ChartView data;
    data.zoomKind = linearityZoomKind;
    data.xTitle = "Code";
    data.yUnit = "LSB";
    data.resolution = input.resolution;
    const std::size_t n = codeCount(input.resolution, values.size());
    std::vector<double> x(n);
    std::vector<double> y(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n));
    for (std::size_t i = 0; i < n; ++i) {
        // Entry i stands for code minCode + i.
        x[i] = static_cast<double>(i) + static_cast<double>(input.minCode);
    }
    addSeries(data, std::move(x), std::move(y), input.seriesColor);
    data.minX = static_cast<double>(input.minCode);
    data.maxX = static_cast<double>(input.maxCode);
    data.minY = -fixedLimit;
    data.maxY = fixedLimit;
    // Autoscale replaces the fixed limits with the finite range of the plotted values, or with 0
    // to 0 when none is finite.
    if (input.autoscale) {
        const auto range = finiteRange(values, n).value_or(FiniteRange{});
        data.minY = range.min;
        data.maxY = range.max;
    }
    return data;
}

}  // namespace

ChartView makeCodesChartView(const CodesPlotInput& input) {
    ChartView data;
    data.analysis = PlotKind::codes;
    data.zoomKind = codesZoomKind;
    data.yTitle = "Volts";
    data.xTitle = input.genericSpi ? "Time (sec)" : "Time (msec)";
    data.xUnit = input.genericSpi ? "sec" : "msec";
    data.yUnit = "V";
    data.stepLine = true;
    data.lsb = input.lsb;
    data.resolution = input.resolution;

    const std::size_t n = input.sampleCount > 0 ? static_cast<std::size_t>(input.sampleCount) : 0;
    // Without a sample rate the time is unknown: the samples are plotted by index.
    const double perSample =
        input.rateKsps > 0.0 ? (input.genericSpi ? 1.0 / (input.rateKsps * 1000.0) : 1.0 / input.rateKsps) : 1.0;
    // perSample is in seconds for generic SPI and in milliseconds otherwise: 1000 ksps gives
    // 0.000001 s or 0.001 ms per sample.
    std::vector<double> x(n);
    std::vector<double> y(n, 0.0);
    // Samples past the codes received stay at 0 V.
    const std::size_t available = std::min(n, input.displayedCodes.size());
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = static_cast<double>(i) * perSample;
    }
    for (std::size_t i = 0; i < available; ++i) {
        y[i] = static_cast<double>(input.displayedCodes[i]) * input.lsb;
    }
    addSeries(data, std::move(x), std::move(y), chart_colors::blue);

    data.minX = 0.0;
    // The axis ends at the last sample's time, not one sample past it.
    data.maxX = n > 0 ? static_cast<double>(n - 1) * perSample : 0.0;
    double lo = static_cast<double>(input.minCode) * input.lsb;
    double hi = static_cast<double>(input.maxCode) * input.lsb;
    if (input.autoscale) {
        lo = hi = 0.0;
        if (!input.displayedCodes.empty()) {
            // Autoscale uses every displayed code, even those past sampleCount; without codes the
            // window is 0 to 0.
            const auto [mn, mx] = std::minmax_element(input.displayedCodes.begin(), input.displayedCodes.end());
            lo = static_cast<double>(*mn) * input.lsb;
            hi = static_cast<double>(*mx) * input.lsb;
        }
    }
    std::tie(data.minY, data.maxY) = ordered(lo, hi);
    return data;
}

ChartView makeFFTChartView(const FftPlotInput& input) {
    ChartView data;
    data.analysis = PlotKind::fft;
    data.zoomKind = fftZoomKind;
    data.yTitle = "Power/Frequency (dBFS/kHz)";
    data.xTitle = "Frequency (kHz)";
    data.xUnit = "kHz";
    data.yUnit = "dBFS";

    const auto spectrum = [&](const std::vector<double>& psd) {
        // Frequencies and powers are cut to the shorter list, so each point has both.
        const std::size_t n = std::min(input.spectrumFreq.size(), psd.size());
        return std::pair{std::vector<double>(input.spectrumFreq.begin(),
                                             input.spectrumFreq.begin() + static_cast<std::ptrdiff_t>(n)),
                         std::vector<double>(psd.begin(), psd.begin() + static_cast<std::ptrdiff_t>(n))};
    };
    auto [inputX, inputY] = spectrum(input.inputPSD);
    // Each spectrum is cut on its own, so the two may differ in length.
    auto [signalX, signalY] = spectrum(input.signalPSD);
    addSeries(data, std::move(inputX), std::move(inputY), chart_colors::red);
    addSeries(data, std::move(signalX), std::move(signalY), chart_colors::blue);

    // Without a sample rate the spectrum's own last frequency ends the axis.
    double nyquist = input.rateKsps / 2.0;
    if (!(input.rateKsps > 0.0)) {
        nyquist = std::max(0.0, finiteRange(input.spectrumFreq, input.spectrumFreq.size()).value_or(FiniteRange{}).max);
    }
    // The noise floor is a flat line from 0 to the end of the axis.
    addSeries(data, {0.0, nyquist}, {input.noiseFloor, input.noiseFloor}, chart_colors::yellow);
    // The tone series stay in place when empty, so that each series keeps its index and colour.
    if (input.measured) {
        addSeries(data, {input.fundFreq}, {input.fundPower}, chart_colors::pink);
    } else {
        addSeries(data, {}, {}, chart_colors::pink);
    }
    // There are always six harmonic series, with the missing ones empty, which makes ten series in
    // all.
    constexpr std::size_t harmonicCount = 6;
    const std::size_t harmonics =
        input.measured ? std::min({harmonicCount, input.harmonicsFreq.size(), input.harmonicsTones.size()}) : 0;
    for (std::size_t k = 0; k < harmonicCount; ++k) {
        if (k < harmonics) {
            addSeries(data, {input.harmonicsFreq[k]}, {input.harmonicsTones[k]}, chart_colors::pink);
        } else {
            addSeries(data, {}, {}, chart_colors::pink);
        }
    }
    // Dots mark the fundamental and the harmonics (indices 3 to 9); the three lines are drawn
    // without them.
    data.seriesDots = {false, false, false, true, true, true, true, true, true, true};

    data.minX = 0.0;
    data.maxX = nyquist;
    // This default window stays until autoscale finds both ranges.
    data.minY = -140.0;
    data.maxY = 20.0;
    if (input.autoscale) {
        const auto low = finiteRange(input.signalPSD, input.signalPSD.size());
        const auto high = finiteRange(input.inputPSD, input.inputPSD.size());
        // Only when both spectra have a finite value: the bottom comes from the signal PSD, the
        // top from the input PSD.
        if (low && high) {
            std::tie(data.minY, data.maxY) = ordered(low->min, high->max);
        }
    }
    return data;
}

ChartView makeINLChartView(const LinearityPlotInput& input) {
    ChartView data = linearityView(input, input.inl, 10.0);
    data.analysis = PlotKind::inl;
    data.yTitle = "INL (LSB)";
    data.xUnit = "Code";
    // The INL and DNL plots share linearityZoomKind and are told apart by slot, 0 here and 1 for
    // DNL.
    data.zoomSlot = 0;
    return data;
}

ChartView makeDNLChartView(const LinearityPlotInput& input) {
    // The DNL plot's fixed window is plus or minus 1 LSB.
    ChartView data = linearityView(input, input.dnl, 1.0);
    data.analysis = PlotKind::dnl;
    data.yTitle = "DNL (LSB)";
    data.xUnit = "";
    data.zoomSlot = 1;
    return data;
}

ChartView makeHistogramChartView(const HistogramPlotInput& input) {
    ChartView data;
    data.analysis = PlotKind::histogram;
    data.zoomKind = histogramZoomKind;
    data.yTitle = "Qty.";
    data.xTitle = "Code";
    data.xUnit = "Code";
    data.yUnit = "Qty.";
    data.histogramBars = true;
    // Codes and counts are cut to the shorter list; each pair becomes one bar.
    const std::size_t n = std::min(input.codes.size(), input.counts.size());
    std::vector<double> x(input.codes.begin(), input.codes.begin() + static_cast<std::ptrdiff_t>(n));
    std::vector<double> y(input.counts.begin(), input.counts.begin() + static_cast<std::ptrdiff_t>(n));
    // Ranges are found before the lists are moved into the series.
    const auto codes = finiteRange(x, n);
    const auto counts = finiteRange(y, n);
    addSeries(data, std::move(x), std::move(y), chart_colors::blue);
    data.minX = codes ? codes->min : 0.0;
    // Without a finite code the x axis spans 0 to 200.
    data.maxX = codes ? codes->max : 200.0;
    data.minY = 0.0;
    // The count axis starts at 0 and never goes below it.
    data.maxY = counts ? std::max(0.0, counts->max) : 0.0;
    return data;
}

}  // namespace vrlgui
