// The sample buffer as a CSV file: one code per row, CR LF after every row. Reading takes the
// first field of each of the first `sampleCount` lines and accepts the file only when every one
// is a whole number within the part's code range, so nothing is written from a bad file.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

namespace vrlgui {

QByteArray codesToCsv(const std::vector<int>& codes);

// Lines end in CR LF; a field between double quotes may hold line ends and commas.
std::optional<std::vector<int>> codesFromCsv(const QByteArray& text, int sampleCount, int64_t minCode, int64_t maxCode);

}  // namespace vrlgui
