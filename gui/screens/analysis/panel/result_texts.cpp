/*
 * Turns the current analysis into the text and sample count that a save writes. currentResult
 * picks the text by the controller's analysis: FFT and linearity results convert themselves, codes
 * go one per row, and the bit analysis is read back from the byte chart's first series. In
 * generic-SPI mode both the inl and histogram cases write the histogram.
 */
#include "gui/screens/analysis/panel/result_texts.h"

#include "gui/backend/analysis/analysis_controller.h"
#include "gui/backend/charts/chart_view_builders.h"
#include "gui/backend/device/device.h"
#include "gui/backend/results/csv_text.h"
#include "gui/backend/results/fft_result.h"
#include "gui/backend/results/histogram.h"
#include "gui/backend/results/inl.h"
#include "gui/backend/results/number_text.h"
#include "gui/backend/settings/settings_model.h"
#include "gui/screens/analysis/panel/panel_plot_inputs.h"

namespace vrlgui {

std::string codesResultText(const std::vector<int>& codes) {
    if (codes.empty()) {
        // No codes still give one empty CR LF row rather than an empty text.
        return "\r\n";
    }
    std::string text;
    text.reserve(codes.size() * 8);
    for (int code : codes) {
        text += integerText(code);
        text += "\r\n";
    }
    return text;
}

std::string bitAnalysisText(const BytePlotInput& input) {
    // The plot's first series holds a leading edge, the sample's bits in order, a closing edge.
    const ChartView view = makeByteChartView(input);
    CsvWriter csv;
    csv.addRow({"Bit", "Value"});
    const int bits = input.resolution > 0 ? input.resolution : 0;
    const std::vector<double>& values = view.yValues.empty() ? std::vector<double>{} : view.yValues[0];
    // Row i names bit bits-1-i and reads values[i+1], past the leading edge. With resolution 4 and
    // values {0,1,0,1,1,0} the rows are 3,1 then 2,0 then 1,1 then 0,1. A shorter series ends the
    // loop early.
    for (int i = 0; i < bits && static_cast<std::size_t>(i) + 1 < values.size(); ++i) {
        csv.addRow({integerText(bits - i - 1), integerText(static_cast<std::int64_t>(values[i + 1]))});
    }
    // Like the codes, every row of this file ends with CR LF; the header row is always there.
    return csv.text() + "\r\n";
}

ResultToSave currentResult(const AnalysisPanelContext& context) {
    AnalysisController& controller = context.analysisController;
    ResultToSave result;
    result.analysis = controller.analysis;
    result.sampleCount = context.settingsModel.sampleCount;
    switch (controller.analysis) {
        case Analysis::fft: result.text = controller.getFFT().convertToString(); break;
        case Analysis::codes: result.text = codesResultText(controller.displayedCodes); break;
        case Analysis::inl:
        case Analysis::histogram:
            result.text = isGenericSpiMode(context) ? context.histogram.convertToString()
                                                    : context.inl.convertToString(context.device.info.twosComplement);
            break;
        case Analysis::byte: result.text = bitAnalysisText(bytePlotInput(context)); break;
    }
    if (controller.analysis == Analysis::inl) {
        // A saved INL result is named by the settings' INL length instead of the sample count;
        // with no length set, its name says "0MSamples".
        result.sampleCount = context.settingsModel.getINLLength().value_or(0);
    }
    return result;
}

}  // namespace vrlgui
