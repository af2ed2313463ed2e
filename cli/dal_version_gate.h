// The library versions the console program works with: API 1.4, development version 5 or later.
#pragma once

#include "client/api_version_rule.h"

namespace qvtr {

struct DalApiTable;

inline constexpr int kSupportedApiMajor = 1;
inline constexpr int kSupportedApiMinor = 4;
inline constexpr int kSupportedApiPatch = 0;
inline constexpr int kSupportedApiDevel = 5;

inline constexpr vrl::client::ApiVersionRule kConsoleApiRule{kSupportedApiMajor, kSupportedApiMinor, kSupportedApiPatch,
                                                             kSupportedApiDevel};

// Reads the library's versions and tells whether they are supported, printing the verdict. A
// failed query counts as version 0. The version entries must be bound.
bool PassDalVersionGate(const DalApiTable& api);

}  // namespace qvtr
