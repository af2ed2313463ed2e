// The constant tables of the catalogue: families, their part rows and the SAR rate table.
#pragma once

#include <cstdint>
#include <span>

namespace qvtr {

// Every part row begins with the part number; each family kind adds its own columns.
struct PartRow {
    const char* partNo;
};

struct SarPartRow : PartRow {
    uint32_t bits;
    uint32_t topCode;  // highest SampleRateCode
    uint32_t inputMode;
    uint32_t encoding;
    double rangeMin;  // input range in volts; informative only
    double rangeMax;
};

struct DsPartRow : PartRow {
    uint8_t bits;
    uint8_t channels;
    double topKsps;
    double vref;
};

struct DacPartRow : PartRow {
    uint8_t bits;
    uint8_t wordBits;  // informative only
    uint8_t channels;
    uint32_t firstChannelAddress;  // channel c sits at register first + c
};

struct RateRow {
    uint32_t code;
    uint32_t ksps;
    uint32_t chunkSamples;  // samples per continuous-acquisition packet at this rate
};

inline constexpr int kFamilyOpModeSlots = 10;
inline constexpr int kFamilyOpModesReported = 5;

struct FamilyEntry {
    const char* name;
    int32_t type;  // DeviceType
    int32_t id;    // DeviceFamilyId
    const char* defaultPart;
    uint32_t partCount;
    const PartRow* (*partAt)(uint32_t index);  // null beyond partCount
    int32_t opModes[kFamilyOpModeSlots];       // in order of preference, ended by the first 0
};

std::span<const FamilyEntry> FamilyTable();
std::span<const SarPartRow> SarPartRows();
std::span<const DsPartRow> DsPartRows();
std::span<const DacPartRow> Dac6kxbxPartRows();
std::span<const DacPartRow> Dac6kxdxPartRows();

// Nine rows and the all-zero row that ends them.
const RateRow* SarRateTable();

// Rate codes allowed per operation mode; empty for modes without a list.
std::span<const uint32_t> SarRateCodesForOpMode(int32_t opMode);

// The first family (in table order) holding a part of exactly this number, and its row index.
const FamilyEntry* FindPartFamily(const char* partNo, uint32_t* rowIndex);

}  // namespace qvtr
