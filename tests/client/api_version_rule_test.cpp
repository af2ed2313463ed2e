#include "client/api_version_rule.h"

#include <gtest/gtest.h>

namespace vrl::client {
namespace {

constexpr ApiVersionRule kWithDevel{1, 4, 0, 5};                  // the console program's kind of rule
constexpr ApiVersionRule kMajorMinorOnly{1, 4, 0, std::nullopt};  // the desktop program's kind

// One row per found version, holding the verdict expected under each of the two rules.
struct VerdictCase {
    ApiVersion found;
    ApiVersionVerdict withDevel;
    ApiVersionVerdict majorMinorOnly;
};

TEST(ApiVersionRuleTest, MajorAndMinorDecideFirstThenDevelopmentVersionThenPatch) {
    using V = ApiVersionVerdict;
    const VerdictCase cases[] = {
        {{1, 4, 0, 5}, V::supported, V::supported},
        {{1, 4, 0, 7}, V::newerDevel, V::supported},
        {{1, 4, 2, 5}, V::newerPatch, V::newerPatch},
        {{1, 4, 9, 9}, V::newerPatch, V::newerPatch},
        {{1, 4, 9, 0}, V::unsupportedDevel, V::newerPatch},  // no development version asked: any 1.4.x
        {{1, 4, 0, 4}, V::unsupportedDevel, V::supported},
        {{1, 5, 0, 5}, V::unsupportedVersion, V::unsupportedVersion},
        {{2, 4, 0, 5}, V::unsupportedVersion, V::unsupportedVersion},
        {{1, 3, 9, 9}, V::unsupportedVersion, V::unsupportedVersion},
        {{0, 0, 0, 0}, V::unsupportedVersion, V::unsupportedVersion},  // a refused query
    };
    for (const VerdictCase& c : cases) {
        // Labels any failing row with the found version in dotted form, so a table failure names
        // its case.
        SCOPED_TRACE(testing::Message() << c.found.major << "." << c.found.minor << "." << c.found.patch << "."
                                        << c.found.devel);
        EXPECT_EQ(CompareApiVersion(c.found, kWithDevel), c.withDevel);
        EXPECT_EQ(CompareApiVersion(c.found, kMajorMinorOnly), c.majorMinorOnly);
    }
}

// A newer patch or a newer development version still counts as accepted; only the two unsupported
// verdicts are refused.
TEST(ApiVersionRuleTest, OnlyAnotherVersionOrAnOlderDevelopmentVersionIsRefused) {
    EXPECT_TRUE(IsAccepted(ApiVersionVerdict::supported));
    EXPECT_TRUE(IsAccepted(ApiVersionVerdict::newerPatch));
    EXPECT_TRUE(IsAccepted(ApiVersionVerdict::newerDevel));
    EXPECT_FALSE(IsAccepted(ApiVersionVerdict::unsupportedVersion));
    EXPECT_FALSE(IsAccepted(ApiVersionVerdict::unsupportedDevel));
}

TEST(ApiVersionRuleTest, DevelopmentVersionIsAskedForOnlyWhenTheRuleNeedsIt) {
    EXPECT_TRUE(AsksForDevelVersion(kWithDevel));
    EXPECT_FALSE(AsksForDevelVersion(kMajorMinorOnly));
}

}  // namespace
}  // namespace vrl::client
