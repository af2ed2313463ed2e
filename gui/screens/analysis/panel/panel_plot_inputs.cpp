/*
 * Copies what each analysis tab's plot needs out of the context's device info, settings, analysis
 * controller, results and chart model into a plain input struct, so the plot builders read no
 * model. The codes and linearity inputs take their LSB and code range from a Formulas built over
 * the device's resolution and coding and the settings' reference voltage, sample count and byte
 * count.
 */
#include "gui/screens/analysis/panel/panel_plot_inputs.h"

#include <cmath>

#include "gui/backend/analysis/analysis_controller.h"
#include "gui/backend/app/app_colors.h"
#include "gui/backend/app/chart_model.h"
#include "gui/backend/device/device.h"
#include "gui/backend/metrics/formulas.h"
#include "gui/backend/results/fft_result.h"
#include "gui/backend/results/histogram.h"
#include "gui/backend/results/inl.h"
#include "gui/backend/settings/settings_model.h"

namespace vrlgui {

namespace {

Formulas formulasOf(const AnalysisPanelContext& context) {
    const DeviceInfo& info = context.device.info;
    const SettingsModel& settings = context.settingsModel;
    // The lambda holds the device info and settings by reference, so each time it runs it reads
    // their values at that moment. It must not run after the context's device or settings are
    // gone.
    return Formulas([&info, &settings] {
        PartFigures figures;
        figures.resolution = info.resolution;
        figures.twosComplement = info.twosComplement;
        figures.vref = settings.vref;
        figures.sampleCount = settings.sampleCount;
        figures.rateKsps = info.getSampleRateForMath();
        figures.sampleRate = info.sampleRate;
        figures.bytesPerSample = settings.getNoBytes();
        return figures;
    });
}

}  // namespace

// Generic-SPI mode turns tab 2 from linearity into histogram, both here and in the tab texts and
// result texts.
bool isGenericSpiMode(const AnalysisPanelContext& context) { return context.device.info.family.isGenericSpi(); }

CodesPlotInput codesPlotInput(const AnalysisPanelContext& context) {
    const Formulas formulas = formulasOf(context);
    CodesPlotInput input;
    const std::vector<int>& codes = context.analysisController.displayedCodes;
    // A copy of the controller's displayed codes, so the plot keeps its data when the controller
    // later replaces them.
    input.displayedCodes.assign(codes.begin(), codes.end());
    input.sampleCount = context.settingsModel.sampleCount;
    input.rateKsps = context.device.info.getSampleRateForMath();
    input.genericSpi = isGenericSpiMode(context);
    input.lsb = formulas.getLSB();
    input.minCode = static_cast<std::int64_t>(formulas.getMinCode());
    input.maxCode = static_cast<std::int64_t>(formulas.getMaxCode());
    input.resolution = context.device.info.resolution;
    // The chart model's autoscale flag goes into the codes, FFT and linearity inputs; the
    // histogram and byte inputs carry none.
    input.autoscale = context.chartModel.autoscale;
    return input;
}

FftPlotInput fftPlotInput(const AnalysisPanelContext& context) {
    const FFTResult& fft = context.analysisController.getFFT();
    FftPlotInput input;
    input.spectrumFreq = fft.spectrumFreq;
    input.inputPSD = fft.inputPSD;
    input.signalPSD = fft.signalPSD;
    input.noiseFloor = fft.noiseFloor;
    input.fundFreq = fft.fundFreq;
    input.fundPower = fft.fundPower;
    input.harmonicsFreq = fft.harmonicsFreq;
    input.harmonicsTones = fft.harmonicsTones;
    input.rateKsps = context.device.info.getSampleRateForMath();
    input.autoscale = context.chartModel.autoscale;
    // measured is true only when the controller holds an FFT result; the spectrum fields above are
    // copied either way.
    input.measured = context.analysisController.holdsResult(Analysis::fft);
    return input;
}

LinearityPlotInput linearityPlotInput(const AnalysisPanelContext& context) {
    const Formulas formulas = formulasOf(context);
    LinearityPlotInput input;
    // INL and DNL come from the context's inl result, not from the analysis controller.
    input.inl = context.inl.inl;
    input.dnl = context.inl.dnl;
    input.resolution = context.device.info.resolution;
    input.minCode = static_cast<std::int64_t>(formulas.getMinCode());
    input.maxCode = static_cast<std::int64_t>(formulas.getMaxCode());
    input.seriesColor = context.appColors.seriesColor;
    input.autoscale = context.chartModel.autoscale;
    return input;
}

HistogramPlotInput histogramPlotInput(const AnalysisPanelContext& context) {
    HistogramPlotInput input;
    // Codes and counts are copied into the input's own containers as two separate sequences.
    input.codes.assign(context.histogram.codes.begin(), context.histogram.codes.end());
    input.counts.assign(context.histogram.counts.begin(), context.histogram.counts.end());
    return input;
}

BytePlotInput bytePlotInput(const AnalysisPanelContext& context) {
    BytePlotInput input;
    for (int byte : context.analysisController.sampleBytes) {
        // Each int is masked to its low 8 bits before narrowing, so 0x1A5 becomes 0xA5 and -1
        // becomes 0xFF.
        input.sampleBytes.push_back(static_cast<std::uint8_t>(byte & 0xFF));
    }
    input.resolution = context.device.info.resolution;
    input.byteCount = context.settingsModel.getNoBytes();
    input.defaultResolution = context.device.info.getDefaultResolution();
    return input;
}

}  // namespace vrlgui
