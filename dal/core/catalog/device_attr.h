// Static description of one part: the base of the attribute classes of every family.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "dal/core/catalog/catalog_tables.h"

namespace qvtr {

// Readers take no lock: the selection fields are atomics because a selection within the same
// family re-points the attributes of a model that other threads keep using.
class DeviceAttr {
public:
    DeviceAttr() = default;
    DeviceAttr(const DeviceAttr&) = delete;
    DeviceAttr& operator=(const DeviceAttr&) = delete;
    virtual ~DeviceAttr() = default;

    // Stores the index (and, in the family classes, the row); false when the index is not a
    // row of the family, which leaves everything as it was.
    virtual bool SelectPart(int32_t index);

    virtual uint8_t GetSampleWordBits() const { return 0; }
    virtual uint8_t GetBytesPerSample() const { return 0; }
    virtual uint32_t GetTopQvtrSampleRate() const { return 0; }
    virtual int32_t GetTopSampleRateKsps() const { return 0; }
    virtual uint32_t GetTopSampleRate() const { return 0; }  // samples per second
    virtual int32_t GetInputMode() const { return 1; }
    virtual int32_t GetEncodingScheme() const { return 1; }
    virtual uint8_t GetNoChannels() const { return 1; }
    virtual uint8_t GetBitResolution() const { return 0; }
    virtual bool HasRegisters() const { return false; }
    virtual double GetVref() const { return 0.0; }  // volts

    // The rate codes allowed in an operation mode (static storage); empty when there is none.
    virtual std::span<const uint32_t> GetSupportedQvtrSampleRates(int32_t opMode) const;
    virtual int32_t ConvertQvtrToKsps(uint32_t code) const {
        (void)code;
        return -1;
    }
    virtual uint32_t ConvertKspsToQvtr(uint32_t ksps) const {
        (void)ksps;
        return 0;
    }
    virtual uint32_t GetChunkSamplesForQvtr(uint32_t code) const {
        (void)code;
        return 0;
    }
    virtual uint32_t GetChunkSamplesForKsps(uint32_t ksps) const {
        (void)ksps;
        return 0;
    }

    // Raw little-endian sample words (GetBytesPerSample bytes each) to signed codes. Returns 0,
    // or API_ERR_INVALID_INPUT (codes zeroed) for null buffers or a part whose word size is not 1 to 3 bytes.
    int32_t DecodeSamples(const uint8_t* raw, int32_t* codes, uint32_t count) const;

    void SetFamily(const FamilyEntry* family) { family_.store(family); }
    const FamilyEntry* GetFamily() const { return family_.load(); }
    int32_t GetPartIndex() const { return partIndex_.load(); }
    const char* GetPartNo() const;  // null until a part is selected

protected:
    const PartRow* Row() const { return row_.load(); }
    void StoreSelection(int32_t index, const PartRow* row);

private:
    std::atomic<const FamilyEntry*> family_{nullptr};
    std::atomic<int32_t> partIndex_{-1};
    std::atomic<const PartRow*> row_{nullptr};
};

}  // namespace qvtr
