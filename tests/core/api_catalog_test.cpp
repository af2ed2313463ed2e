// The catalogue, attribute and delta-sigma exports, through the loaded library.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/core/api_test_support.h"

namespace qvtr::test {
namespace {

// Only the library is loaded: no simulator, host or board is needed for the catalogue, attribute
// and delta-sigma exports.
class ApiCatalogTest : public ApiTest {
protected:
    void SetUp() override { Load(); }

    // A null part name would be undefined behaviour when building a std::string, so an empty
    // string stands in for it and the comparison fails cleanly.
    std::string ActivePart() {
        const char* part = nullptr;
        EXPECT_EQ(DAL(QVTR_DAL_DeviceGetActivePartNo)(&part), QVTR_API_OK);
        return part != nullptr ? part : "";
    }
    // The ASSERT inside this helper returns only from the helper, so a failed selection is
    // reported under the part's name but the calling test keeps running.
    void Select(const char* part) { ASSERT_EQ(DAL(QVTR_DAL_DeviceSelectPartNo)(part), 0) << part; }
};

// The total of 59 parts equals the family counts in the table below: 20 + 3 + 24 + 12.
TEST_F(ApiCatalogTest, FamiliesPartsDefaultsAndModes) {
    const char* const* names = nullptr;
    int32_t count = 0;
    ASSERT_EQ(DAL(QVTR_DAL_DeviceGetSupportedFamilies)(&names, &count), QVTR_API_OK);
    ASSERT_EQ(count, 4);
    EXPECT_STREQ(names[0], "TQS74x0");
    EXPECT_STREQ(names[3], "TQV6KXDX");

    const char* const* parts = nullptr;
    // A null family name asks for the parts of every family together.
    ASSERT_EQ(DAL(QVTR_DAL_DeviceGetSupportedPartNo)(nullptr, &parts, &count), QVTR_API_OK);
    ASSERT_EQ(count, 59);
    EXPECT_STREQ(parts[0], "TQS7410-05");
    EXPECT_STREQ(parts[58], "TQV6KMD22");

    struct Family {
        const char* name;
        int32_t parts;
        const char* defaultPart;
        std::vector<int32_t> modes;
    } families[] = {{"TQS74x0", 20, "TQS7430D-10", {2, 1}},
                    {"TQD82xR", 3, "TQD824R", {3}},
                    {"TQV6KXBX", 24, "TQV6KMB28", {3}},
                    {"TQV6KXDX", 12, "TQV6KMD22", {3}}};
    for (const Family& f : families) {
        ASSERT_EQ(DAL(QVTR_DAL_DeviceGetSupportedPartNo)(f.name, &parts, &count), QVTR_API_OK);
        EXPECT_EQ(count, f.parts) << f.name;
        const char* part = nullptr;
        ASSERT_EQ(DAL(QVTR_DAL_DeviceGetDefaultPartNo)(f.name, &part), QVTR_API_OK);
        EXPECT_STREQ(part, f.defaultPart);
        const int32_t* modes = nullptr;
        ASSERT_EQ(DAL(QVTR_DAL_DeviceGetSupportedOpmodes)(f.name, &modes, &count), QVTR_API_OK);
        // Each family's modes are compared as a whole list in order: TQS74x0 gives 2 then 1.
        EXPECT_EQ(std::vector<int32_t>(modes, modes + count), f.modes) << f.name;
    }

    // One family's list is the export's own copy: another family's query does not change it.
    const char* const* dsParts = nullptr;
    // The pointer from the TQD82xR query is kept across a second query for all parts and must
    // still point at TQD821R, the first part of that family.
    ASSERT_EQ(DAL(QVTR_DAL_DeviceGetSupportedPartNo)("TQD82xR", &dsParts, &count), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_DeviceGetSupportedPartNo)(nullptr, &parts, &count), QVTR_API_OK);
    EXPECT_STREQ(dsParts[0], "TQD821R");

