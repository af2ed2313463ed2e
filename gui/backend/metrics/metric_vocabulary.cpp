/*
 * Holds the fixed metric vocabulary as function-local statics built on first use. It covers
 * display names per metric and the inverse name-to-metric map. It also holds the units each metric
 * may show, the default metric-and-unit list per analysis, and the units and metrics shown as
 * integers. C++ guarantees each static is built once, even when several threads ask first at the
 * same time.
 */
#include "gui/backend/metrics/metric_vocabulary.h"

namespace vrlgui {

const std::map<std::string, Model>& modelByName() {
    // The inverse is built from reversedModelMap so the two cannot drift apart. Every display name
    // is distinct, so it has one entry per metric, and the empty name maps to Model::unknown.
    static const std::map<std::string, Model> map = [] {
        std::map<std::string, Model> m;
        for (const auto& [model, name] : reversedModelMap()) m.emplace(name, model);
        return m;
    }();
    return map;
}

const std::map<Model, std::string>& reversedModelMap() {
    static const std::map<Model, std::string> map = {
        {Model::unknown, ""},
        {Model::offset, "Offset"},
        {Model::range, "Data Range"},
        {Model::maxCode, "Maximum Code"},
        {Model::minCode, "Minimum Code"},
        {Model::maxInl, "Maximum INL"},
        {Model::maxDnl, "Maximum DNL"},
        {Model::noiseFloor, "Noise Floor"},
        {Model::fundFreq, "Fundamental frequency"},
        {Model::fundPower, "Fundamental power"},
        {Model::snr, "SNR"},
        {Model::sinad, "SINAD"},
        {Model::sfdr, "SFDR"},
        {Model::enob, "ENOB"},
        {Model::thd, "THD"},
        {Model::hd2, "HD2"},
        {Model::hd3, "HD3"},
        {Model::hd4, "HD4"},
        {Model::hd5, "HD5"},
        {Model::hd6, "HD6"},
        {Model::hd7, "HD7"},
        {Model::lsb, "Calculated LSB"},
        {Model::measurement, "Measurement"},
        {Model::input, "Calculated Input Voltage"},
        {Model::output, "Digital Output(raw)"},
        {Model::code, "Code"},
    };
    return map;
}

const std::map<Model, std::vector<std::string>>& unitsByModel() {
    // maxCode, minCode and enob have no entry here, so looking them up with at() would throw. For
    // every metric listed, the default unit in metricsByAnalysis is the first unit listed here.
    static const std::map<Model, std::vector<std::string>> map = {
        {Model::unknown, {""}},
        {Model::offset, {"LSB", "uV"}},
        {Model::range, {"Codes", "mV"}},
        {Model::maxInl, {"LSB"}},
        {Model::maxDnl, {"LSB"}},
        {Model::noiseFloor, {"dBFS/bin", "dBFS/Hz", "uVrms"}},
        {Model::fundFreq, {"kHz"}},
        {Model::fundPower, {"dBFS"}},
        {Model::snr, {"dB", "dBFS"}},
        {Model::sinad, {"dB", "dBFS"}},
        {Model::sfdr, {"dBc", "dBFS"}},
        {Model::thd, {"dBc"}},
        {Model::hd2, {"dBc", "dBFS"}},
        {Model::hd3, {"dBc", "dBFS"}},
        {Model::hd4, {"dBc", "dBFS"}},
        {Model::hd5, {"dBc", "dBFS"}},
        {Model::hd6, {"dBc", "dBFS"}},
        {Model::hd7, {"dBc", "dBFS"}},
        {Model::lsb, {"uV"}},
        {Model::measurement, {"V"}},
        {Model::input, {"V"}},
        {Model::output, {""}},
        {Model::code, {""}},
    };
    return map;
}

const std::vector<std::pair<Model, std::string>>& metricsByAnalysis(Analysis analysis) {
    // Each list is a vector, so callers get the metrics in exactly the order written.
    static const std::vector<std::pair<Model, std::string>> fft = {
        {Model::offset, "LSB"},   {Model::noiseFloor, "dBFS/bin"},
        {Model::fundFreq, "kHz"}, {Model::fundPower, "dBFS"},
        {Model::snr, "dB"},       {Model::sinad, "dB"},
        {Model::sfdr, "dBc"},     {Model::enob, ""},
        {Model::thd, "dBc"},      {Model::hd2, "dBc"},
        {Model::hd3, "dBc"},      {Model::hd4, "dBc"},
        {Model::hd5, "dBc"},      {Model::hd6, "dBc"},
        {Model::hd7, "dBc"},
    };
    static const std::vector<std::pair<Model, std::string>> codes = {
        {Model::offset, "LSB"}, {Model::range, "Codes"}, {Model::maxCode, ""},
        {Model::minCode, ""},   {Model::lsb, "uV"},      {Model::measurement, "V"},
    };
    static const std::vector<std::pair<Model, std::string>> inl = {
        {Model::offset, "LSB"}, {Model::range, "Codes"}, {Model::maxCode, ""},
        {Model::minCode, ""},   {Model::maxInl, "LSB"},  {Model::maxDnl, "LSB"},
    };
    static const std::vector<std::pair<Model, std::string>> histogram = {
        {Model::offset, "LSB"},
        {Model::range, "Codes"},
        {Model::maxCode, ""},
        {Model::minCode, ""},
    };
    // The byte analysis pairs the converter-only metrics output, code and input with the LSB.
    static const std::vector<std::pair<Model, std::string>> byte = {
        {Model::output, ""},
        {Model::code, ""},
        {Model::lsb, "uV"},
        {Model::input, "V"},
    };
    switch (analysis) {
        case Analysis::fft: return fft;
        case Analysis::codes: return codes;
        case Analysis::inl: return inl;
        case Analysis::histogram: return histogram;
        case Analysis::byte: return byte;
    }
    // Reached only for a value outside the enum's named analyses, which then falls back to the
    // codes list.
    return codes;
}

const std::set<std::string>& integerUMs() {
    // "Codes" is the only integer unit, which is what makes rangeRuleText truncate range values in
    // codes.
    static const std::set<std::string> set = {"Codes"};
    return set;
}

const std::set<Model>& integerModels() {
    // Only the maximum and minimum codes count as integer metrics.
    static const std::set<Model> set = {Model::maxCode, Model::minCode};
    return set;
}

}  // namespace vrlgui
