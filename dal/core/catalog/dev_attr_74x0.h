// Attributes of the SAR family "TQS74x0": rate codes, 16-bit words.
#pragma once

#include "dal/core/catalog/dev_attr_adc.h"

namespace qvtr {

class DevAttr_74x0 : public DevAttr_sar {
public:
    bool SelectPart(int32_t index) override;

    uint8_t GetSampleWordBits() const override { return 16; }
    uint8_t GetBytesPerSample() const override { return 2; }
    uint32_t GetTopQvtrSampleRate() const override;
    int32_t GetTopSampleRateKsps() const override;
    uint32_t GetTopSampleRate() const override;
    int32_t GetInputMode() const override;
    int32_t GetEncodingScheme() const override;
    uint8_t GetNoChannels() const override { return 1; }
    uint8_t GetBitResolution() const override;
    bool HasRegisters() const override { return false; }
    double GetVref() const override { return 4.096; }

    // The mode's code list cut after the part's top code.
    std::span<const uint32_t> GetSupportedQvtrSampleRates(int32_t opMode) const override;
    int32_t ConvertQvtrToKsps(uint32_t code) const override;        // 0 for an unknown code
    uint32_t ConvertKspsToQvtr(uint32_t ksps) const override;       // 0 for an unknown rate
    uint32_t GetChunkSamplesForQvtr(uint32_t code) const override;  // 262144 when unknown
    uint32_t GetChunkSamplesForKsps(uint32_t ksps) const override;  // 262144 when unknown

private:
    const SarPartRow* SarRow() const { return static_cast<const SarPartRow*>(Row()); }
};

}  // namespace qvtr