    // Unknown families: no parts, no modes, and no default part.
    ASSERT_EQ(DAL(QVTR_DAL_DeviceGetSupportedPartNo)("tqs74x0", &parts, &count), QVTR_API_OK);
    EXPECT_EQ(count, 0);
    // The list pointer is preset to a non-null address, so a null result proves the export wrote
    // it.
    const int32_t* modes = reinterpret_cast<const int32_t*>(&count);
    ASSERT_EQ(DAL(QVTR_DAL_DeviceGetSupportedOpmodes)(nullptr, &modes, &count), QVTR_API_OK);
    EXPECT_EQ(modes, nullptr);
    EXPECT_EQ(count, 0);
    const char* part = "old";
    // Unlike the list queries, an unknown family is an error for the default part, and the
    // out-pointer is still cleared.
    EXPECT_EQ(DAL(QVTR_DAL_DeviceGetDefaultPartNo)("TQX", &part), QVTR_API_ERR_INVALID_INPUT);
    EXPECT_EQ(part, nullptr);
}

TEST_F(ApiCatalogTest, SelectionChangesTheActivePartAndItsAttributes) {
    // Before any selection, the active part is TQS7430D-10, the default of the TQS74x0 family.
    // Part numbers are case-sensitive, and a refused selection leaves the active part unchanged.
    EXPECT_EQ(ActivePart(), "TQS7430D-10");
    EXPECT_EQ(DAL(QVTR_DAL_DeviceSelectPartNo)("tqs7430d-10"), QVTR_API_ERR_PART_NOT_SUPPORTED);
    EXPECT_EQ(ActivePart(), "TQS7430D-10");

    struct Expected {
        const char* part;
        int32_t type, family, topRate, topCodeResult, topCode, inputMode, encoding;
        uint8_t bits;
        bool registers;
        int32_t vref, channels;
    } cases[] = {
        {"TQS7430D-10", 0, 0, 1000000, 0, 9, 1, 1, 16, false, 4096, 1},
        {"TQS7410-05", 0, 0, 500000, 0, 7, 0, 0, 12, false, 4096, 1},
        {"TQD822R", 1, 1, 153600, -300, 0, 2, 1, 24, true, 2400, 4},
        {"TQV6KMB28", 2, 2, 0, -300, 0, 1, 0, 12, true, 0, 8},
        {"TQV6KVD11", 2, 3, 0, -300, 0, 1, 0, 10, true, 0, 1},
    };
    // Each selection replaces the one before it, so every attribute read in a round belongs to
    // that round's part.
    for (const Expected& e : cases) {
        SCOPED_TRACE(e.part);
        Select(e.part);
        EXPECT_EQ(ActivePart(), e.part);
        int32_t value = -9;
        ASSERT_EQ(DAL(QVTR_DAL_DeviceGetActiveTypeId)(&value), QVTR_API_OK);
        EXPECT_EQ(value, e.type);
        ASSERT_EQ(DAL(QVTR_DAL_DeviceGetActiveFamilyId)(&value), QVTR_API_OK);
        EXPECT_EQ(value, e.family);
        ASSERT_EQ(DAL(QVTR_DAL_DeviceAttrGetTopSampleRate)(&value), QVTR_API_OK);
        EXPECT_EQ(value, e.topRate);
        // Families without rate codes fail the top-code query and still write 0, which is why both
        // the status and the value are listed per part.
        EXPECT_EQ(DAL(QVTR_DAL_DeviceAttrGetTopQvtrSampleRate)(&value), e.topCodeResult);
        EXPECT_EQ(value, e.topCode);
        ASSERT_EQ(DAL(QVTR_DAL_DeviceAttrGetInputMode)(&value), QVTR_API_OK);
        EXPECT_EQ(value, e.inputMode);
        ASSERT_EQ(DAL(QVTR_DAL_DeviceAttrGetEncodingScheme)(&value), QVTR_API_OK);
        EXPECT_EQ(value, e.encoding);
        uint8_t bits = 0;
        ASSERT_EQ(DAL(QVTR_DAL_DeviceAttrGetBitResolution)(&bits), QVTR_API_OK);
        EXPECT_EQ(bits, e.bits);
        // The flag is preset to the opposite of the expected answer, so an export that wrote
        // nothing would fail.
        bool registers = !e.registers;
        ASSERT_EQ(DAL(QVTR_DAL_DeviceAttrHasRegisters)(&registers), QVTR_API_OK);
        EXPECT_EQ(registers, e.registers);
        ASSERT_EQ(DAL(QVTR_DAL_DeviceAttrGetVref)(&value), QVTR_API_OK);
        EXPECT_EQ(value, e.vref);
        ASSERT_EQ(DAL(QVTR_DAL_DeviceAttrGetNoChannels)(&value), QVTR_API_OK);
        EXPECT_EQ(value, e.channels);
    }
    // Read after the loop, with TQV6KVD11 active. The plain multiplier is still answered after
    // clean-up, as the last test shows.
    int32_t multiplier = 0;
    ASSERT_EQ(DAL(QVTR_DAL_DeviceAttrGetRealOutputMultiplier)(&multiplier), QVTR_API_OK);
    EXPECT_EQ(multiplier, 1000);
    ASSERT_EQ(DAL(QVTR_DAL_DeviceAttrGetRealOutputMultiplierGranular)(&multiplier), QVTR_API_OK);
    EXPECT_EQ(multiplier, 100000);
}

// The default part is active. Its codes are 1-based positions in 50, 100, 125, 200, 250, 400, 500,
// 800, 1000, so 50 ksps gives 1, 125 gives 3 and 1000 gives 9. Rates such as 150 and 0 have no
// position and are refused, and the code is set to 0.
TEST_F(ApiCatalogTest, RateConversionsOfTheActivePart) {
    auto toCode = DAL(QVTR_DAL_ConvertKspsToQvtrSampleRate);
    auto toKsps = DAL(QVTR_DAL_ConvertQvtrToKspsSampleRate);
    struct Case {
        uint32_t ksps;
        int32_t result, code;
    } sar[] = {{50, 0, 1}, {125, 0, 3}, {1000, 0, 9}, {150, -301, 0}, {0, -301, 0}};
    for (const Case& c : sar) {
        int32_t code = -9;
        EXPECT_EQ(toCode(c.ksps, &code), c.result) << c.ksps;
        EXPECT_EQ(code, c.code) << c.ksps;
    }
    uint32_t ksps = 7;
    // Going the other way, code 4 is the 4th rate in the list, 200 ksps; code 10 lies past the 9
    // entries and is refused, and the preset 7 is cleared to 0.
    ASSERT_EQ(toKsps(4, &ksps), 0);
    EXPECT_EQ(ksps, 200u);
    EXPECT_EQ(toKsps(10, &ksps), QVTR_API_ERR_INVALID_INPUT);
    EXPECT_EQ(ksps, 0u);
    EXPECT_TRUE(LogHas("QVTR_DAL_ConvertKspsToQvtrSampleRate: sampleRate = 150 ksps"));
    EXPECT_TRUE(LogHas("ERR : Invalid requested sample rate: 150 Ksps (is not supported)"));
    EXPECT_TRUE(LogHas("ERR : Invalid requested sample rate: 10 (is not supported)"));
    EXPECT_TRUE(LogHas("QVTR_DAL_ConvertQvtrToKspsSampleRate: sampleRate = 200 ksps"));

    // A family without rate codes has nothing to convert.
    Select("TQD824R");
    int32_t code = -9;
    EXPECT_EQ(toCode(153, &code), QVTR_API_ERR_INVALID_INPUT);
    EXPECT_EQ(code, 0);
    ksps = 7;
    EXPECT_EQ(toKsps(1, &ksps), QVTR_API_ERR_INVALID_INPUT);
    EXPECT_EQ(ksps, 0u);
}

TEST_F(ApiCatalogTest, DeltaSigmaSettingsActOnlyOnADeltaSigmaPart) {
    // A SAR part: accepted, nothing changes and nothing is written.
    int32_t value = -9, fast = -9;
    // With the SAR part active, each delta-sigma export returns success, but the preset -9 values
    // show that none of them wrote anything.
    EXPECT_EQ(DAL(QVTR_DAL_DSAdcSetClk)(6600000), QVTR_API_OK);
    EXPECT_EQ(DAL(QVTR_DAL_DSAdcGetClk)(&value), QVTR_API_OK);
    EXPECT_EQ(DAL(QVTR_DAL_DSAdcSetSampleRate)(30000, &value), QVTR_API_OK);
    EXPECT_EQ(DAL(QVTR_DAL_DSAdcGetMaxSrRange)(&value, &fast), QVTR_API_OK);
    EXPECT_EQ(value, -9);
    EXPECT_EQ(fast, -9);

    Select("TQD824R");
    ASSERT_EQ(DAL(QVTR_DAL_DSAdcGetClk)(&value), QVTR_API_OK);
    // The 6600000 clock set while the SAR part was active was not kept: TQD824R starts at 3300000
    // with an OSR of 256.
    EXPECT_EQ(value, 3300000);  // the earlier setting went nowhere
    ASSERT_EQ(DAL(QVTR_DAL_DSAdcGetOsr)(&value), QVTR_API_OK);
    EXPECT_EQ(value, 256);

    int32_t slow = 0, atClock = 0;
    // The highest rate at the default clock equals the low end of the range, and after the clock
    // is doubled to 6600000 it equals the high end.
    ASSERT_EQ(DAL(QVTR_DAL_DSAdcGetMaxSrRange)(&slow, &fast), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_DSAdcGetMaxSampleRate)(&atClock), QVTR_API_OK);
    EXPECT_EQ(atClock, slow);
    EXPECT_GT(fast, slow);
    ASSERT_EQ(DAL(QVTR_DAL_DSAdcSetClk)(6600000), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_DSAdcGetMaxSampleRate)(&atClock), QVTR_API_OK);
    EXPECT_EQ(atClock, fast);
    ASSERT_EQ(DAL(QVTR_DAL_DSAdcSetOsr)(1024), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_DSAdcGetOsr)(&value), QVTR_API_OK);
    EXPECT_EQ(value, 1024);
    // Negative clocks and OSRs are refused.
    EXPECT_EQ(DAL(QVTR_DAL_DSAdcSetClk)(-1), QVTR_API_ERR_INVALID_INPUT);
    EXPECT_EQ(DAL(QVTR_DAL_DSAdcSetOsr)(-256), QVTR_API_ERR_INVALID_INPUT);

    struct Case {
        uint32_t rate;
        int32_t result, actual, sampleRate;
    } rates[] = {{30000, 0, 40000, 40000}, {15000, 0, 13333, 13333}, {0, -301, -1, 13333}, {153601, -301, -1, 13333}};
    for (const Case& c : rates) {
        int32_t actual = -1;
        EXPECT_EQ(DAL(QVTR_DAL_DSAdcSetSampleRate)(c.rate, &actual), c.result) << c.rate;
        EXPECT_EQ(actual, c.actual) << c.rate;
        ASSERT_EQ(DAL(QVTR_DAL_GetSampleRate)(&value), QVTR_API_OK);
        EXPECT_EQ(value, c.sampleRate) << c.rate;
    }
    EXPECT_TRUE(LogHas("WARN: Sample period should be a multiple of 25us. Using 25us instead of 33us"));
    EXPECT_TRUE(LogHas("WARN: Sample period should be a multiple of 25us. Using 75us instead of 66us"));
}

