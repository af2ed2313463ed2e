/*
 * C exports route through these helpers so that logging, refusals and guard checks act the same
 * way everywhere. The trace and refusal helpers write through WriteQuietly, which swallows any
 * exception from the log, so they can run before or outside an export's Boundary. Each refusal
 * logs the export's name together with the code it returns. The Check helpers log directly and
 * return a status that an export can hand straight back. TextSnapshot keeps a handed-out text
 * alive until the same snapshot is handed a new one, and a mutex guards the swap.
 */
#include "dal/core/api/api_boundary.h"

#include <cstdarg>
#include <cstdio>

#include "dal/core/catalog/device_manager.h"
#include "dal/core/ctrl/device_ctrl.h"
#include "dal/core/log/log.h"
#include "dal/core/root/device_access.h"

namespace qvtr::api {

namespace {

// The boundary's own lines are written before or outside an export's body: a failing log write
// must not leave the export as an exception.
template <typename Write>
void WriteQuietly(Write write) noexcept {
    // Every exception is dropped, including one thrown while a message is being formatted, so a
    // lost log line is the only effect.
    try {
        write();
    } catch (...) {}
}

}  // namespace

void Trace(const char* format, ...) {
    // The extra byte holds the terminator, so a formatted message can be up to kLogMessageMax
    // characters long; vsnprintf cuts anything longer.
    char line[kLogMessageMax + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    WriteQuietly([&] {
        LogEmptyLine(LOG_DEBUG);
        // The text is passed as an argument to "%s" so that any percent signs in it are not read a
        // second time as format directives.
        LogMessage(LOG_DEBUG, "%s", line);
    });
}

void TraceEmptyLine() {
    WriteQuietly([] { LogEmptyLine(LOG_DEBUG); });
}

int32_t RefuseNull(const char* exportName) {
    WriteQuietly(
        [&] { LogMessage(LOG_ERROR, "%s refused a null pointer with code: %d", exportName, API_ERR_INVALID_INPUT); });
    return API_ERR_INVALID_INPUT;
}

int32_t RefuseNegative(const char* exportName, int64_t value) {
    WriteQuietly([&] {
        LogMessage(LOG_ERROR, "%s refused the negative count %lld with code: %d", exportName,
                   static_cast<long long>(value), API_ERR_INVALID_INPUT);
    });
    return API_ERR_INVALID_INPUT;
}

int32_t RefuseWithoutRoot(const char* exportName) {
    WriteQuietly([&] {
        LogMessage(LOG_ERROR, "%s refused: the library is not initialized (code: %d)", exportName,
                   API_ERR_INVALID_REQUEST);
    });
    return API_ERR_INVALID_REQUEST;
}

int32_t ReportException(const char* exportName, const char* what) {
    WriteQuietly([&] {
        // Boundary passes nullptr for exceptions that are not derived from std::exception, and
        // those are logged as "unknown".
        LogMessage(LOG_ERROR, "%s failed with an exception: %s (code: %d)", exportName,
                   what != nullptr ? what : "unknown", API_ERR_UNKNOWN);
    });
    return API_ERR_UNKNOWN;
}

bool HasHost(DeviceAccess& root) { return root.HasHost(); }

bool IsDeviceConnected(DeviceAccess& root) { return root.IsDeviceConnected(); }

bool IsHttpOpen(DeviceAccess& root) { return root.IsHttpOpen(); }

int32_t CheckHost(DeviceAccess& root) {
    if (HasHost(root)) return API_OK;
    // This log write is not wrapped. In the shown callers it runs inside a WithRoot body, so a
    // throw here becomes API_ERR_UNKNOWN through Boundary.
    LogMessage(LOG_ERROR, "Incorrect command flow: Not connected to Host");
    return API_ERR_NO_HOST;
}

int32_t CheckDevice(DeviceAccess& root) {
    if (IsDeviceConnected(root)) return API_OK;
    LogMessage(LOG_ERROR, "Incorrect command flow: Not connected to Device");
    return API_ERR_NO_DEVICE;
}

int32_t CheckNoAcquisition(DeviceAccess& root) { return root.Ctrl().CheckNoAcquisition(); }

int32_t CheckBoardLink(DeviceAccess& root) {
    int32_t code = CheckHost(root);
    // The host is checked first. Without a host the result is API_ERR_NO_HOST, and the device
    // check and its log line are skipped.
    return code != API_OK ? code : CheckDevice(root);
}

bool IsAnalysisRunning(DeviceAccess& root) { return root.Ctrl().IsAnalysisRunning(); }

std::shared_ptr<DeviceModel> ActiveModel(DeviceAccess& root) { return root.Catalogue().GetActiveModel(); }

std::shared_ptr<DeviceAttr> ActiveAttr(DeviceAccess& root) { return root.Catalogue().GetActiveAttr(); }

const char* TextSnapshot::Hand(std::string text) {
    // The lock serialises concurrent callers of the same snapshot. The returned pointer still aims
    // at text_, so it is invalidated by the next Hand even from another thread.
    std::lock_guard<std::mutex> guard(lock_);
    text_ = std::move(text);
    return text_.c_str();
}

}  // namespace qvtr::api
