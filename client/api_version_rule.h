// Whether a library's API version is one a program speaks. Each program brings its own rule: the
// console program also requires a minimum development version, the desktop program only major and
// minor and never asks for the development version.
#pragma once

#include <optional>

namespace vrl::client {

// What the library reported; a refused query is reported as zeros.
struct ApiVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
    int devel = 0;  // read only when the rule asks for it
};

struct ApiVersionRule {
    int major = 0;
    int minor = 0;
    int patch = 0;                    // the patch the program was built for; another one still passes
    std::optional<int> minimumDevel;  // none: the development version is not asked for
};

enum class ApiVersionVerdict {
    supported,           // exactly the rule's version
    newerPatch,          // same major and minor, another patch
    newerDevel,          // same major, minor and patch, a later development version
    unsupportedVersion,  // another major or minor
    unsupportedDevel,    // the development version is older than the rule's
};

// Major and minor first, then the development version, then the patch.
ApiVersionVerdict CompareApiVersion(const ApiVersion& found, const ApiVersionRule& rule);

bool IsAccepted(ApiVersionVerdict verdict);

inline bool AsksForDevelVersion(const ApiVersionRule& rule) { return rule.minimumDevel.has_value(); }

}  // namespace vrl::client
