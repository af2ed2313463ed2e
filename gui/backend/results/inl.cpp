/*
 * Sizes the INL and DNL lists from a resolution and writes them as CSV, one row per code, with the
 * metrics on the first data row. reset stores the resolution that convertToString later uses to
 * number the codes, so both must see the same value.
 */
#include "gui/backend/results/inl.h"

#include "gui/backend/results/csv_text.h"
#include "gui/backend/results/number_text.h"

#include <algorithm>
#include <cstdint>

namespace vrlgui {

namespace {

// Widths beyond this cannot be held as one list per code.
constexpr int kMaxResolution = 30;

std::int64_t codesSpan(int resolution) {
    // Outside 0 to 30 the span is 0, so the lists stay empty instead of shifting past the width;
    // resolution 12 gives 4096.
    if (resolution < 0 || resolution > kMaxResolution) return 0;
    return std::int64_t{1} << resolution;
}

}  // namespace

void INL::reset(int resolution) {
    // The resolution is stored even when it is out of range and the lists come out empty.
    resolution_ = resolution;
    offset = 0;
    range = 0;
    maxCode = 0;
    minCode = 0;
    maxInl = 0;
    maxDnl = 0;
    const auto span = static_cast<size_t>(codesSpan(resolution));
    inl.assign(span, 0.0);
    dnl.assign(span, 0.0);
}

std::string INL::convertToString(bool twosComplement) const {
    CsvWriter csv;
    csv.addRow({"Code", "INL(LSB)", "DNL(LSB)", "Offset(LSB)", "Data_Range(LSB)", "Maximum_Code", "Minmum_Code",
                "Maximum_INL(LSB)", "Maximum_DNL(LSB)"});
    const std::int64_t span = codesSpan(resolution_);
    // With resolution 12 and two's complement the codes run from -2048 to 2047; otherwise they run
    // from 0 to 4095.
    const std::int64_t first = twosComplement ? -(span / 2) : 0;
    // The lists may be shorter than the span when the library reported fewer codes.
    const auto rows = std::min({static_cast<size_t>(span), inl.size(), dnl.size()});
    for (size_t i = 0; i < rows; ++i) {
        csv.addRow({integerText(first + static_cast<std::int64_t>(i)), doubleText(inl[i]), doubleText(dnl[i])});
    }
    csv.appendToRow(1, {doubleText(offset), integerText(range), integerText(maxCode), integerText(minCode),
                        doubleText(maxInl), doubleText(maxDnl)});
    return csv.text();
}

}  // namespace vrlgui
