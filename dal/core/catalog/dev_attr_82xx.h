// Attributes of the delta-sigma family "TQD82xR": 24-bit words in three bytes, no rate codes.
#pragma once

#include "dal/core/catalog/dev_attr_adc.h"

namespace qvtr {

class DevAttr_82xx : public DevAttr_ds {
public:
    bool SelectPart(int32_t index) override;

    uint8_t GetSampleWordBits() const override { return 24; }
    uint8_t GetBytesPerSample() const override { return 3; }
    // This family has no rate codes, so its top code is always 0.
    uint32_t GetTopQvtrSampleRate() const override { return 0; }
    int32_t GetTopSampleRateKsps() const override;  // truncated: 153
    uint32_t GetTopSampleRate() const override;     // 153600
    // Input mode and encoding are fixed for the family rather than read from the part row as in
    // the SAR family.
    int32_t GetInputMode() const override { return 2; }
    int32_t GetEncodingScheme() const override { return 1; }
    uint8_t GetNoChannels() const override;
    uint8_t GetBitResolution() const override;
    bool HasRegisters() const override { return true; }
    double GetVref() const override;

private:
    // The cast holds only because SelectPart stores rows taken from DsPartRows.
    const DsPartRow* DsRow() const { return static_cast<const DsPartRow*>(Row()); }
};

}  // namespace qvtr
