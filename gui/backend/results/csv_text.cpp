/*
 * Writes and reads CSV text under one quoting rule. A field is quoted only when it holds a
 * separator, a quote or a line break, and a quote inside a quoted field is doubled. CsvWriter
 * collects rows, and text joins them. parseCsv walks the text one character at a time, building
 * the current field and row and closing the row at each line break.
 */
#include "gui/backend/results/csv_text.h"

namespace vrlgui {

std::string csvField(std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(field);
    std::string out = "\"";
    for (char c : field) {
        // Example: a"b becomes "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

void CsvWriter::appendToRow(size_t index, const CsvRow& fields) {
    if (index >= rows_.size()) return;
    rows_[index].insert(rows_[index].end(), fields.begin(), fields.end());
}

std::string CsvWriter::text() const {
    std::string out;
    for (size_t r = 0; r < rows_.size(); ++r) {
        if (r > 0) out += "\r\n";
        const CsvRow& row = rows_[r];
        for (size_t f = 0; f < row.size(); ++f) {
            if (f > 0) out += ',';
            out += csvField(row[f]);
        }
    }
    return out;
}

std::optional<std::vector<CsvRow>> parseCsv(std::string_view text) {
    std::vector<CsvRow> rows;
    CsvRow row;
    std::string field;
    bool fieldStarted = false;  // something of the current row has been read
    size_t i = 0;
    const size_t n = text.size();
    auto endRow = [&] {
        row.push_back(std::move(field));
        field.clear();
        rows.push_back(std::move(row));
        row.clear();
        fieldStarted = false;
    };
    while (i < n) {
        char c = text[i];
        // A quote opens a quoted field only at the start of a field; a quote later in an unquoted
        // field is kept as a plain character.
        if (c == '"' && field.empty()) {
            // Quoted field: up to the closing quote, "" standing for one quote.
            ++i;
            bool closed = false;
            while (i < n) {
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                field += text[i++];
            }
            if (!closed) return std::nullopt;
            fieldStarted = true;
            // Example: "ab"c fails here, while "ab",c goes on to the next field.
            if (i < n && text[i] != ',' && text[i] != '\r' && text[i] != '\n') return std::nullopt;
            continue;
        }
        if (c == ',') {
            row.push_back(std::move(field));
            field.clear();
            fieldStarted = true;
            ++i;
        } else if (c == '\r' && i + 1 < n && text[i + 1] == '\n') {
            endRow();
            i += 2;
        } else if (c == '\n') {
            endRow();
            ++i;
        } else {
            field += c;
            fieldStarted = true;
            ++i;
        }
    }
    // Text after the last line break closes the final row. A trailing break leaves nothing
    // started, so no empty row is added: "a,b\r\n" gives one row.
    if (fieldStarted || !field.empty()) endRow();
    return rows;
}

}  // namespace vrlgui
