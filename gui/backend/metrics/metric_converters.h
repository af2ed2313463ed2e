#pragma once

#include "gui/backend/metrics/metric_vocabulary.h"
#include "gui/backend/metrics/metrics_model.h"

#include <optional>
#include <string>

namespace vrlgui {

// Unit conversion and formatting of the metrics that have a converter.
class MetricConverters {
public:
    explicit MetricConverters(const MetricsModel& model) : model_(model) {}

    bool hasConverter(Model model) const;

    // The text for value x in unit; none when the metric has no converter.
    std::optional<std::string> convert(Model model, const std::string& unit, double x) const;

private:
    std::string offsetText(const std::string& unit, double x) const;
    std::string rangeText(const std::string& unit, double x) const;
    std::string noiseText(const std::string& unit, double x) const;
    std::string harmonicsText(const std::string& unit, double x) const;
    std::string noiseFloorText(const std::string& unit, double x) const;
    std::string inputVoltageText() const;
    std::string outputBitsText() const;
    std::string codeText() const;
    std::int64_t composedSampleCode() const;

    const MetricsModel& model_;
};

// The common rule of the noise, noise-floor, harmonics and range converters: beyond +-2^20 two
// significant digits in exponent form, else an integer for integer units, else `decimals`.
std::string rangeRuleText(double value, const std::string& unit, int decimals);

}  // namespace vrlgui
