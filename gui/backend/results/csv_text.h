#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vrlgui {

using CsvRow = std::vector<std::string>;

// Builds CSV text: comma separators, a field quoted (inner quotes doubled) only when it holds a
// comma, a double quote, CR or LF; rows joined by CR LF, no line break at the end.
class CsvWriter {
public:
    void addRow(CsvRow row) { rows_.push_back(std::move(row)); }
    // Appends fields to an existing row (0-based); rows that do not exist are left out.
    void appendToRow(size_t index, const CsvRow& fields);
    size_t rowCount() const { return rows_.size(); }
    std::string text() const;

private:
    std::vector<CsvRow> rows_;
};

std::string csvField(std::string_view field);

// Reads CSV text into rows of fields. Rows end with CR LF (a bare LF is taken too); a final line
// break adds no row. None when a quoted field is not closed or text follows a closing quote.
std::optional<std::vector<CsvRow>> parseCsv(std::string_view text);

}  // namespace vrlgui
