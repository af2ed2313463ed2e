/*
 * Formats metrics-model values as padded card text and keeps the unit picks of each analysis.
 * getValue resolves a display name to a Model and yields nothing while the analysis has failed;
 * otherwise it converts or formats the value and pads it. unitOf prefers a setUnit pick over the
 * analysis's default unit.
 */
#include "gui/backend/metrics/metrics_controller.h"

#include "gui/backend/results/number_text.h"

#include <cmath>
#include <utility>

namespace vrlgui {

// Example: "3.14" has 4 characters, so 12 blanks go in front; text of 10 or more characters passes
// unchanged.
std::string padMetricText(const std::string& text) {
    if (text.size() >= 10) return text;
    return std::string(2 * (10 - text.size()), ' ') + text;
}

std::string MetricsController::getValue(const std::string& displayName, const std::string& unit) const {
    const auto& names = modelByName();
    const auto it = names.find(displayName);
    const Model model = it != names.end() ? it->second : Model::unknown;
    // No value of an earlier shot, nor a zero, may stand beside a failed analysis.
    if (model_.failed()) return "";
    const double x = model_.get(model);
    const double mark = static_cast<double>(kAbsentValueMark);
    // Catches the absent mark from either side, such as the initial maxCode of -kAbsentValueMark.
    if (x >= mark || x <= -mark) return "NaN";

    std::string text;
    if (auto converted = converters_.convert(model, unit, x)) {
        text = *converted;
    } else if (integerUMs().count(unit) != 0 || integerModels().count(model) != 0) {
        // Truncates toward zero; infinities and NaN keep the double text because they have no
        // integer form.
        text = std::isfinite(x) ? integerText(static_cast<std::int64_t>(std::trunc(x))) : doubleText(x);
    } else if (unit == "V" || unit == "mV" || unit == "uV") {
        text = fixedText(x, 7);
    } else {
        text = fixedText(x, 2);
    }
    return padMetricText(text);
}

std::string MetricsController::unitOf(Analysis analysis, Model model) const {
    if (const auto card = unitByAnalysis_.find(analysis); card != unitByAnalysis_.end()) {
        if (const auto picked = card->second.find(model); picked != card->second.end()) {
            return picked->second;
        }
    }
    for (const auto& [shown, unit] : metricsByAnalysis(analysis)) {
        if (shown == model) return unit;
    }
    return {};
}

void MetricsController::setUnit(Analysis analysis, Model model, std::string unit) {
    unitByAnalysis_[analysis][model] = std::move(unit);
}

}  // namespace vrlgui
