/*
 * Answers delta-sigma attribute queries from the DsPartRow that SelectPart stores; each getter
 * gives 0 or the DevAttr_ds value while no row is stored.
 */
#include "dal/core/catalog/dev_attr_82xx.h"

namespace qvtr {

bool DevAttr_82xx::SelectPart(int32_t index) {
    std::span<const DsPartRow> rows = DsPartRows();
    if (index < 0 || static_cast<size_t>(index) >= rows.size()) return false;
    StoreSelection(index, &rows[static_cast<size_t>(index)]);
    return true;
}

int32_t DevAttr_82xx::GetTopSampleRateKsps() const {
    const DsPartRow* row = DsRow();
    // The cast drops any fractional part of topKsps.
    return row != nullptr ? static_cast<int32_t>(row->topKsps) : 0;
}

uint32_t DevAttr_82xx::GetTopSampleRate() const {
    const DsPartRow* row = DsRow();
    // Scales before truncating, so a fractional top rate keeps its fraction as whole samples per
    // second.
    return row != nullptr ? static_cast<uint32_t>(row->topKsps * 1000.0) : 0;
}

uint8_t DevAttr_82xx::GetNoChannels() const {
    const DsPartRow* row = DsRow();
    return row != nullptr ? row->channels : DevAttr_ds::GetNoChannels();
}

uint8_t DevAttr_82xx::GetBitResolution() const {
    const DsPartRow* row = DsRow();
    return row != nullptr ? row->bits : 0;
}

double DevAttr_82xx::GetVref() const {
    const DsPartRow* row = DsRow();
    return row != nullptr ? row->vref : 0.0;
}

}  // namespace qvtr
