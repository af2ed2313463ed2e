/*
 * Checks the static part catalogue against the part numbers themselves. Each listed part is looked
 * up, and its attributes are compared with values that FromPartNumber derives from the characters
 * of the number. The tests also cover the family queries (default part, operation modes, part
 * lists) and the SAR rate-code tables with their fallbacks for unknown keys. The last test covers
 * an attribute object used before any part is selected. The catalogue is read through static
 * DeviceManager lookups and through a DeviceManager instance, and no selection is changed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dal/core/catalog/dev_attr_dac.h"
#include "dal/core/catalog/device_manager.h"
#include "dal/core/catalog/device_types.h"

namespace {

using qvtr::DeviceAttr;
using qvtr::DeviceManager;

// All 59 part numbers in catalogue order, grouped by family: 20 of the 74x0 SAR family, 3 of the
// 82xR delta-sigma family, 24 of 6KXBX and 12 of 6KXDX. GetSupportedPartNo(nullptr) must return
// exactly this sequence, and the per-family counts in FamiliesGiveDefaultsAndOperationModes must
// add up to it.
const std::vector<std::string> kAllParts = {
    "TQS7410-05",  "TQS7410-10",  "TQS7420-05",  "TQS7420-10",  "TQS7430-05",  "TQS7430-10",  "TQS7440-05",
    "TQS7440-10",  "TQS7450-05",  "TQS7450-10",  "TQS7410D-05", "TQS7410D-10", "TQS7420D-05", "TQS7420D-10",
    "TQS7430D-05", "TQS7430D-10", "TQS7440D-05", "TQS7440D-10", "TQS7450D-05", "TQS7450D-10", "TQD821R",
    "TQD822R",     "TQD824R",     "TQV6KVB01",   "TQV6KVB11",   "TQV6KVB21",   "TQV6KVB02",   "TQV6KVB12",
    "TQV6KVB22",   "TQV6KVB04",   "TQV6KVB14",   "TQV6KVB24",   "TQV6KVB08",   "TQV6KVB18",   "TQV6KVB28",
    "TQV6KMB01",   "TQV6KMB11",   "TQV6KMB21",   "TQV6KMB02",   "TQV6KMB12",   "TQV6KMB22",   "TQV6KMB04",
    "TQV6KMB14",   "TQV6KMB24",   "TQV6KMB08",   "TQV6KMB18",   "TQV6KMB28",   "TQV6KVD01",   "TQV6KVD11",
    "TQV6KVD21",   "TQV6KVD02",   "TQV6KVD12",   "TQV6KVD22",   "TQV6KMD01",   "TQV6KMD11",   "TQV6KMD21",
    "TQV6KMD02",   "TQV6KMD12",   "TQV6KMD22",
};

// What a part must report, worked out from its number the way the data sheets name them.
struct Expected {
    // Family id as the catalogue numbers it: 0 for the SAR family, 1 for delta-sigma, 2 and 3 for
    // the two DAC families.
    int32_t family;
    // Device type: 0 for SAR, 1 for delta-sigma, and 2 for both DAC families, which is the value
    // compared with DEVICE_TYPE_DAC below.
    int32_t type;
    int bits;
    // Width of the transferred word, which can be wider than the code (16 for every SAR part); 0
    // for the DAC parts.
    int wordBits;
    int bytes;
    // 1 for the differential SAR parts and the delta-sigma parts, whose codes DecodeSamples
    // returns as two's complement; 0 otherwise.
    int32_t encoding;
    int32_t inputMode;
    int channels;
    double vref;
    // Highest rate code from the SAR rate table; with topKsps and topRate (samples per second) it
    // must agree with the SarRateTableLookups rows, for example code 9 with 1000 ksps.
    uint32_t topCode;
    int32_t topKsps;
    uint32_t topRate;
    bool registers;
};

// Character positions are fixed by the part-number layouts, so a number of another shape would
// index the wrong characters or the tables out of range; only entries of kAllParts are passed.
Expected FromPartNumber(const std::string& part) {
    if (part.rfind("TQS74", 0) == 0) {
        // The resolution digit is the sixth character: "TQS7430-10" has '3' there and gets 16
        // bits, while '4' maps back to 12. Index 0 is never used.
        static const int kBitsByDigit[] = {0, 12, 14, 16, 12, 14};
        // A 'D' right after the model digits marks the differential variant; the other parts have
        // '-' at this position.
        const bool differential = part[7] == 'D';
        // A "-10" suffix means the part tops out at rate code 9 (1000 ksps), and "-05" means code
        // 7 (500 ksps).
        const bool fast = part.substr(part.size() - 2) == "10";
        return {0,
                0,
                kBitsByDigit[part[5] - '0'],
                16,
                2,
                differential ? 1 : 0,
                differential ? 1 : 0,
                1,
                4.096,
                fast ? 9u : 7u,
                fast ? 1000 : 500,
                fast ? 1000000u : 500000u,
                false};
    }
    // The sixth character doubles into the channel count: 822 gives 4 channels and 824 gives 8.
    if (part.rfind("TQD82", 0) == 0) {
        return {1, 1, 24, 24, 3, 1, 2, 2 * (part[5] - '0'), 2.4, 0, 153, 153600, true};  // 821: 2 channels
    }
    // For DAC parts, the seventh character picks the family (B or D), the eighth picks the
    // resolution (0, 1 or 2 for 8, 10 or 12 bits) and the ninth is the channel count. For example,
    // TQV6KMB28 has 12 bits and 8 channels.
    static const int kBitsByDigit[] = {8, 10, 12};
    const int family = part[6] == 'B' ? 2 : 3;
    // DAC parts report no word width, no Vref and no rate codes, and all of them have registers.
    return {family, 2, kBitsByDigit[part[7] - '0'], 0, 2, 0, 1, part[8] - '0', 0.0, 0, 0, 0, true};
}

TEST(CatalogTable, ListsEveryPartFamilyByFamilyInTableOrder) {
    DeviceManager catalogue;
    // A null family asks for every part.
    auto parts = catalogue.GetSupportedPartNo(nullptr);
    ASSERT_EQ(parts.size(), kAllParts.size());
    for (size_t i = 0; i < parts.size(); ++i) EXPECT_EQ(parts[i], kAllParts[i]) << "entry " << i;

    auto families = catalogue.GetSupportedFamilies();
    ASSERT_EQ(families.size(), 4u);
    EXPECT_STREQ(families[0], "TQS74x0");
    EXPECT_STREQ(families[1], "TQD82xR");
    EXPECT_STREQ(families[2], "TQV6KXBX");
    EXPECT_STREQ(families[3], "TQV6KXDX");
}

TEST(CatalogTable, EveryPartReportsItsAttributes) {
    for (const std::string& part : kAllParts) {
        SCOPED_TRACE(part);
        const Expected want = FromPartNumber(part);
        std::unique_ptr<DeviceAttr> attr = DeviceManager::FindPartAttr(part.c_str());
        // FindPartAttr hands back a new attribute object owned by the caller, or null for an
        // unknown number.
        ASSERT_NE(attr, nullptr);
        ASSERT_NE(attr->GetFamily(), nullptr);
        EXPECT_EQ(attr->GetFamily()->id, want.family);
        EXPECT_EQ(attr->GetFamily()->type, want.type);
        EXPECT_STREQ(attr->GetPartNo(), part.c_str());
        EXPECT_EQ(attr->GetBitResolution(), want.bits);
        EXPECT_EQ(attr->GetSampleWordBits(), want.wordBits);
        EXPECT_EQ(attr->GetBytesPerSample(), want.bytes);
        EXPECT_EQ(attr->GetEncodingScheme(), want.encoding);
        EXPECT_EQ(attr->GetInputMode(), want.inputMode);
        EXPECT_EQ(attr->GetNoChannels(), want.channels);
        EXPECT_DOUBLE_EQ(attr->GetVref(), want.vref);
        EXPECT_EQ(attr->GetTopQvtrSampleRate(), want.topCode);
        EXPECT_EQ(attr->GetTopSampleRateKsps(), want.topKsps);
        EXPECT_EQ(attr->GetTopSampleRate(), want.topRate);
        EXPECT_EQ(attr->HasRegisters(), want.registers);
        // Every DAC part must address its channels from 0.
        if (want.type == qvtr::DEVICE_TYPE_DAC) {
            auto* dac = dynamic_cast<qvtr::DevAttr_dac*>(attr.get());
            ASSERT_NE(dac, nullptr);
            EXPECT_EQ(dac->GetFirstChannelAddress(), 0u);
        }
    }
}

TEST(CatalogTable, FamiliesGiveDefaultsAndOperationModes) {
    struct Row {
        const char* family;
        const char* defaultPart;
        std::vector<int32_t> opModes;
        size_t parts;
    };
    // Default part, operation modes in the order the catalogue returns them, and the number of
    // parts in each family; the counts sum to the 59 in kAllParts.
    const Row rows[] = {{"TQS74x0", "TQS7430D-10", {2, 1}, 20},
                        {"TQD82xR", "TQD824R", {3}, 3},
                        {"TQV6KXBX", "TQV6KMB28", {3}, 24},
                        {"TQV6KXDX", "TQV6KMD22", {3}, 12}};
    DeviceManager catalogue;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.family);
        EXPECT_STREQ(DeviceManager::GetDefaultPartNo(row.family), row.defaultPart);
        auto modes = DeviceManager::GetSupportedOpmodes(row.family);
        EXPECT_EQ(std::vector<int32_t>(modes.begin(), modes.end()), row.opModes);
        auto parts = catalogue.GetSupportedPartNo(row.family);
        ASSERT_EQ(parts.size(), row.parts);
        for (const char* part : parts) {
            // Families are compared by pointer: every part's attribute must point to the one
            // family entry that FindFamily returns.
            EXPECT_EQ(DeviceManager::FindPartAttr(part)->GetFamily(), DeviceManager::FindFamily(row.family));
        }
    }
    // Family names match exactly and case-sensitively; a wrong case, a prefix, an empty string or
    // null all find nothing.
    for (const char* unknown : {"tqs74x0", "TQS74x", "", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(DeviceManager::FindFamily(unknown), nullptr);
        EXPECT_EQ(DeviceManager::GetDefaultPartNo(unknown), nullptr);
        EXPECT_TRUE(DeviceManager::GetSupportedOpmodes(unknown).empty());
    }
    EXPECT_TRUE(catalogue.GetSupportedPartNo("TQV6KXCX").empty());
    // Part numbers must match in full; a truncated number is not a prefix match.
    EXPECT_EQ(DeviceManager::FindPartAttr("TQS7430D-1"), nullptr);
}

TEST(CatalogTable, SarRateTableLookups) {
    auto attr = DeviceManager::FindPartAttr("TQS7430-10");
    struct Row {
        uint32_t code, ksps, chunk;
    };
    // Nine rate codes. The chunk size doubles every second code, from 16384 at code 1 to 262144 at
    // codes 8 and 9.
    const Row rows[] = {{1, 50, 16384},   {2, 100, 32768},  {3, 125, 32768},  {4, 200, 65536},  {5, 250, 65536},
                        {6, 400, 131072}, {7, 500, 131072}, {8, 800, 262144}, {9, 1000, 262144}};
    for (const Row& row : rows) {
        EXPECT_EQ(attr->ConvertQvtrToKsps(row.code), static_cast<int32_t>(row.ksps));
        EXPECT_EQ(attr->ConvertKspsToQvtr(row.ksps), row.code);
        EXPECT_EQ(attr->GetChunkSamplesForQvtr(row.code), row.chunk);
        EXPECT_EQ(attr->GetChunkSamplesForKsps(row.ksps), row.chunk);
    }
    // Unknown keys.
    EXPECT_EQ(attr->ConvertQvtrToKsps(0), 0);
    EXPECT_EQ(attr->ConvertQvtrToKsps(10), 0);
    EXPECT_EQ(attr->ConvertKspsToQvtr(150), 0u);
    EXPECT_EQ(attr->ConvertKspsToQvtr(0), 0u);
    // A chunk lookup for a key not in the table falls back to the largest chunk, 262144, rather
    // than 0.
    EXPECT_EQ(attr->GetChunkSamplesForKsps(60), 262144u);
    EXPECT_EQ(attr->GetChunkSamplesForQvtr(0), 262144u);

    // Families without rate codes.
    for (const char* part : {"TQD821R", "TQV6KVB01", "TQV6KMD22"}) {
        auto other = DeviceManager::FindPartAttr(part);
        // Families without a rate table give -1 here, which is not the 0 that a SAR part gives for
        // an unknown code. The other lookups give 0 or an empty list.
        EXPECT_EQ(other->ConvertQvtrToKsps(9), -1);
        EXPECT_EQ(other->ConvertKspsToQvtr(1000), 0u);
        EXPECT_EQ(other->GetChunkSamplesForQvtr(9), 0u);
        EXPECT_EQ(other->GetChunkSamplesForKsps(1000), 0u);
        EXPECT_TRUE(other->GetSupportedQvtrSampleRates(2).empty());
    }
}

TEST(CatalogTable, SupportedRateCodesStopAtThePartsTopCode) {
    using Codes = std::vector<uint32_t>;
    struct Row {
        const char* part;
        int32_t opMode;
        Codes codes;
    };
    // Operation mode 1 leaves out code 3 (125 ksps), while mode 2 keeps it. Both stop at the
    // part's top code, 7 for "-05" and 9 for "-10". Modes 0 and 3 give no codes.
    const Row rows[] = {
        {"TQS7430-05", 1, {1, 2, 4, 5, 6, 7}},
        {"TQS7430-05", 2, {1, 2, 3, 4, 5, 6, 7}},
        {"TQS7410D-10", 1, {1, 2, 4, 5, 6, 7, 8, 9}},
        {"TQS7410D-10", 2, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"TQS7430-05", 0, {}},
        {"TQS7430-05", 3, {}},
    };
    for (const Row& row : rows) {
        auto codes = DeviceManager::FindPartAttr(row.part)->GetSupportedQvtrSampleRates(row.opMode);
        EXPECT_EQ(Codes(codes.begin(), codes.end()), row.codes) << row.part << " mode " << row.opMode;
    }
}

TEST(CatalogTable, AttributesWithoutAPartFallBackToTheirDefaults) {
    // Before a part is selected, the attribute has index -1, no part number and 0 bits.
    qvtr::DevAttr_6kxbx dac;
    EXPECT_EQ(dac.GetPartIndex(), -1);
    EXPECT_EQ(dac.GetPartNo(), nullptr);
    EXPECT_EQ(dac.GetBitResolution(), 0);
    // The 6KXBX family has 24 parts, so SelectPart takes indices 0 to 23. A refused index leaves
    // the previous selection as it was, as the later check after selecting 23 shows.
    EXPECT_FALSE(dac.SelectPart(24));
    EXPECT_FALSE(dac.SelectPart(-1));
    EXPECT_EQ(dac.GetPartIndex(), -1);
    EXPECT_TRUE(dac.SelectPart(23));
    EXPECT_STREQ(dac.GetPartNo(), "TQV6KMB28");
    EXPECT_FALSE(dac.SelectPart(24));
    EXPECT_STREQ(dac.GetPartNo(), "TQV6KMB28");
}

}  // namespace
