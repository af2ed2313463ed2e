/*
 * Base behaviour of part attributes: a selection stores only the index here, and the family
 * classes store the row through StoreSelection. DecodeSamples turns raw little-endian sample words
 * into codes, using the widths and encoding that the virtual getters report.
 */
#include "dal/core/catalog/device_attr.h"

#include <algorithm>

#include "dal/core/status/api_error_code.h"

namespace qvtr {

// The base holds no rows, so every index is accepted and the row is left as it was.
bool DeviceAttr::SelectPart(int32_t index) {
    partIndex_.store(index);
    return true;
}

std::span<const uint32_t> DeviceAttr::GetSupportedQvtrSampleRates(int32_t opMode) const {
    (void)opMode;
    return {};
}

const char* DeviceAttr::GetPartNo() const {
    const PartRow* row = Row();
    return row != nullptr ? row->partNo : nullptr;
}

void DeviceAttr::StoreSelection(int32_t index, const PartRow* row) {
    row_.store(row);
    partIndex_.store(index);
}

int32_t DeviceAttr::DecodeSamples(const uint8_t* raw, int32_t* codes, uint32_t count) const {
    // There is nothing to write, so an empty request succeeds even when the buffers are null.
    if (count == 0) return API_OK;
    if (codes == nullptr) return API_ERR_INVALID_INPUT;
    // Read once: a concurrent selection in the same family must not mix two parts' layouts.
    const uint32_t bits = GetBitResolution();
    const uint32_t wordBits = GetSampleWordBits();
    const uint32_t bytes = GetBytesPerSample();
    if (raw == nullptr || bytes < 1 || bytes > 3) {
        std::fill(codes, codes + count, 0);
        return API_ERR_INVALID_INPUT;
    }
    // DAC parts report no word width: their words are taken as they come, never sign-extended.
    const uint32_t shift = wordBits > bits ? wordBits - bits : 0;
    const bool signedCodes = GetEncodingScheme() == 1 && wordBits > 0 && wordBits <= 32;
    const uint32_t signBit = signedCodes ? 1u << (wordBits - 1) : 0;
    const uint32_t extension = bits > 0 && bits < 32 ? ~0u << bits : 0;

    for (uint32_t k = 0; k < count; ++k) {
        const uint8_t* word = raw + static_cast<size_t>(k) * bytes;
        uint32_t v = word[0];
        if (bytes >= 2) v |= static_cast<uint32_t>(word[1]) << 8;
        if (bytes == 3) v |= static_cast<uint32_t>(word[2]) << 16;
        uint32_t code = shift < 32 ? v >> shift : 0;
        if (signedCodes && (v & signBit) != 0) code |= extension;
        codes[k] = static_cast<int32_t>(code);
    }
    return API_OK;
}

}  // namespace qvtr
