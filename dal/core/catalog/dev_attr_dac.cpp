/*
 * Serves DAC attribute queries from the DacPartRow that SelectPart picks out of the span the
 * concrete family passed to the constructor; until a row is stored the getters give 0 or the
 * DeviceAttr value.
 */
#include "dal/core/catalog/dev_attr_dac.h"

namespace qvtr {

bool DevAttr_dac::SelectPart(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= rows_.size()) return false;
    StoreSelection(index, &rows_[static_cast<size_t>(index)]);
    return true;
}

uint8_t DevAttr_dac::GetNoChannels() const {
    const DacPartRow* row = DacRow();
    return row != nullptr ? row->channels : DeviceAttr::GetNoChannels();
}

uint8_t DevAttr_dac::GetBitResolution() const {
    const DacPartRow* row = DacRow();
    return row != nullptr ? row->bits : 0;
}

uint32_t DevAttr_dac::GetFirstChannelAddress() const {
    const DacPartRow* row = DacRow();
    return row != nullptr ? row->firstChannelAddress : 0;
}

}  // namespace qvtr
