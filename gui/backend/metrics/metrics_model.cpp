/*
 * Holds the metric values for one selected analysis and refreshes them from the injected sources
 * and results. The codes analysis computes its figures from the displayed codes, while FFT, INL
 * and histogram copy theirs from their results, and byte leaves everything as it was. get reads
 * the held fields, or derives a figure from the formulas' LSB, and never recomputes, so callers
 * refresh first.
 */
#include "gui/backend/metrics/metrics_model.h"

#include "gui/backend/results/fft_result.h"
#include "gui/backend/results/histogram.h"
#include "gui/backend/results/inl.h"

#include <algorithm>

namespace vrlgui {

MetricsModel::MetricsModel(MetricsSources sources, const Formulas& formulas, const INL& inl, const Histogram& histogram)
    : sources_(std::move(sources)), formulas_(formulas), inl_(inl), histogram_(histogram) {}

void MetricsModel::calculateOrGetValues(Analysis shown) {
    // Setting analysis first makes both the refresh and later failed() checks use the card's own
    // analysis.
    analysis = shown;
    calculateOrGetValues();
}

void MetricsModel::calculateOrGetValues() {
    switch (analysis) {
        case Analysis::codes: {
            // Starting at opposite extremes lets the first code set both. With no codes they stay
            // at the absent marks and range becomes -2 times the mark, all shown as NaN.
            maxCode = -kAbsentValueMark;
            minCode = kAbsentValueMark;
            const std::vector<int> codes = sources_.displayedCodes();
            double sum = 0;
            // Example: codes 10, 12, 15 give maxCode 15, minCode 10, offset 12.33 and range 5.
            for (int c : codes) {
                maxCode = std::max<std::int64_t>(maxCode, c);
                minCode = std::min<std::int64_t>(minCode, c);
                sum += c;
            }
            // The mean of the codes held; none held gives 0.
            offset = codes.empty() ? 0.0 : sum / static_cast<double>(codes.size());
            range = static_cast<double>(maxCode - minCode);
            break;
        }
        case Analysis::fft: {
            const FFTResult& fft = sources_.currentFft();
            offset = fft.offset;
            noiseFloor = fft.noiseFloor;
            fundFreq = fft.fundFreq;
            fundPower = fft.fundPower;
            snr = fft.snr;
            sinad = fft.sinad;
            thd = fft.thd;
            sfdr = fft.sfdr;
            enob = fft.enob;
            // Slots the FFT result lacks are set to 0, so they never keep an earlier shot's value.
            for (size_t i = 0; i < hdn.size(); ++i) hdn[i] = i < fft.hdn.size() ? fft.hdn[i] : 0.0;
            break;
        }
        case Analysis::inl:
            offset = inl_.offset;
            range = inl_.range;
            maxCode = inl_.maxCode;
            minCode = inl_.minCode;
            maxInl = inl_.maxInl;
            maxDnl = inl_.maxDnl;
            break;
        case Analysis::histogram:
            offset = histogram_.offset;
            range = histogram_.range;
            maxCode = static_cast<std::int64_t>(histogram_.maxCode);
            minCode = static_cast<std::int64_t>(histogram_.minCode);
            break;
        // Nothing is computed here, so the fields keep whatever the last refresh left.
        case Analysis::byte: break;
    }
}

double MetricsModel::get(Model model) const {
    switch (model) {
        case Model::offset: return offset;
        case Model::range: return range;
        case Model::maxCode: return static_cast<double>(maxCode);
        case Model::minCode: return static_cast<double>(minCode);
        case Model::noiseFloor: return noiseFloor;
        case Model::fundFreq: return fundFreq;
        case Model::fundPower: return fundPower;
        case Model::snr: return snr;
        case Model::sinad: return sinad;
        case Model::sfdr: return sfdr;
        case Model::enob: return enob;
        case Model::thd: return thd;
        case Model::maxInl: return maxInl;
        case Model::maxDnl: return maxDnl;
        case Model::hd2: return hdn[0];
        case Model::hd3: return hdn[1];
        case Model::hd4: return hdn[2];
        case Model::hd5: return hdn[3];
        case Model::hd6: return hdn[4];
        case Model::hd7: return hdn[5];
        // Both are derived from the formulas' LSB at the time of the call: lsb scales it by 1e6,
        // and measurement multiplies it by the held offset.
        case Model::lsb: return formulas_.getLSB() * 1e6;
        case Model::measurement: return formulas_.getLSB() * offset;
        // unknown, input, output and code land here and read 0.
        default: return 0;
    }
}

}  // namespace vrlgui
