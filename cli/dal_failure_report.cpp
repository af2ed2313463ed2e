/*
 * Turns a failed library call into one line, "<export> failed with error: <code>: <text>", and
 * sends it either to the debug log alone or to the log and to the user as an error.
 */
#include "cli/dal_failure_report.h"

#include "cli/console_output.h"
#include "cli/dal_api_table.h"
#include "dal/core/log/log.h"

namespace qvtr {

std::string GetDalErrorText(const DalApiTable* api, int32_t status) {
    const char* text = nullptr;
    // The library's text is used only when the table and its message entry exist, the look-up
    // returns 0 and the pointer it sets is not null.
    if (api != nullptr && api->QVTR_DAL_GetErrorMessage != nullptr &&
        api->QVTR_DAL_GetErrorMessage(status, &text) == 0 && text != nullptr) {
        return text;
    }
    return "Unknown error";
}

std::string FormatDalFailure(const DalApiTable* api, const char* exportName, int32_t status) {
    return std::string(exportName) + " failed with error: " + std::to_string(status) + ": " +
           GetDalErrorText(api, status);
}

void LogDalFailure(const DalApiTable* api, const char* exportName, int32_t status) {
    if (GetLogLevel() < LOG_DEBUG) return;  // spares the text look-up
    LogMessage(LOG_DEBUG, "%s", FormatDalFailure(api, exportName, status).c_str());
}

void PrintDalFailure(const DalApiTable* api, const char* exportName, int32_t status) {
    const std::string words = FormatDalFailure(api, exportName, status);
    LogMessage(LOG_DEBUG, "%s", words.c_str());
    ConsolePrintError("%s", words.c_str());
}

}  // namespace qvtr
