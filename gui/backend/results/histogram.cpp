/*
 * Empties a histogram and writes it as CSV: one Code and Qty. row per code, with the four metrics
 * appended to the first data row.
 */
#include "gui/backend/results/histogram.h"

#include "gui/backend/results/csv_text.h"
#include "gui/backend/results/number_text.h"

#include <algorithm>

namespace vrlgui {

void Histogram::clear() {
    codes.clear();
    counts.clear();
    offset = 0;
    range = 0;
    maxCode = 0;
    minCode = 0;
}

std::string Histogram::convertToString() const {
    CsvWriter csv;
    csv.addRow({"Code", "Qty.", "Offset(LSB)", "Data_Range(LSB)", "Maximum_Code", "Minmum_Code"});
    // Rows stop at the shorter list, so codes and counts of different lengths never read past an
    // end.
    const size_t rows = std::min(codes.size(), counts.size());
    for (size_t i = 0; i < rows; ++i) csv.addRow({integerText(codes[i]), integerText(counts[i])});
    csv.appendToRow(1, {doubleText(offset), doubleText(range), doubleText(maxCode), doubleText(minCode)});
    return csv.text();
}

}  // namespace vrlgui
