/*
 * Checks the table of error codes and texts behind GetApiErrorMessage, and the IsApiSuccess test.
 * The table must hold 67 distinct codes, each with a non-empty text that the lookup hands back as
 * the same pointer. Some named codes and arbitrary values have no entry and read as "Unknown
 * error". The three warning codes count as success and their texts start with "Warning:".
 */
#include "dal/core/status/api_error_messages.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>

#include "dal/core/status/api_error_code.h"

namespace qvtr {
namespace {

TEST(ApiErrorMessagesTest, TableHoldsSixtySevenDistinctCodes) {
    auto table = ApiErrorMessages();
    EXPECT_EQ(table.size(), 67u);
    std::set<int32_t> codes;
    for (const ApiErrorMessage& m : table) {
        // insert(...).second is false for a code already seen, which flags a duplicate.
        EXPECT_TRUE(codes.insert(m.code).second) << m.code;
        ASSERT_NE(m.text, nullptr);
        EXPECT_GT(std::strlen(m.text), 0u);
        // Every entry is found by the lookup.
        EXPECT_EQ(GetApiErrorMessage(m.code), m.text) << m.code;
    }
}

TEST(ApiErrorMessagesTest, KnownCodesHaveTheirTexts) {
    EXPECT_STREQ(GetApiErrorMessage(API_ERR_DEVICE_CONNECTED), "Connected to Device");
    EXPECT_STREQ(GetApiErrorMessage(API_OK), "OK: QVTR DAL API function was successfully completed");
    EXPECT_STREQ(GetApiErrorMessage(API_ERR_INVALID_REQUEST), "Invalid request");
    EXPECT_STREQ(GetApiErrorMessage(API_ERR_BOOTLOADER_FAILED), "Board failed to enter int Bootloader mode");
    EXPECT_STREQ(GetApiErrorMessage(API_ERR_SIMILAR_REQUEST),
                 "Request rejected from TxQueue because similar requests exist");
    EXPECT_STREQ(GetApiErrorMessage(API_ERR_UNKNOWN), "Unknown error");
}

// The lookup falls back to the unknown text for any value without an entry, both int32 extremes
// included.
TEST(ApiErrorMessagesTest, CodesWithoutTextReadAsUnknownError) {
    const int32_t codes[] = {API_ERR_INJECTION_NOT_RUNNING,
                             API_ERR_INJECTION_RUNNING,
                             API_ERR_NOT_DAC_MODEL,
                             API_ERR_NOT_DAC_ATTRIBUTES,
                             API_ERR_DAC_READBACK_MISMATCH,
                             5,
                             -101,
                             -9999,
                             INT32_MIN,
                             INT32_MAX};
    for (int32_t code : codes) EXPECT_STREQ(GetApiErrorMessage(code), "Unknown error") << code;
}

TEST(ApiErrorMessagesTest, WarningsAreSuccessesWithWarningTexts) {
    for (int32_t code : {API_WARN_INACCURATE, API_WARN_FFT_UNDETECTABLE, API_WARN_NOISE_FLOOR_LOW}) {
        EXPECT_TRUE(IsApiSuccess(code));
        // rfind with position 0 can only match at the start, so this is a prefix test.
        EXPECT_EQ(std::string(GetApiErrorMessage(code)).rfind("Warning:", 0), 0u) << code;
    }
    EXPECT_TRUE(IsApiSuccess(API_OK));
    EXPECT_FALSE(IsApiSuccess(API_ERR_CONNECTION_ABORTED));
    EXPECT_FALSE(IsApiSuccess(-2));
}

}  // namespace
}  // namespace qvtr
