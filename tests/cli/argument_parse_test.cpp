/*
 * Checks the command-line text parsers. ParseInteger reads a whole token as a signed 64-bit value
 * with C-style base prefixes, and IsValidHostAddress accepts only host names and plain IPv4 or
 * IPv6 addresses. ParseSampleCount scales a count by a short list of suffixes, and ParseDecimal
 * reads digits with one optional point. The text checks reject any value that would not fit the
 * width it is used at, and each case table pairs a text with its expected result, where nullopt or
 * false means rejection.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "cli/argument_checks.h"
#include "cli/host_address.h"
#include "cli/number_parse.h"
#include "cli/sample_count.h"

namespace qvtr {
namespace {

TEST(ParseIntegerTest, ReadsWholeTokensWithBaseDetection) {
    struct Case {
        const char* text;
        std::optional<int64_t> value;
    };
    // A leading 0 means octal and 0x or 0X means hex, so "08" fails; a sign is taken only as one
    // leading minus; values outside int64 are rejected rather than wrapped; surrounding spaces
    // make the token invalid.
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"300", 300},  // whole value: never cut to 8 or 16 bits
        {"65537", 65537},
        {"010", 8},
        {"00", 0},
        {"0x1F", 31},
        {"0X1f", 31},
        {"-5", -5},
        {"9223372036854775807", std::numeric_limits<int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
        {"9223372036854775808", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"12a", std::nullopt},
        {"1.5", std::nullopt},
        {"08", std::nullopt},
        {"0x", std::nullopt},
        {"0xg", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+5", std::nullopt},
        {"--5", std::nullopt},
        {"0x-5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseInteger(c.text), c.value) << "'" << c.text << "'";
}

TEST(HostAddressTest, AcceptsHostNamesAndAddressesOnly) {
    // Accepted: dotted names, IPv4, and IPv6 forms including "::" compression and an embedded IPv4
    // tail.
    for (const char* good : {"localhost", "127.0.0.1", "eval-host-1.lab.example", "::1", "::", "fe80::1",
                             "1:2:3:4:5:6:7:8", "2001:db8::", "::ffff:192.168.1.10", "a"}) {
        EXPECT_TRUE(IsValidHostAddress(good)) << good;
    }
    // Rejected: shell metacharacters, spaces, empty or hyphen-edged labels, IPv6 with a zone
    // suffix, too many groups, a second "::", a group over four hex digits, an IPv4 byte over 255,
    // and a 35-character name.
    for (const char* bad : {"",
                            "a&b",
                            "host|x",
                            "\"host\"",
                            "host;ls",
                            "-c1",
                            "host name",
                            "a..b",
                            ".host",
                            "host.",
                            "-host",
                            "host-",
                            "a-.b",
                            "a.-b",
                            "$(reboot)",
                            "`id`",
                            "a'b",
                            "::1 -c",
                            "fe80::1%eth0",
                            "1:2:3:4:5:6:7:8:9",
                            "1::2::3",
                            ":1",
                            "1:",
                            "12345::",
                            "::ffff:1.2.3.256",
                            "host%eth0",
                            "a2345678901234567890123456789012345"}) {
        EXPECT_FALSE(IsValidHostAddress(bad)) << bad;
    }
    // 34 characters is the longest name accepted, one fewer than the rejected name above.
    EXPECT_TRUE(IsValidHostAddress("a234567890123456789012345678901234"));  // 34 characters
}

TEST(ParseSampleCountTest, SuffixRulesAsTyped) {
    struct Case {
        const char* text;
        std::optional<uint32_t> count;
    };
    // "s" keeps the count, "ks" multiplies by 1000, and "M" and "Ms" multiply by 1000000,
    // case-sensitively; "4295Ms" would be 4295000000 and "4294968ks" would be 4294968000, both
    // above 4294967295.
    const Case cases[] = {
        {"16384", 16384u},
        {"5s", 5u},
        {"500ks", 500000u},
        {"1ks", 1000u},
        {"2Ms", 2000000u},
        {"1M", 1000000u},
        {"64ks", 64000u},
        // Only "s", "ks", "M" and "Ms" scale: every other suffix leaves the number as it is.
        {"500k", 500u},
        {"500K", 500u},
        {"10KS", 10u},
        {"3m", 3u},
        {"3mS", 3u},
        {"7S", 7u},
        {"010", 8u},  // base detection
        {"010ks", 8000u},
        {"0", 0u},
        {"4294967295", 4294967295u},
        // Never wrapped: a count that does not fit 32 bits is no count.
        {"4294967296", std::nullopt},
        {"4295Ms", std::nullopt},
        {"4294968ks", std::nullopt},
        {"4294Ms", 4294000000u},
        {"08", std::nullopt},
        {"ks", std::nullopt},
        {"", std::nullopt},
        {"-5", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseSampleCount(c.text), c.count) << "'" << c.text << "'";
}

TEST(ArgumentChecksTest, SizesNumbersAndRatesMustFitWhatTheyAreUsedFor) {
    // This check differs from ParseSampleCount: "500k" passes, but hex "0x10", octal "08", a
    // fraction, a bare suffix and suffixes in the wrong order fail.
    for (const char* good : {"8192", "500k", "2Ms", "1M", "4294967295", "0"})
        EXPECT_TRUE(IsValidSampleCountText(good)) << good;
    for (const char* bad : {"4294967296", "5000Ms", "2Mk", "k", "1.5M", "0x10", "-1", "08", "2sM"})
        EXPECT_FALSE(IsValidSampleCountText(bad)) << bad;

    // Accepts non-negative values up to 2147483647 with octal detection, so "010" passes and "08"
    // does not.
    for (const char* good : {"0", "1", "300", "2147483647", "010"}) EXPECT_TRUE(IsValidInt32Number(good)) << good;
    for (const char* bad : {"2147483648", "99999999999999999999", "08", "-1", "1a", ""})
        EXPECT_FALSE(IsValidInt32Number(bad)) << bad;

    // Decimal digits with at most one point; the whole part may reach 4294967 because 4294967 ×
    // 1000 still fits 32 bits while 4294968 × 1000 does not; exponents and signs are rejected.
    for (const char* good : {"500", "2.5", ".5", "0", "4294967", "153.6", "1000.", "4294967."})
        EXPECT_TRUE(IsValidKspsText(good)) << good;
    for (const char* bad :
         {"1.2.3", ".", "..", "", "4294968", "4294968.", "99999999999999999999999999999999", "1e3", "-1"})
        EXPECT_FALSE(IsValidKspsText(bad)) << bad;
}

TEST(ParseDecimalTest, DigitsWithAtMostOnePoint) {
    // Plain decimal text only: no sign, no spaces, at most one point, and at least one digit.
    EXPECT_EQ(ParseDecimal("2.5"), 2.5);
    EXPECT_EQ(ParseDecimal(".25"), 0.25);
    EXPECT_EQ(ParseDecimal("007"), 7.0);  // decimal, not octal
    EXPECT_EQ(ParseDecimal("1.2.3"), std::nullopt);
    EXPECT_EQ(ParseDecimal("2."), 2.0);  // a point with nothing after it ends the number
    EXPECT_EQ(ParseDecimal("."), std::nullopt);
    EXPECT_EQ(ParseDecimal("+2"), std::nullopt);
    EXPECT_EQ(ParseDecimal(" 2"), std::nullopt);
}

}  // namespace
}  // namespace qvtr
