/*
 * Builds the accepted-version rule from the program's API major and minor, checks the library's
 * answer against it, and records a mismatch among the errors.
 */
#include "gui/backend/app/api_version_gate.h"

namespace vrlgui {

vrl::client::ApiVersionRule apiVersionRule(const Version& version) {
    return vrl::client::ApiVersionRule{version.apiMajor, version.apiMinor, 0, std::nullopt};
}

bool passApiVersionGate(const ApiVersion& answer, const Version& version, Errors& errors) {
    // A refused query (ok false) fails without any comparison.
    const bool passed = answer.ok && vrl::client::IsAccepted(vrl::client::CompareApiVersion(
                                         vrl::client::ApiVersion{answer.major, answer.minor, answer.patch, 0},
                                         apiVersionRule(version)));
    if (!passed) errors.append(Errors::kApiMismatch);
    return passed;
}

}  // namespace vrlgui
