#pragma once

#include "gui/backend/analysis/analysis_kind.h"
#include "gui/backend/metrics/formulas.h"
#include "gui/backend/metrics/metric_vocabulary.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace vrlgui {

class FFTResult;
class INL;
class Histogram;

// Where the metrics come from, injected so the card's values are tested without the library.
struct MetricsSources {
    std::function<std::vector<int>()> displayedCodes;  // AnalysisController.displayedCodes
    std::function<const FFTResult&()> currentFft;      // AnalysisController.getFFT
    std::function<std::vector<int>()> sampleBytes;     // AnalysisController.sampleBytes
    RawToCode rawToCode;                               // DeviceInfo.getCodes
    // The analysis's last shot failed (AnalysisController.resultFailed); none: never.
    std::function<bool(Analysis)> resultFailed;
};

// The values of the metrics card for the selected analysis.
class MetricsModel {
public:
    Analysis analysis = Analysis::codes;
    double offset = 0;
    double range = 0;
    std::int64_t maxCode = -kAbsentValueMark;
    std::int64_t minCode = kAbsentValueMark;
    double noiseFloor = 0;
    double fundFreq = 0;
    double fundPower = 0;
    double snr = 0;
    double thd = 0;
    double sinad = 0;
    double sfdr = 0;
    double enob = 0;
    double maxInl = 0;
    double maxDnl = 0;
    std::vector<double> hdn = std::vector<double>(6, 0.0);

    MetricsModel(MetricsSources sources, const Formulas& formulas, const INL& inl, const Histogram& histogram);

    // Refreshes the held values for `analysis`; the card runs it at every repaint.
    void calculateOrGetValues();
    // The same for a card's own analysis, which becomes `analysis`: the linearity tab's two cards
    // share this model, and the tab may change analysis with the board's mode without a tap.
    void calculateOrGetValues(Analysis shown);

    double get(Model model) const;
    // The selected analysis's last shot failed: the card shows no values for it.
    bool failed() const { return sources_.resultFailed && sources_.resultFailed(analysis); }

    const MetricsSources& sources() const { return sources_; }
    const Formulas& formulas() const { return formulas_; }

private:
    MetricsSources sources_;
    const Formulas& formulas_;
    const INL& inl_;
    const Histogram& histogram_;
};

}  // namespace vrlgui
