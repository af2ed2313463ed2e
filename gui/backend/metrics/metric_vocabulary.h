#pragma once

#include "gui/backend/analysis/analysis_kind.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vrlgui {

// The metric identifiers of the metrics card.
enum class Model {
    unknown,
    offset,
    range,
    maxCode,
    minCode,
    maxInl,
    maxDnl,
    noiseFloor,
    fundFreq,
    fundPower,
    snr,
    sinad,
    sfdr,
    enob,
    thd,
    hd2,
    hd3,
    hd4,
    hd5,
    hd6,
    hd7,
    lsb,
    measurement,
    input,
    output,
    code,
};

// Marks an absent value: 2^53 - 2. A value whose magnitude reaches it shows as "NaN".
constexpr long long kAbsentValueMark = 9007199254740990LL;

// Display name -> identifier, and the reverse.
const std::map<std::string, Model>& modelByName();
const std::map<Model, std::string>& reversedModelMap();

// Unit choices of each metric, the first one first; metrics without units have none.
const std::map<Model, std::vector<std::string>>& unitsByModel();

// Metrics each analysis shows, in card order, with the unit selected at first ("" for none).
const std::vector<std::pair<Model, std::string>>& metricsByAnalysis(Analysis analysis);

// Units shown as integers, and metrics shown as integers.
const std::set<std::string>& integerUMs();
const std::set<Model>& integerModels();

}  // namespace vrlgui
