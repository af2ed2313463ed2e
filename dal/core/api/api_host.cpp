// The host and service family of the C interface: host and HTTP connections, firmware upload,
// the service's version and the throughput benchmark.

#include <string>

#include "dal/core/api/api_boundary.h"
#include "dal/core/catalog/device_manager.h"
#include "dal/core/ctrl/device_ctrl.h"
#include "dal/core/log/log.h"
#include "dal/core/root/device_access.h"

namespace {

using namespace qvtr::api;
using qvtr::DeviceAccess;
using qvtr::LogMessage;
using enum qvtr::ApiErrorCode;
using enum qvtr::LogLevel;

// Keeps the host name last handed out by QVTR_DAL_HostGetConnectionStatus. The caller's const
// char* comes from this namespace-scope object rather than from that function's local string.
TextSnapshot g_hostSnapshot;

// A named function rather than a lambda, so QVTR_DAL_HttpDisconnect can pass it straight to
// WithRoot. It logs at debug level on either outcome and returns the root's code unchanged.
int32_t HttpDisconnect(DeviceAccess& root) {
    int32_t code = root.DisconnectHttp();
    if (code == API_OK) {
        LogMessage(LOG_DEBUG, "Successfully disconnected the HTTP port...");
        LogMessage(LOG_DEBUG, "------------------------------------------");
    } else {
        LogMessage(LOG_DEBUG, "HTTP disconnection failed...");
    }
    return code;
}

}  // namespace

extern "C" {

// A null host is refused before WithRoot, so the root is never reached with it.
QVTR_DAL_API ApiErrorCode QVTR_DAL_HostConnect(const char* host) {
    if (host == nullptr) return RefuseNull("QVTR_DAL_HostConnect");
    return WithRoot("QVTR_DAL_HostConnect", [&](DeviceAccess& root) -> ApiErrorCode { return root.ConnectHost(host); });
}

// Only the low byte of force counts: 0x100 becomes false and 0x101 becomes true.
QVTR_DAL_API ApiErrorCode QVTR_DAL_HostDisconnect(int32_t force) {
    return WithRoot("QVTR_DAL_HostDisconnect",
                    [&](DeviceAccess& root) -> ApiErrorCode { return root.DisconnectHost((force & 0xFF) != 0); });
}

// Connection is derived from the host name alone: an empty name means not connected, and *host is
// still set.
QVTR_DAL_API ApiErrorCode QVTR_DAL_HostGetConnectionStatus(bool* connected, const char** host) {
    if (AnyNull(connected, host)) return RefuseNull("QVTR_DAL_HostGetConnectionStatus");
    return WithRoot("QVTR_DAL_HostGetConnectionStatus", [&](DeviceAccess& root) -> ApiErrorCode {
        std::string current = root.HostName();
        *connected = !current.empty();
        *host = g_hostSnapshot.Hand(std::move(current));
        return API_OK;
    });
}

// Zero in the low byte only closes HTTP. Otherwise the device is disconnected with argument 1, its
// result ignored, before HTTP is opened; so on = 256 closes HTTP while on = 1 opens it.
QVTR_DAL_API ApiErrorCode QVTR_DAL_HostActivateHttpConnection(int32_t on) {
    if ((on & 0xFF) == 0) return QVTR_DAL_HttpDisconnect();
    (void)QVTR_DAL_DeviceDisconnect(1);
    return QVTR_DAL_HttpConnect();
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_HttpConnect(void) {
    TraceEmptyLine();
    return WithRoot("QVTR_DAL_HttpConnect", [](DeviceAccess& root) -> ApiErrorCode { return root.ConnectHttp(); });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_HttpDisconnect(void) {
    TraceEmptyLine();
    return WithRoot("QVTR_DAL_HttpDisconnect", HttpDisconnect);
}

// The port comes from the static DeviceAccess::HttpPort and is written whether or not the port is
// open.
QVTR_DAL_API ApiErrorCode QVTR_DAL_HttpGetConnectionStatus(bool* open, int32_t* port) {
    if (AnyNull(open, port)) return RefuseNull("QVTR_DAL_HttpGetConnectionStatus");
    return WithRoot("QVTR_DAL_HttpGetConnectionStatus", [&](DeviceAccess& root) -> ApiErrorCode {
        *open = IsHttpOpen(root);
        *port = DeviceAccess::HttpPort();
        return API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_FirmwareUpload(const char* boardSerial, const char* firmwareFile,
                                                  ResultCallback callback, int32_t userValue) {
    // Trace runs before the null check, so it is reached for refused calls too.
    Trace("QVTR_DAL_FirmwareUpload");
    if (AnyNull(boardSerial, firmwareFile)) return RefuseNull("QVTR_DAL_FirmwareUpload");
    // callback and userValue are forwarded to StartFirmwareUpload as given, with no check in this
    // layer.
    return WithRoot("QVTR_DAL_FirmwareUpload", [&](DeviceAccess& root) -> ApiErrorCode {
        return root.Ctrl().StartFirmwareUpload(boardSerial, firmwareFile, callback, userValue);
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_GetServiceVersion(uint8_t* major, uint8_t* minor, uint8_t* patch) {
    Trace("QVTR_DAL_GetServiceVersion");
    if (AnyNull(major, minor, patch)) return RefuseNull("QVTR_DAL_GetServiceVersion");
    return WithRoot("QVTR_DAL_GetServiceVersion", [&](DeviceAccess& root) -> ApiErrorCode {
        // A null active model and a failed metadata read both give API_ERR_DATA_NOT_AVAILABLE, and
        // in either case no out-parameter is written.
        auto model = ActiveModel(root);
        // The three version bytes are read from fixed positions 40, 41 and 42 of this block.
        qvtr::MetadataBlock block{};
        if (model == nullptr || !model->GetMetadata(block)) return API_ERR_DATA_NOT_AVAILABLE;
        *major = block[40];
        *minor = block[41];
        *patch = block[42];
        return API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_EnableBenchmark(int32_t on) {
    return WithRoot("QVTR_DAL_EnableBenchmark", [&](DeviceAccess& root) -> ApiErrorCode {
        // Same low-byte rule as force: 0x100 disables the benchmark.
        root.EnableBenchmark((on & 0xFF) != 0);
        return API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_ShowBenchmarkResults(void) {
    return WithRoot("QVTR_DAL_ShowBenchmarkResults", [&](DeviceAccess& root) -> ApiErrorCode {
        // Reports API_OK whenever the lambda runs; ShowBenchmarkResults gives no status here.
        root.ShowBenchmarkResults();
        return API_OK;
    });
}

}  // extern "C"
