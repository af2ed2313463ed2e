/*
 * Asks the loaded library for its API and development versions, lets CompareApiVersion judge them
 * against the console's rule, and prints the verdict to the log and the console. An unsupported
 * version or development version ends the gate with false, after a banner and a line naming both
 * versions. A newer patch or a newer development version only prints an informational line, and
 * any other verdict passes without output. A failed query is reported to the user and then read as
 * zeros, so the comparison still runs.
 */
#include "cli/dal_version_gate.h"

#include <cstdint>

#include "cli/console_output.h"
#include "cli/dal_api_table.h"
#include "cli/dal_failure_report.h"
#include "dal/core/log/log.h"

namespace qvtr {
namespace {

// Logged once ahead of each unsupported-version message.
constexpr const char* kStars = "***** MAJOR ERROR ***** MAJOR ERROR ***** MAJOR ERROR ***** MAJOR ERROR *****";

}  // namespace

bool PassDalVersionGate(const DalApiTable& api) {
    uint8_t major = 0;
    uint8_t minor = 0;
    uint8_t patch = 0;
    uint8_t devel = 0;
    int32_t status = api.QVTR_DAL_GetAPIVersion(&major, &minor, &patch);
    if (status != 0) {
        PrintDalFailure(&api, "QVTR_DAL_GetAPIVersion", status);
        // Reset so that the comparison sees 0.0.0, whatever the failed call left in them.
        major = minor = patch = 0;
    }
    status = api.QVTR_DAL_GetAPIDevelVersion(&devel);
    if (status != 0) {
        PrintDalFailure(&api, "QVTR_DAL_GetAPIDevelVersion", status);
        devel = 0;
    }

    using vrl::client::ApiVersionVerdict;
    // The four values read are checked against kConsoleApiRule (1.4.0, devel 5), and the verdict
    // picks which of the branches below prints.
    const ApiVersionVerdict verdict = vrl::client::CompareApiVersion({major, minor, patch, devel}, kConsoleApiRule);
    if (verdict == ApiVersionVerdict::unsupportedVersion) {
        LogMessage(LOG_ERROR, "%s", kStars);
        LogMessage(LOG_ERROR, "MAJOR ERROR: Unsupported DAL API version !");
        const char* format =
            "MAJOR ERROR: DAL library version v%d.%d.%d is NOT compatible with supported version "
            "v%d.%d.%d !";
        LogMessage(LOG_ERROR, format, major, minor, patch, kSupportedApiMajor, kSupportedApiMinor, kSupportedApiPatch);
        // The same format and values go to the log and, at indent level 0, to the console.
        ConsolePrintLine(0, format, major, minor, patch, kSupportedApiMajor, kSupportedApiMinor, kSupportedApiPatch);
        return false;
    }
    if (verdict == ApiVersionVerdict::unsupportedDevel) {
        LogMessage(LOG_ERROR, "%s", kStars);
        LogMessage(LOG_ERROR, "MAJOR ERROR: Unsupported DAL API Development version !");
        const char* format =
            "MAJOR ERROR: DAL library version v%d.%d.%d.%d is NOT compatible with supported "
            "version v%d.%d.%d.%d !";
        LogMessage(LOG_ERROR, format, major, minor, patch, devel, kSupportedApiMajor, kSupportedApiMinor,
                   kSupportedApiPatch, kSupportedApiDevel);
        ConsolePrintLine(0, format, major, minor, patch, devel, kSupportedApiMajor, kSupportedApiMinor,
                         kSupportedApiPatch, kSupportedApiDevel);
        return false;
    }
    // A newer but compatible library still passes; the user is only told about it.
    if (verdict == ApiVersionVerdict::newerPatch) {
        const char* format =
            "Info: Using a DAL library version v%d.%d.%d newer but compatible with the supported "
            "version v%d.%d.%d, and no updates are required.";
        LogMessage(LOG_INFO, format, major, minor, patch, kSupportedApiMajor, kSupportedApiMinor, kSupportedApiPatch);
        ConsolePrintLine(0, format, major, minor, patch, kSupportedApiMajor, kSupportedApiMinor, kSupportedApiPatch);
    } else if (verdict == ApiVersionVerdict::newerDevel) {
        const char* format =
            "Info: Using a DAL library version v%d.%d.%d.%d newer but compatible with the "
            "supported version v%d.%d.%d.%d, and no updates are required.";
        LogMessage(LOG_INFO, format, major, minor, patch, devel, kSupportedApiMajor, kSupportedApiMinor,
                   kSupportedApiPatch, kSupportedApiDevel);
        ConsolePrintLine(0, format, major, minor, patch, devel, kSupportedApiMajor, kSupportedApiMinor,
                         kSupportedApiPatch, kSupportedApiDevel);
    }
    return true;
}

}  // namespace qvtr
