#pragma once

#include "gui/backend/metrics/metric_converters.h"
#include "gui/backend/metrics/metrics_model.h"

#include <string>

namespace vrlgui {

// The metrics card's vocabulary and the padded value texts.
class MetricsController {
 public:
  explicit MetricsController(MetricsModel& model) : model_(model), converters_(model) {}

  // Called when the user switches analysis tabs.
  void selectCard(Analysis analysis) { model_.analysis = analysis; }

  // The padded value text of one metric by display name and unit.
  std::string getValue(const std::string& displayName, const std::string& unit) const;

 private:
  MetricsModel& model_;
  MetricConverters converters_;
};

// Two blanks in front for every character the text is shorter than 10.
std::string padMetricText(const std::string& text);

}  // namespace vrlgui
