// Attributes of the DAC families: 16-bit words in two bytes, unsigned codes, channel registers.
#pragma once

#include "dal/core/catalog/device_attr.h"

namespace qvtr {

class DevAttr_dac : public DeviceAttr {
public:
    bool SelectPart(int32_t index) override;

    uint8_t GetSampleWordBits() const override { return 0; }
    uint8_t GetBytesPerSample() const override { return 2; }
    uint32_t GetTopQvtrSampleRate() const override { return 0; }
    int32_t GetTopSampleRateKsps() const override { return 0; }
    uint32_t GetTopSampleRate() const override { return 0; }
    int32_t GetInputMode() const override { return 1; }
    int32_t GetEncodingScheme() const override { return 0; }
    uint8_t GetNoChannels() const override;
    uint8_t GetBitResolution() const override;
    bool HasRegisters() const override { return true; }
    double GetVref() const override { return 0.0; }

    // Register address of channel 0; channel c is at this address + c.
    uint32_t GetFirstChannelAddress() const;

protected:
    explicit DevAttr_dac(std::span<const DacPartRow> rows) : rows_(rows) {}

private:
    const DacPartRow* DacRow() const { return static_cast<const DacPartRow*>(Row()); }

    std::span<const DacPartRow> rows_;
};

class DevAttr_6kxbx : public DevAttr_dac {
public:
    DevAttr_6kxbx() : DevAttr_dac(Dac6kxbxPartRows()) {}
};

class DevAttr_6kxdx : public DevAttr_dac {
public:
    DevAttr_6kxdx() : DevAttr_dac(Dac6kxdxPartRows()) {}
};

}  // namespace qvtr
