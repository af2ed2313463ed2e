/*
 * Answers the SAR family's attribute queries from the SarPartRow that SelectPart stores and from
 * the shared SAR rate table. Each part getter reads the stored row through SarRow and falls back
 * to 0 or the DevAttr_sar value while Row() gives null. Rate conversions and chunk sizes come from
 * a linear scan of the rate table, which stops at its all-zero end row.
 * GetSupportedQvtrSampleRates combines the per-mode code list with the part's top code.
 */
#include "dal/core/catalog/dev_attr_74x0.h"

namespace qvtr {
namespace {

// Chunk size reported for a code or rate that the rate table does not hold.
constexpr uint32_t kDefaultChunkSamples = 262144;

// The scan ends at the row whose code is 0, so asking for code 0 never matches and gives null.
const RateRow* RowForCode(uint32_t code) {
    for (const RateRow* r = SarRateTable(); r->code != 0; ++r) {
        if (r->code == code) return r;
    }
    return nullptr;
}

// Keyed by ksps; if two rows shared a rate, the earlier row would win.
const RateRow* RowForKsps(uint32_t ksps) {
    for (const RateRow* r = SarRateTable(); r->code != 0; ++r) {
        if (r->ksps == ksps) return r;
    }
    return nullptr;
}

}  // namespace

bool DevAttr_74x0::SelectPart(int32_t index) {
    std::span<const SarPartRow> rows = SarPartRows();
    // Negative and too-large indices are refused before narrowing to size_t, and the stored
    // selection is left as it was.
    if (index < 0 || static_cast<size_t>(index) >= rows.size()) return false;
    StoreSelection(index, &rows[static_cast<size_t>(index)]);
    return true;
}

uint32_t DevAttr_74x0::GetTopQvtrSampleRate() const {
    const SarPartRow* row = SarRow();
    // 0 stands for no selected part, and GetSupportedQvtrSampleRates then returns no rates.
    return row != nullptr ? row->topCode : 0;
}

int32_t DevAttr_74x0::GetTopSampleRateKsps() const { return ConvertQvtrToKsps(GetTopQvtrSampleRate()); }

// Goes through the rate table: a top code whose row says 500 ksps gives 500000, and an unknown
// code gives 0.
uint32_t DevAttr_74x0::GetTopSampleRate() const { return static_cast<uint32_t>(GetTopSampleRateKsps()) * 1000; }

int32_t DevAttr_74x0::GetInputMode() const {
    const SarPartRow* row = SarRow();
    return row != nullptr ? static_cast<int32_t>(row->inputMode) : DevAttr_sar::GetInputMode();
}

int32_t DevAttr_74x0::GetEncodingScheme() const {
    const SarPartRow* row = SarRow();
    return row != nullptr ? static_cast<int32_t>(row->encoding) : DevAttr_sar::GetEncodingScheme();
}

uint8_t DevAttr_74x0::GetBitResolution() const {
    const SarPartRow* row = SarRow();
    return row != nullptr ? static_cast<uint8_t>(row->bits) : 0;
}

std::span<const uint32_t> DevAttr_74x0::GetSupportedQvtrSampleRates(int32_t opMode) const {
    std::span<const uint32_t> codes = SarRateCodesForOpMode(opMode);
    const uint32_t top = GetTopQvtrSampleRate();
    // A mode without a list, or a part not yet selected, allows no rates.
    if (codes.empty() || top == 0) return {};
    // Example: codes {1, 2, 3, 4} with top code 3 give {1, 2, 3}; a top code missing from the list
    // leaves the whole list.
    for (size_t p = 0; p < codes.size(); ++p) {
        if (codes[p] == top) return codes.first(p + 1);
    }
    return codes;
}

int32_t DevAttr_74x0::ConvertQvtrToKsps(uint32_t code) const {
    const RateRow* row = RowForCode(code);
    return row != nullptr ? static_cast<int32_t>(row->ksps) : 0;
}

uint32_t DevAttr_74x0::ConvertKspsToQvtr(uint32_t ksps) const {
    const RateRow* row = RowForKsps(ksps);
    return row != nullptr ? row->code : 0;
}

uint32_t DevAttr_74x0::GetChunkSamplesForQvtr(uint32_t code) const {
    const RateRow* row = RowForCode(code);
    return row != nullptr ? row->chunkSamples : kDefaultChunkSamples;
}

uint32_t DevAttr_74x0::GetChunkSamplesForKsps(uint32_t ksps) const {
    const RateRow* row = RowForKsps(ksps);
    return row != nullptr ? row->chunkSamples : kDefaultChunkSamples;
}

}  // namespace qvtr