// Every export of these families refuses null out-pointers and texts with QVTR_API_ERR_INVALID_INPUT, and never
// writes through them.
TEST_F(ApiCatalogTest, NullPointersAreRefused) {
    const char* text = nullptr;
    int32_t count = 0;
    struct Case {
        const char* name;
        std::function<int32_t()> call;
    } cases[] = {
        {"SelectPartNo", [&] { return DAL(QVTR_DAL_DeviceSelectPartNo)(nullptr); }},
        {"GetActivePartNo", [&] { return DAL(QVTR_DAL_DeviceGetActivePartNo)(nullptr); }},
        {"GetActiveTypeId", [&] { return DAL(QVTR_DAL_DeviceGetActiveTypeId)(nullptr); }},
        {"GetActiveFamilyId", [&] { return DAL(QVTR_DAL_DeviceGetActiveFamilyId)(nullptr); }},
        {"GetSupportedFamilies", [&] { return DAL(QVTR_DAL_DeviceGetSupportedFamilies)(nullptr, &count); }},
        {"GetSupportedPartNo", [&] { return DAL(QVTR_DAL_DeviceGetSupportedPartNo)(nullptr, nullptr, &count); }},
        {"GetDefaultPartNo family", [&] { return DAL(QVTR_DAL_DeviceGetDefaultPartNo)(nullptr, &text); }},
        {"GetDefaultPartNo out", [&] { return DAL(QVTR_DAL_DeviceGetDefaultPartNo)("TQS74x0", nullptr); }},
        {"GetSupportedOpmodes", [&] { return DAL(QVTR_DAL_DeviceGetSupportedOpmodes)("TQS74x0", nullptr, &count); }},
        {"GetTopSampleRate", [&] { return DAL(QVTR_DAL_DeviceAttrGetTopSampleRate)(nullptr); }},
        {"GetTopQvtrSampleRate", [&] { return DAL(QVTR_DAL_DeviceAttrGetTopQvtrSampleRate)(nullptr); }},
        {"GetInputMode", [&] { return DAL(QVTR_DAL_DeviceAttrGetInputMode)(nullptr); }},
        {"GetEncodingScheme", [&] { return DAL(QVTR_DAL_DeviceAttrGetEncodingScheme)(nullptr); }},
        {"GetBitResolution", [&] { return DAL(QVTR_DAL_DeviceAttrGetBitResolution)(nullptr); }},
        {"HasRegisters", [&] { return DAL(QVTR_DAL_DeviceAttrHasRegisters)(nullptr); }},
        {"GetRealOutputMultiplier", [&] { return DAL(QVTR_DAL_DeviceAttrGetRealOutputMultiplier)(nullptr); }},
        {"Granular", [&] { return DAL(QVTR_DAL_DeviceAttrGetRealOutputMultiplierGranular)(nullptr); }},
        {"GetVref", [&] { return DAL(QVTR_DAL_DeviceAttrGetVref)(nullptr); }},
        {"GetNoChannels", [&] { return DAL(QVTR_DAL_DeviceAttrGetNoChannels)(nullptr); }},
        {"KspsToQvtr", [&] { return DAL(QVTR_DAL_ConvertKspsToQvtrSampleRate)(50, nullptr); }},
        {"QvtrToKsps", [&] { return DAL(QVTR_DAL_ConvertQvtrToKspsSampleRate)(1, nullptr); }},
        {"DSAdcGetClk", [&] { return DAL(QVTR_DAL_DSAdcGetClk)(nullptr); }},
        {"DSAdcGetOsr", [&] { return DAL(QVTR_DAL_DSAdcGetOsr)(nullptr); }},
        {"DSAdcGetMaxSampleRate", [&] { return DAL(QVTR_DAL_DSAdcGetMaxSampleRate)(nullptr); }},
        {"DSAdcGetMaxSrRange", [&] { return DAL(QVTR_DAL_DSAdcGetMaxSrRange)(&count, nullptr); }},
        {"DSAdcSetSampleRate", [&] { return DAL(QVTR_DAL_DSAdcSetSampleRate)(1000, nullptr); }},
    };
    for (const Case& c : cases) EXPECT_EQ(c.call(), QVTR_API_ERR_INVALID_INPUT) << c.name;
}

