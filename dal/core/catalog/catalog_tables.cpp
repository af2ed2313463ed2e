/*
 * Holds the fixed part tables of four device families and the SAR sample-rate table, and exposes
 * them through spans and bare pointers. Each family entry carries its part count and a RowAt
 * instance that bounds-checks an index into its own table. FindPartFamily walks the families in
 * table order, comparing part numbers exactly through that per-family accessor.
 * SarRateCodesForOpMode picks one of two rate code lists by operating mode. All data is constexpr,
 * so lookups share no mutable state.
 */
#include "dal/core/catalog/catalog_tables.h"

#include <cstring>

#include "dal/core/catalog/device_types.h"

namespace qvtr {
namespace {

// Row order matters: FindPartFamily reports a part's position in this array as its row index.
constexpr SarPartRow kSarRows[] = {
    {{"TQS7410-05"}, 12, 7, 0, 0, 0.0, 5.1},   {{"TQS7410-10"}, 12, 9, 0, 0, 0.0, 5.1},
    {{"TQS7420-05"}, 14, 7, 0, 0, 0.0, 5.1},   {{"TQS7420-10"}, 14, 9, 0, 0, 0.0, 5.1},
    {{"TQS7430-05"}, 16, 7, 0, 0, 0.0, 5.1},   {{"TQS7430-10"}, 16, 9, 0, 0, 0.0, 5.1},
    {{"TQS7440-05"}, 12, 7, 0, 0, 0.0, 5.1},   {{"TQS7440-10"}, 12, 9, 0, 0, 0.0, 5.1},
    {{"TQS7450-05"}, 14, 7, 0, 0, 0.0, 5.1},   {{"TQS7450-10"}, 14, 9, 0, 0, 0.0, 5.1},
    {{"TQS7410D-05"}, 12, 7, 1, 1, -5.1, 5.1}, {{"TQS7410D-10"}, 12, 9, 1, 1, -5.1, 5.1},
    {{"TQS7420D-05"}, 14, 7, 1, 1, -5.1, 5.1}, {{"TQS7420D-10"}, 14, 9, 1, 1, -5.1, 5.1},
    {{"TQS7430D-05"}, 16, 7, 1, 1, -5.1, 5.1}, {{"TQS7430D-10"}, 16, 9, 1, 1, -5.1, 5.1},
    {{"TQS7440D-05"}, 12, 7, 1, 1, -5.1, 5.1}, {{"TQS7440D-10"}, 12, 9, 1, 1, -5.1, 5.1},
    {{"TQS7450D-05"}, 14, 7, 1, 1, -5.1, 5.1}, {{"TQS7450D-10"}, 14, 9, 1, 1, -5.1, 5.1},
};

constexpr DsPartRow kDsRows[] = {
    {{"TQD821R"}, 24, 2, 153.6, 2.4},
    {{"TQD822R"}, 24, 4, 153.6, 2.4},
    {{"TQD824R"}, 24, 8, 153.6, 2.4},
};

// The last two digits of a DAC part number: resolution (0: 8, 1: 10, 2: 12 bits), channels.
constexpr DacPartRow kDacBRows[] = {
    {{"TQV6KVB01"}, 8, 16, 1, 0}, {{"TQV6KVB11"}, 10, 16, 1, 0}, {{"TQV6KVB21"}, 12, 16, 1, 0},
    {{"TQV6KVB02"}, 8, 16, 2, 0}, {{"TQV6KVB12"}, 10, 16, 2, 0}, {{"TQV6KVB22"}, 12, 16, 2, 0},
    {{"TQV6KVB04"}, 8, 16, 4, 0}, {{"TQV6KVB14"}, 10, 16, 4, 0}, {{"TQV6KVB24"}, 12, 16, 4, 0},
    {{"TQV6KVB08"}, 8, 16, 8, 0}, {{"TQV6KVB18"}, 10, 16, 8, 0}, {{"TQV6KVB28"}, 12, 16, 8, 0},
    {{"TQV6KMB01"}, 8, 16, 1, 0}, {{"TQV6KMB11"}, 10, 16, 1, 0}, {{"TQV6KMB21"}, 12, 16, 1, 0},
    {{"TQV6KMB02"}, 8, 16, 2, 0}, {{"TQV6KMB12"}, 10, 16, 2, 0}, {{"TQV6KMB22"}, 12, 16, 2, 0},
    {{"TQV6KMB04"}, 8, 16, 4, 0}, {{"TQV6KMB14"}, 10, 16, 4, 0}, {{"TQV6KMB24"}, 12, 16, 4, 0},
    {{"TQV6KMB08"}, 8, 16, 8, 0}, {{"TQV6KMB18"}, 10, 16, 8, 0}, {{"TQV6KMB28"}, 12, 16, 8, 0},
};

constexpr DacPartRow kDacDRows[] = {
    {{"TQV6KVD01"}, 8, 16, 1, 0}, {{"TQV6KVD11"}, 10, 16, 1, 0}, {{"TQV6KVD21"}, 12, 16, 1, 0},
    {{"TQV6KVD02"}, 8, 16, 2, 0}, {{"TQV6KVD12"}, 10, 16, 2, 0}, {{"TQV6KVD22"}, 12, 16, 2, 0},
    {{"TQV6KMD01"}, 8, 16, 1, 0}, {{"TQV6KMD11"}, 10, 16, 1, 0}, {{"TQV6KMD21"}, 12, 16, 1, 0},
    {{"TQV6KMD02"}, 8, 16, 2, 0}, {{"TQV6KMD12"}, 10, 16, 2, 0}, {{"TQV6KMD22"}, 12, 16, 2, 0},
};

// Out-of-range indices give nullptr. Each row type must convert to const PartRow*, which the
// instantiations in kFamilies require.
template <const auto& Rows>
const PartRow* RowAt(uint32_t index) {
    return index < std::size(Rows) ? &Rows[index] : nullptr;
}

// partCount comes from std::size of the same table that RowAt is bound to, so the loop bound in
// FindPartFamily and the index check agree.
constexpr FamilyEntry kFamilies[] = {
    {"TQS74x0", DEVICE_TYPE_SAR_ADC, DEVICE_FAMILY_74X0, "TQS7430D-10", std::size(kSarRows), &RowAt<kSarRows>, {2, 1}},
    {"TQD82xR", DEVICE_TYPE_DS_ADC, DEVICE_FAMILY_82XR, "TQD824R", std::size(kDsRows), &RowAt<kDsRows>, {3}},
    {"TQV6KXBX", DEVICE_TYPE_DAC, DEVICE_FAMILY_6KXBX, "TQV6KMB28", std::size(kDacBRows), &RowAt<kDacBRows>, {3}},
    {"TQV6KXDX", DEVICE_TYPE_DAC, DEVICE_FAMILY_6KXDX, "TQV6KMD22", std::size(kDacDRows), &RowAt<kDacDRows>, {3}},
};

// SarRateTable returns this as a bare pointer with no length, so the all-zero final row is the
// only end marker a reader gets.
constexpr RateRow kSarRates[] = {
    {1, 50, 16384},   {2, 100, 32768},  {3, 125, 32768},  {4, 200, 65536},   {5, 250, 65536},
    {6, 400, 131072}, {7, 500, 131072}, {8, 800, 262144}, {9, 1000, 262144}, {0, 0, 0},
};

// MCU simulation has no 125 ksps.
constexpr uint32_t kMcuSimCodes[] = {1, 2, 4, 5, 6, 7, 8, 9};
// Holds every code of the non-zero rows of kSarRates, in the same order.
constexpr uint32_t kFwSpiCodes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};

}  // namespace

