// The start-up check of the library's API version: any 1.4.x passes; a refused query or another
// version does not stop the program, it opens with the API-mismatch message among the errors.
#pragma once

#include "client/api_version_rule.h"
#include "gui/backend/analysis/errors.h"
#include "gui/backend/app/version.h"
#include "gui/backend/binding/dll_comm.h"

namespace vrlgui {

// Major and minor only; the development version is never asked for.
vrl::client::ApiVersionRule apiVersionRule(const Version& version);

// True when the answer passes; else appends Errors::kApiMismatch to the errors.
bool passApiVersionGate(const ApiVersion& answer, const Version& version, Errors& errors);

}  // namespace vrlgui
