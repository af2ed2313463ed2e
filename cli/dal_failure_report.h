// How the console program reports a library call that failed unexpectedly.
#pragma once

#include <cstdint>
#include <string>

namespace qvtr {

struct DalApiTable;

// The library's text for a status, or "Unknown error" when it has none or can not be asked.
std::string GetDalErrorText(const DalApiTable* api, int32_t status);

// "<export> failed with error: <code>: <text>", the words of every form below.
std::string FormatDalFailure(const DalApiTable* api, const char* exportName, int32_t status);

// Debug-level log line of those words.
void LogDalFailure(const DalApiTable* api, const char* exportName, int32_t status);

// The log line, and the same words as an error line for the user ("Error: " before them), so
// that the failure says why at every log level.
void PrintDalFailure(const DalApiTable* api, const char* exportName, int32_t status);

}  // namespace qvtr