std::span<const FamilyEntry> FamilyTable() { return kFamilies; }
std::span<const SarPartRow> SarPartRows() { return kSarRows; }
std::span<const DsPartRow> DsPartRows() { return kDsRows; }
std::span<const DacPartRow> Dac6kxbxPartRows() { return kDacBRows; }
std::span<const DacPartRow> Dac6kxdxPartRows() { return kDacDRows; }
const RateRow* SarRateTable() { return kSarRates; }

// Mode 1 gives the MCU simulation list, 2 the firmware SPI list, and any other value, such as 0 or
// 3, an empty span.
std::span<const uint32_t> SarRateCodesForOpMode(int32_t opMode) {
    switch (opMode) {
        case 1: return kMcuSimCodes;
        case 2: return kFwSpiCodes;
        default: return {};
    }
}

// A null part number returns nullptr, and rowIndex is optional and written only on a match.
// Matching is exact and case-sensitive, so "TQV6KMB12" finds the third family at index 16, while
// "tqv6kmb12" finds nothing.
const FamilyEntry* FindPartFamily(const char* partNo, uint32_t* rowIndex) {
    if (partNo == nullptr) return nullptr;
    for (const FamilyEntry& family : kFamilies) {
        for (uint32_t i = 0; i < family.partCount; ++i) {
            // partAt cannot return nullptr here, since i stays below partCount.
            if (std::strcmp(family.partAt(i)->partNo, partNo) == 0) {
                if (rowIndex != nullptr) *rowIndex = i;
                return &family;
            }
        }
    }
    return nullptr;
}

}  // namespace qvtr
