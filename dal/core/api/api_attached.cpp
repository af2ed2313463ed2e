// The attached-devices family of the C interface: the boards and bootloaders the service lists,
// the callers' periodic callbacks, and connecting one board.

#include <string>
#include <vector>

#include "dal/core/api/api_boundary.h"
#include "dal/core/ctrl/device_ctrl.h"
#include "dal/core/log/log.h"
#include "dal/core/root/device_access.h"

namespace {

using namespace qvtr::api;
using qvtr::DeviceAccess;
using qvtr::LogMessage;
using enum qvtr::ApiErrorCode;
using enum qvtr::LogLevel;

// Returned by QVTR_DAL_GetDeviceName. As a string literal it stays valid for the life of the
// program, so it needs no snapshot.
constexpr const char* kUnknownDeviceName = "Unknown";

// There is one snapshot per export, so calling one export replaces only its own handed-out array
// or text and leaves the pointers from the others as they were.
ArraySnapshot<int32_t> g_idsSnapshot;
TextSnapshot g_serialSnapshot;
TextSnapshot g_descriptionSnapshot;
TextSnapshot g_fwVersionSnapshot;
TextSnapshot g_bootloaderVersionSnapshot;

// A text of a board record, handed out from the export's own copy; API_ERR_DEVICE_ID_UNAVAILABLE for an
// unknown id.
template <typename Lookup>
ApiErrorCode HandRecordText(const char* exportName, const char** out, TextSnapshot& snapshot, Lookup lookup) {
    if (out == nullptr) return RefuseNull(exportName);
    return WithRoot(exportName, [&](DeviceAccess& root) -> ApiErrorCode {
        // The lookup fills text and returns a code. On any failure, such as an unknown id, that
        // code is returned and *out is left untouched.
        std::string text;
        int32_t code = lookup(root, text);
        if (code != API_OK) return code;
        *out = snapshot.Hand(std::move(text));
        return API_OK;
    });
}

}  // namespace

