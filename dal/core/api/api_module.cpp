// The module family of the C interface: cleanup, versions, module texts, log settings and
// status texts. None of these needs the root, so they keep working after a failed load and
// after cleanup.

#include "dal/core/log/log.h"
#include "dal/core/qvtr_dal.h"
#include "dal/core/root/dal_lifecycle.h"
#include "dal/core/status/api_error_code.h"
#include "dal/core/status/api_error_messages.h"

namespace {

// Build-time macros set these texts. The pointers handed out point at string literals of static
// storage duration, so callers need no copy.
constexpr const char* kModuleVersion = QVTR_DAL_MODULE_VERSION;
constexpr const char* kModuleName = "QVTR DAL: Quelmor Device Access Layer module";
constexpr const char* kModuleDescription =
    "Quelmor Device Access Layer is a backend software library used to acquire data from a wide range of "
    "Quelmor Mixed-Signal devices.";
// The API version bytes come from build macros and need no device, unlike a version read from
// device metadata.
constexpr uint8_t kApiMajor = QVTR_DAL_API_VERSION_MAJOR;
constexpr uint8_t kApiMinor = QVTR_DAL_API_VERSION_MINOR;
constexpr uint8_t kApiPatch = QVTR_DAL_API_VERSION_PATCH;
constexpr uint8_t kApiDevelVersion = QVTR_DAL_API_DEVEL_VERSION;

// Logs the export name and the code before returning API_ERR_INVALID_INPUT, so every refusal in
// this file is logged the same way.
ApiErrorCode RefuseNull(const char* exportName) {
    qvtr::LogMessage(qvtr::LOG_ERROR, "%s refused a null out-parameter with code: %d", exportName,
                     qvtr::API_ERR_INVALID_INPUT);
    return qvtr::API_ERR_INVALID_INPUT;
}

// Hands out the text pointer itself, with no copy. A null out is refused and nothing else is
// touched.
ApiErrorCode HandText(const char* exportName, const char** out, const char* text) {
    if (out == nullptr) return RefuseNull(exportName);
    *out = text;
    return qvtr::API_OK;
}

}  // namespace

extern "C" {

// The catch-all keeps any exception from crossing the C boundary and reports it as
// API_ERR_UNKNOWN.
QVTR_DAL_API ApiErrorCode QVTR_DAL_Cleanup(void) {
    try {
        return qvtr::DalCleanup(true);
    } catch (...) {
        return qvtr::API_ERR_UNKNOWN;
    }
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_GetModuleVersion(const char** version) {
    return HandText("QVTR_DAL_GetModuleVersion", version, kModuleVersion);
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_GetModuleName(const char** name) {
    return HandText("QVTR_DAL_GetModuleName", name, kModuleName);
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_GetModuleDescription(const char** description) {
    return HandText("QVTR_DAL_GetModuleDescription", description, kModuleDescription);
}

// All three outs are checked before any of them is written.
QVTR_DAL_API ApiErrorCode QVTR_DAL_GetAPIVersion(uint8_t* major, uint8_t* minor, uint8_t* patch) {
    if (major == nullptr || minor == nullptr || patch == nullptr) return RefuseNull("QVTR_DAL_GetAPIVersion");
    *major = kApiMajor;
    *minor = kApiMinor;
    *patch = kApiPatch;
    return qvtr::API_OK;
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_GetAPIDevelVersion(uint8_t* develVersion) {
    if (develVersion == nullptr) return RefuseNull("QVTR_DAL_GetAPIDevelVersion");
    *develVersion = kApiDevelVersion;
    return qvtr::API_OK;
}

// The level goes to SetLogLevel with no range check in this layer.
QVTR_DAL_API ApiErrorCode QVTR_DAL_SetLogLevel(int32_t level) {
    qvtr::SetLogLevel(level);
    return qvtr::API_OK;
}

// Only the low byte of on counts, so 0x100 turns console logging off.
QVTR_DAL_API ApiErrorCode QVTR_DAL_EnableConsoleLogging(int32_t on) {
    qvtr::EnableConsoleLogging((on & 0xFF) != 0);
    return qvtr::API_OK;
}

// The message pointer comes straight from GetApiErrorMessage, whatever code value is passed.
QVTR_DAL_API ApiErrorCode QVTR_DAL_GetErrorMessage(ApiErrorCode code, const char** message) {
    return HandText("QVTR_DAL_GetErrorMessage", message, qvtr::GetApiErrorMessage(code));
}

}  // extern "C"
