#pragma once

#include "gui/backend/metrics/metric_converters.h"
#include "gui/backend/metrics/metrics_model.h"

#include <map>
#include <string>

namespace vrlgui {

// The metrics card's vocabulary and the padded value texts.
class MetricsController {
public:
    explicit MetricsController(MetricsModel& model) : model_(model), converters_(model) {}

    // Called when the user switches analysis tabs.
    void selectCard(Analysis analysis) { model_.analysis = analysis; }

    // The padded value text of one metric by display name and unit; empty while the selected
    // analysis's last shot failed.
    std::string getValue(const std::string& displayName, const std::string& unit) const;

    // The unit a card shows for a metric: the card's last pick, else the metric's first unit
    // ("" for none). Picks are kept per analysis for the life of the controller.
    std::string unitOf(Analysis analysis, Model model) const;
    void setUnit(Analysis analysis, Model model, std::string unit);

private:
    MetricsModel& model_;
    MetricConverters converters_;
    std::map<Analysis, std::map<Model, std::string>> unitByAnalysis_;
};

// Two blanks in front for every character the text is shorter than 10.
std::string padMetricText(const std::string& text);

}  // namespace vrlgui