// After clean-up, the exports that need the loaded library's state refuse with invalid request,
// connecting included. The multiplier and default-part queries still succeed.
TEST_F(ApiCatalogTest, AfterCleanupTheExportsThatNeedTheLibraryRefuse) {
    ASSERT_EQ(DAL(QVTR_DAL_Cleanup)(), QVTR_API_OK);
    const char* part = nullptr;
    int32_t value = 0;
    EXPECT_EQ(DAL(QVTR_DAL_DeviceGetActivePartNo)(&part), QVTR_API_ERR_INVALID_REQUEST);
    EXPECT_EQ(DAL(QVTR_DAL_DeviceSelectPartNo)("TQD824R"), QVTR_API_ERR_INVALID_REQUEST);
    EXPECT_EQ(DAL(QVTR_DAL_DeviceAttrGetVref)(&value), QVTR_API_ERR_INVALID_REQUEST);
    EXPECT_EQ(DAL(QVTR_DAL_HostConnect)("127.0.0.1"), QVTR_API_ERR_INVALID_REQUEST);
    EXPECT_EQ(DAL(QVTR_DAL_GetSampleRate)(&value), QVTR_API_ERR_INVALID_REQUEST);
    // The constant answers need nothing.
    EXPECT_EQ(DAL(QVTR_DAL_DeviceAttrGetRealOutputMultiplier)(&value), QVTR_API_OK);
    EXPECT_EQ(DAL(QVTR_DAL_DeviceGetDefaultPartNo)("TQD82xR", &part), QVTR_API_OK);
}

}  // namespace
}  // namespace qvtr::test
