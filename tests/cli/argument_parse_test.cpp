#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "cli/host_address.h"
#include "cli/number_parse.h"

namespace qvtr {
namespace {

TEST(ParseIntegerTest, ReadsWholeTokensWithBaseDetection) {
    struct Case {
        const char* text;
        std::optional<int64_t> value;
    };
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
    for (const char* good : {"localhost", "127.0.0.1", "eval-host-1.lab.example", "::1", "::", "fe80::1",
                             "1:2:3:4:5:6:7:8", "2001:db8::", "::ffff:192.168.1.10", "a"}) {
        EXPECT_TRUE(IsValidHostAddress(good)) << good;
    }
    for (const char* bad : {"", "a&b", "host|x", "\"host\"", "host;ls", "-c1", "host name", "a..b", ".host", "host.",
                            "-host", "1:2:3:4:5:6:7:8:9", "1::2::3", ":1", "1:", "12345::", "::ffff:1.2.3.256",
                            "host%eth0", "a2345678901234567890123456789012345"}) {
        EXPECT_FALSE(IsValidHostAddress(bad)) << bad;
    }
    EXPECT_TRUE(IsValidHostAddress("a234567890123456789012345678901234"));  // 34 characters
}

}  // namespace
}  // namespace qvtr
