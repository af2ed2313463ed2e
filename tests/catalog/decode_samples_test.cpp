/*
 * Checks DeviceAttr::DecodeSamples, which turns raw little-endian sample words into signed integer
 * codes. How a word is decoded depends on the part's bytes per sample, word width, resolution and
 * encoding. A parameterised test decodes one edge-value sample for each kind of part. Two further
 * tests check that consecutive samples are read at their own offsets, and how null buffers, a zero
 * count and a base object with no sample word are handled.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "dal/core/catalog/dev_attr_74x0.h"
#include "dal/core/catalog/device_manager.h"
#include "dal/core/status/api_error_code.h"

namespace {

struct Case {
    // Only a number that the catalogue knows; the test stops if the lookup fails.
    const char* part;
    std::vector<uint8_t> raw;  // one sample
    int32_t code;
};

// Lets gtest print a case as its part and expected code instead of raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.part << " ->" << c.code; }

class DecodeSamples : public testing::TestWithParam<Case> {};

TEST_P(DecodeSamples, TurnsOneWordIntoItsCode) {
    const Case& c = GetParam();
    auto attr = qvtr::DeviceManager::FindPartAttr(c.part);
    ASSERT_NE(attr, nullptr);
    // The raw bytes must be exactly one sample wide, so a case with the wrong length fails here
    // instead of decoding part of a sample or reading past it.
    ASSERT_EQ(c.raw.size(), attr->GetBytesPerSample());
    // Filled with a value that no case expects, so a decode that writes nothing cannot pass.
    int32_t code = 12345;
    // Example: the 12-bit unsigned case {0xF0, 0xFF} is read little-endian as 0xFFF0, then shifted
    // right by the 4 bits below the code to give 4095. The same shift turns 0x8010 into 0x801,
    // which as a signed 12-bit code is -2047.
    EXPECT_EQ(attr->DecodeSamples(c.raw.data(), &code, 1), qvtr::API_OK);
    EXPECT_EQ(code, c.code);
}

// Little-endian words; SAR codes sit in the top bits of their 16-bit word.
INSTANTIATE_TEST_SUITE_P(EdgeValues, DecodeSamples,
                         testing::Values(
                             // Unsigned SAR, 12, 14 and 16 bits.
                             Case{"TQS7410-10", {0x00, 0x00}, 0}, Case{"TQS7410-10", {0xF0, 0xFF}, 4095},
                             Case{"TQS7410-10", {0x0F, 0x00}, 0},  // bits below the code are dropped
                             Case{"TQS7420-05", {0xFC, 0xFF}, 16383}, Case{"TQS7420-05", {0x04, 0x80}, 8193},
                             Case{"TQS7430-10", {0xFF, 0xFF}, 65535}, Case{"TQS7430-10", {0x00, 0x80}, 32768},
                             // Two's complement SAR.
                             Case{"TQS7410D-10", {0x10, 0x80}, -2047}, Case{"TQS7410D-10", {0x00, 0x80}, -2048},
                             Case{"TQS7410D-10", {0xF0, 0x7F}, 2047}, Case{"TQS7410D-10", {0xF0, 0xFF}, -1},
                             Case{"TQS7420D-05", {0x00, 0x80}, -8192}, Case{"TQS7420D-05", {0xFC, 0x7F}, 8191},
                             Case{"TQS7430D-10", {0x00, 0x80}, -32768}, Case{"TQS7430D-10", {0xFF, 0x7F}, 32767},
                             Case{"TQS7430D-10", {0xFF, 0xFF}, -1}, Case{"TQS7430D-10", {0x01, 0x00}, 1},
                             // Delta-sigma, 24 bits in three bytes.
                             Case{"TQD824R", {0xFF, 0xFF, 0xFF}, -1}, Case{"TQD824R", {0x00, 0x00, 0x80}, -8388608},
                             Case{"TQD821R", {0xFF, 0xFF, 0x7F}, 8388607},
                             Case{"TQD822R", {0x56, 0x34, 0x12}, 0x123456},
                             // DAC parts report no word width: the 16-bit word is taken unshifted and unsigned.
                             Case{"TQV6KVB01", {0xFF, 0x00}, 255}, Case{"TQV6KMB14", {0xFF, 0x03}, 1023},
                             Case{"TQV6KMD22", {0xFF, 0x0F}, 4095}, Case{"TQV6KVD21", {0xFF, 0xFF}, 65535}));

TEST(DecodeSamplesBuffer, DecodesEverySampleAtItsOwnOffset) {
    auto attr = qvtr::DeviceManager::FindPartAttr("TQD824R");
    // Four 3-byte samples, each decoded from offset 3i. Bit 23 is the sign, so 00 00 80 gives
    // -8388608 and 01 00 00 gives 1.
    const uint8_t raw[] = {0x01, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F};
    int32_t codes[4] = {};
    ASSERT_EQ(attr->DecodeSamples(raw, codes, 4), qvtr::API_OK);
    EXPECT_EQ(codes[0], 1);
    EXPECT_EQ(codes[1], -1);
    EXPECT_EQ(codes[2], -8388608);
    EXPECT_EQ(codes[3], 8388607);
}

TEST(DecodeSamplesBuffer, RefusesWhatItCannotDecode) {
    const uint8_t raw[2] = {0xFF, 0xFF};
    int32_t codes[2] = {7, 7};
    auto attr = qvtr::DeviceManager::FindPartAttr("TQS7430D-10");
    // A null input buffer is refused, but the count of output codes is still zeroed first.
    EXPECT_EQ(attr->DecodeSamples(nullptr, codes, 1), qvtr::API_ERR_INVALID_INPUT);
    EXPECT_EQ(codes[0], 0);
    EXPECT_EQ(attr->DecodeSamples(raw, nullptr, 1), qvtr::API_ERR_INVALID_INPUT);
    // A count of zero succeeds even with both pointers null.
    EXPECT_EQ(attr->DecodeSamples(nullptr, nullptr, 0), qvtr::API_OK);

    // The base class has no sample word at all.
    qvtr::DeviceAttr none;
    codes[0] = codes[1] = 7;
    // With no sample word, decoding fails, and all requested output codes are set to 0.
    EXPECT_EQ(none.DecodeSamples(raw, codes, 2), qvtr::API_ERR_INVALID_INPUT);
    EXPECT_EQ(codes[0], 0);
    EXPECT_EQ(codes[1], 0);
}

}  // namespace