extern "C" {

// ---- Attached devices and callbacks -------------------------------------------------------

QVTR_DAL_API ApiErrorCode QVTR_DAL_FindAttachedDevices(int32_t* count) {
    // A null count is refused before WithRoot; otherwise the root fills *count and its code is
    // returned.
    if (count == nullptr) return RefuseNull("QVTR_DAL_FindAttachedDevices");
    return WithRoot("QVTR_DAL_FindAttachedDevices",
                    [&](DeviceAccess& root) -> ApiErrorCode { return root.FindAttachedDevices(*count); });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_SetPeriodicUpdateForAttachedDevices(int32_t periodSeconds) {
    return WithRoot("QVTR_DAL_SetPeriodicUpdateForAttachedDevices", [&](DeviceAccess& root) -> ApiErrorCode {
        // The period goes to the controller as given, and the controller's code is the answer.
        return root.Ctrl().SetPeriodicUpdateForAttachedDevices(periodSeconds);
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_EndPeriodicUpdateForAttachedDevices(void) {
    return WithRoot("QVTR_DAL_EndPeriodicUpdateForAttachedDevices", [&](DeviceAccess& root) -> ApiErrorCode {
        // Answers API_OK once the stop call returns.
        root.Ctrl().StopAttachedDevicesUpdate(true);
        return API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_StartExternalTimer(int32_t* id, uint32_t periodMs, ExternalTimerCallback callback,
                                                      int32_t userValue) {
    // Both the id output and the callback must be non-null; the controller receives the id pointer
    // itself.
    if (AnyNull(id, callback)) return RefuseNull("QVTR_DAL_StartExternalTimer");
    return WithRoot("QVTR_DAL_StartExternalTimer", [&](DeviceAccess& root) -> ApiErrorCode {
        return root.Ctrl().StartExternalTimer(id, periodMs, callback, userValue);
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_StopExternalTimer(int32_t id) {
    return WithRoot("QVTR_DAL_StopExternalTimer",
                    [&](DeviceAccess& root) -> ApiErrorCode { return root.Ctrl().StopExternalTimer(id); });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_GetAllDevicesIDs(const int32_t** ids, int32_t* count) {
    if (AnyNull(ids, count)) return RefuseNull("QVTR_DAL_GetAllDevicesIDs");
    return WithRoot("QVTR_DAL_GetAllDevicesIDs", [&](DeviceAccess& root) -> ApiErrorCode {
        *ids = g_idsSnapshot.Hand(root.DeviceIds(), *count);
        return API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_GetDeviceID(int32_t index, int32_t* id) {
    if (id == nullptr) return RefuseNull("QVTR_DAL_GetDeviceID");
    return WithRoot("QVTR_DAL_GetDeviceID", [&](DeviceAccess& root) -> ApiErrorCode {
        // A fresh copy of its own, so that the array of QVTR_DAL_GetAllDevicesIDs stays as it was.
        const std::vector<int32_t> ids = root.DeviceIds();
        // Negative entries are refused like an index outside the list. With ids {5, -1}, index 0
        // yields 5 and index 1 yields API_ERR_INDEX_OUT_OF_BOUNDS.
        if (index < 0 || static_cast<size_t>(index) >= ids.size() || ids[index] < 0) {
            return API_ERR_INDEX_OUT_OF_BOUNDS;
        }
        *id = ids[index];
        return API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_IsBootloaderMode(int32_t id, bool* isBootloader) {
    if (isBootloader == nullptr) return RefuseNull("QVTR_DAL_IsBootloaderMode");
    return WithRoot("QVTR_DAL_IsBootloaderMode", [&](DeviceAccess& root) -> ApiErrorCode {
        *isBootloader = root.IsBootloaderId(id);
        return API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_GetDeviceSN(int32_t id, const char** serial) {
    // The serial, description and firmware texts all go through HandRecordText, each with its own
    // snapshot.
    return HandRecordText("QVTR_DAL_GetDeviceSN", serial, g_serialSnapshot,
                          [&](DeviceAccess& root, std::string& out) { return root.DeviceSerial(id, out); });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_GetBridgeName(int32_t id, const char** name) {
    return HandRecordText("QVTR_DAL_GetBridgeName", name, g_descriptionSnapshot,
                          [&](DeviceAccess& root, std::string& out) { return root.DeviceDescription(id, out); });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_GetFwVersion(int32_t id, const char** version) {
    return HandRecordText("QVTR_DAL_GetFwVersion", version, g_fwVersionSnapshot,
                          [&](DeviceAccess& root, std::string& out) { return root.FwVersion(id, out); });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_GetBootloaderVersion(int32_t id, const char** version) {
    return HandRecordText("QVTR_DAL_GetBootloaderVersion", version, g_bootloaderVersionSnapshot,
                          [&](DeviceAccess& root, std::string& out) { return root.FwVersion(id, out); });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_GetDeviceName(int32_t id, const char** name) {
    (void)id;
    // The id is not consulted and WithRoot is not entered. After the null check, the fixed name
    // and API_ERR_LINK_NOT_SUPPORTED are returned.
    if (name == nullptr) return RefuseNull("QVTR_DAL_GetDeviceName");
    *name = kUnknownDeviceName;
    return API_ERR_LINK_NOT_SUPPORTED;
}

// ---- Device connection --------------------------------------------------------------------

QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceConnect(int32_t id) {
    // The empty trace line sets connect calls apart in the trace; disconnect does the same.
    TraceEmptyLine();
    return WithRoot("QVTR_DAL_DeviceConnect", [&](DeviceAccess& root) -> ApiErrorCode {
        int32_t code = root.ConnectDevice(id);
        if (code == API_OK) {
            LogMessage(LOG_DEBUG, "Successfully connected to device...");
            LogMessage(LOG_DEBUG, "-----------------------------------");
        } else {
            // Both outcomes log at debug level, and the code returned is the root's.
            LogMessage(LOG_DEBUG, "Device connection failed...");
        }
        return code;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceDisconnect(int32_t force) {
    TraceEmptyLine();
    return WithRoot("QVTR_DAL_DeviceDisconnect", [&](DeviceAccess& root) -> ApiErrorCode {
        // Only the low byte of force counts, so 0x100 disconnects without force.
        int32_t code = root.DisconnectDevice((force & 0xFF) != 0);
        if (code == API_OK) {
            LogMessage(LOG_DEBUG, "Successfully disconnected the device...");
            LogMessage(LOG_DEBUG, "---------------------------------------");
        } else {
            LogMessage(LOG_DEBUG, "Device disconnection failed...");
        }
        return code;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceGetConnectionStatus(bool* connected, int32_t* id, bool* online) {
    if (AnyNull(connected, id, online)) return RefuseNull("QVTR_DAL_DeviceGetConnectionStatus");
    return WithRoot("QVTR_DAL_DeviceGetConnectionStatus", [&](DeviceAccess& root) -> ApiErrorCode {
        // All three outputs are filled by the root, and the call answers API_OK once inside
        // WithRoot.
        root.DeviceConnectionStatus(*connected, *id, *online);
        return API_OK;
    });
}

}  // extern "C"
