/*
 * Sorts a found API version against a program's rule into a verdict. Only another major or minor,
 * or an older development version, is refused.
 */
#include "client/api_version_rule.h"

namespace vrl::client {

ApiVersionVerdict CompareApiVersion(const ApiVersion& found, const ApiVersionRule& rule) {
    if (found.major != rule.major || found.minor != rule.minor) return ApiVersionVerdict::unsupportedVersion;
    if (rule.minimumDevel && found.devel < *rule.minimumDevel) return ApiVersionVerdict::unsupportedDevel;
    // Rule 2.3.1 with devel 5 and found 2.3.0 with devel 7 give newerPatch, which is still
    // accepted.
    if (found.patch != rule.patch) return ApiVersionVerdict::newerPatch;
    if (rule.minimumDevel && found.devel > *rule.minimumDevel) return ApiVersionVerdict::newerDevel;
    return ApiVersionVerdict::supported;
}

bool IsAccepted(ApiVersionVerdict verdict) {
    return verdict != ApiVersionVerdict::unsupportedVersion && verdict != ApiVersionVerdict::unsupportedDevel;
}

}  // namespace vrl::client
