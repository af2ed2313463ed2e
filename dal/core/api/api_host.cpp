// The host and service family of the C interface: host and HTTP connections, firmware upload,
// the service's version and the throughput benchmark.

#include <chrono>
#include <cinttypes>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "dal/core/api/api_boundary.h"
#include "dal/core/catalog/device_manager.h"
#include "dal/core/ctrl/device_ctrl.h"
#include "dal/core/log/log.h"
#include "dal/core/root/device_access.h"
#include "dal/link/abstract_bridge.h"
#include "dal/link/bridge_manager.h"
#include "dal/link/control_path.h"
#include "dal/link/data_path.h"
#include "dal/link/device_comm.h"
#include "dal/link/http_client.h"
#include "dal/link/service_ports.h"
#include "dal/link/tcp_bridge.h"
#include "platform/process.h"
#include "platform/tcp_socket.h"

namespace {

using namespace qvtr::api;
using qvtr::AbstractBridge;
using qvtr::BridgeManager;
using qvtr::ControlPath;
using qvtr::DataPath;
using qvtr::DeviceAccess;
using qvtr::LogMessage;
using enum qvtr::ApiErrorCode;
using enum qvtr::LogLevel;

constexpr const char* kLocalAddress = "127.0.0.1";
constexpr size_t kHostNameMax = 253;
constexpr int32_t kHttpReceiveTimeoutMs = 10000;
// The start script waits for the service it starts; this bounds a script that hangs.
constexpr std::chrono::milliseconds kStartScriptLimit{20000};

TextSnapshot g_hostSnapshot;

bool IsLocalHostName(const std::string& host) {
    return host == "localhost" || host == "local" || host == kLocalAddress;
}

// An IP literal, or a name of letters, digits, '-' and '.': nothing that could smuggle a line
// end, a blank or a control byte into a log line, a request or a resolver.
bool IsAcceptableHost(const std::string& host) {
    vrl::platform::SocketAddress address;
    if (vrl::platform::ParseIpLiteral(host, 0, address)) return true;
    if (host.empty() || host.size() > kHostNameMax) return false;
    for (char c : host) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

uint16_t ConfiguredHttpPort() {
    return qvtr::ServicePortFromEnvironment("QVTR_DAL_HTTP_PORT", qvtr::ServiceHttpPort);
}

// The local service is started by the install folder's script, which passes the configured
// ports on to it and returns once it answers. A missing script is no failure: the service may
// have been started another way.
void RunServiceStartScript(DeviceAccess& root) {
    const std::string& script = root.ServiceStartCommand();
    std::error_code ec;
    if (!std::filesystem::exists(script, ec)) {
        LogMessage(LOG_WARNING, "Service start script not found, skipped: %s", script.c_str());
        return;
    }
    LogMessage(LOG_INFO, "Starting the local service: %s", script.c_str());
    vrl::platform::ProgramOptions options;
    options.timeout = kStartScriptLimit;
    vrl::platform::ProgramResult result = vrl::platform::RunProgram(script, {}, options);
    if (!result.started) {
        LogMessage(LOG_WARNING, "Service start script could not be run: %s", result.error.c_str());
    } else if (result.timedOut) {
        LogMessage(LOG_WARNING, "Service start script did not return in time and was stopped");
    } else if (result.exitCode != 0) {
        LogMessage(LOG_WARNING, "Service start script ended with code: %d", result.exitCode);
    }
}

int32_t HttpConnect(DeviceAccess& root) {
    if (!HasHost(root)) {
        LogMessage(LOG_DEBUG, "HTTP connection failed...");
        return API_ERR_NO_HOST;
    }
    if (IsDeviceConnected(root)) {
        LogMessage(LOG_DEBUG, "HTTP connection failed...");
        return API_ERR_DEVICE_CONNECTED;
    }
    ControlPath& control = root.ServiceClient().GetControlPath();
    DataPath& data = root.ServiceClient().GetDataPath();
    if (!IsHttpOpen(root)) {
        vrl::platform::TcpSocket socket;
        if (control.OpenSocket(socket, ConfiguredHttpPort(), kHttpReceiveTimeoutMs) != 0) {
            LogMessage(LOG_ERROR, "HTTP connection failed...");
            return API_ERR_HTTP_CONNECT;
        }
        data.OpenLink(std::move(socket));
        data.SetHttpLink(true);
    }
    root.Comm().ClearQueue();

    // The HTTP client becomes the active bridge before the keep-alive runs: a tick in between
    // would have the previous bridge ask the HTTP port for board metadata, which it never answers.
    BridgeManager& bridges = root.Comm().Bridges();
    if (bridges.GetHttpClient() == nullptr) {
        LogMessage(LOG_ERROR, "select_active_bridge_http failed with code: %d", API_ERR_NOT_SUPPORTED);
        return API_ERR_NOT_SUPPORTED;
    }
    if (int32_t code = bridges.ActivateHttpClient(); code != API_OK) {
        LogMessage(LOG_ERROR, "select_active_bridge_http failed with code: %d", code);
        return code;
    }
    AbstractBridge* bridge = bridges.GetActiveBridge();
    int32_t code = bridge != nullptr ? bridge->activate_bridge_mode() : API_ERR_NOT_SUPPORTED;
    if (code != API_OK) {
        LogMessage(LOG_ERROR, "Request activate_bridge_mode failed with code: %d", code);
        return code;
    }
    root.Ctrl().StartConnectionTimers(false);
    LogMessage(LOG_DEBUG, "Successfully connected to HTTP port...");
    LogMessage(LOG_DEBUG, "--------------------------------------");
    return API_OK;
}

// The upload's steps, on its job thread: the board into its bootloader, the image, and the board
// back in its application.
int32_t UploadFirmware(DeviceAccess& root, const std::string& serial, const std::string& file) {
    if (file.empty()) {
        LogMessage(LOG_ERROR, "Firmware file name is missing.");
        return API_ERR_INVALID_INPUT;
    }
    if (!std::ifstream(file, std::ios::binary).is_open()) {
        LogMessage(LOG_ERROR, "Firmware file desired to be uploaded doesn't exist.");
        return API_ERR_INVALID_INPUT;
    }
    if (!IsHttpOpen(root)) return API_ERR_INCOMPATIBLE_OPMODE;
    AbstractBridge* bridge = ActiveBridge(root);
    if (bridge == nullptr) return API_ERR_INCOMPATIBLE_OPMODE;
    int32_t code = bridge->EnterBootloader(serial);
    if (code == API_OK) code = bridge->FirmwareUpload(serial, file);
    if (code == API_OK) code = bridge->WaitForApplication(serial);
    return code;
}

// One upload at a time; the job keeps its own copies of the texts. The controller joins the
// job before the bridges it uses go.
int32_t StartFirmwareUpload(DeviceAccess& root, std::string serial, std::string file, ResultCallback callback,
                            int32_t user) {
    qvtr::DeviceCtrl& ctrl = root.Ctrl();
    if (!ctrl.ClaimUpload()) return API_ERR_SAME_OPERATION_RUNNING;
    DeviceAccess* owner = &root;
    const bool started = ctrl.Jobs().Start([owner, serial = std::move(serial), file = std::move(file), callback, user] {
        int32_t code = API_ERR_UNKNOWN;
        try {
            code = UploadFirmware(*owner, serial, file);
        } catch (...) {
            LogMessage(LOG_ERROR, "Firmware upload failed with an exception (code: %d)", API_ERR_UNKNOWN);
        }
        if (callback != nullptr) callback(user, code);
        owner->Ctrl().ReleaseUpload();
    });
    if (!started) {
        ctrl.ReleaseUpload();
        return API_ERR_INVALID_REQUEST;
    }
    return API_OK;
}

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

QVTR_DAL_API ApiErrorCode QVTR_DAL_HostConnect(const char* host) {
    if (host == nullptr) return RefuseNull("QVTR_DAL_HostConnect");
    return WithRoot("QVTR_DAL_HostConnect", [&](DeviceAccess& root) -> ApiErrorCode {
        const std::string given(host);
        if (!IsAcceptableHost(given)) {
            LogMessage(LOG_ERROR, "Host name/address is not valid (code: %d)", API_ERR_LINK_INVALID_INPUT);
            return API_ERR_LINK_INVALID_INPUT;
        }
        const bool local = IsLocalHostName(given);
        if (local) RunServiceStartScript(root);
        ControlPath& control = root.ServiceClient().GetControlPath();
        control.SetHost(local ? std::string(kLocalAddress) : given);
        if (const int32_t code = control.RefreshDeviceList(); code != 0) {
            control.SetHost("");
            if (!qvtr::ControlPath::IsBrokenListReply(code)) return API_ERR_HOST_NOT_AVAILABLE;
            // The service answered with no board list: say so, and keep no lists of a host that
            // is forgotten.
            root.ServiceClient().GetDataPath().ClearDeviceLists();
            return code;
        }
        return API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_HostDisconnect(int32_t force) {
    return WithRoot("QVTR_DAL_HostDisconnect", [&](DeviceAccess& root) -> ApiErrorCode {
        qvtr::DeviceCtrl& ctrl = root.Ctrl();
        const bool forced = (force & 0xFF) != 0;
        if (ctrl.IsContinuousRunning() && !forced) return API_ERR_HOST_BUSY_CAQ;
        if (IsDeviceConnected(root)) (void)root.DisconnectDevice(true);
        if (root.ServiceClient().GetDataPath().IsHttpLink()) (void)root.DisconnectHttp();
        if (ctrl.IsContinuousRunning()) {
            if (int32_t code = ctrl.StopContinuousAcquisition(); code != API_OK) return code;
        }
        if (int32_t code = root.ServiceClient().GetControlPath().DisconnectHost(); code != API_OK) return code;
        if (auto model = ActiveModel(root)) {
            model->Snapshot();
            model->Reset();
        }
        return API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_HostGetConnectionStatus(bool* connected, const char** host) {
    if (AnyNull(connected, host)) return RefuseNull("QVTR_DAL_HostGetConnectionStatus");
    return WithRoot("QVTR_DAL_HostGetConnectionStatus", [&](DeviceAccess& root) -> ApiErrorCode {
        std::string current = root.ServiceClient().GetControlPath().GetHost();
        *connected = !current.empty();
        *host = g_hostSnapshot.Hand(std::move(current));
        return API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_HostActivateHttpConnection(int32_t on) {
    if ((on & 0xFF) == 0) return QVTR_DAL_HttpDisconnect();
    (void)QVTR_DAL_DeviceDisconnect(1);
    return QVTR_DAL_HttpConnect();
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_HttpConnect(void) {
    TraceEmptyLine();
    return WithRoot("QVTR_DAL_HttpConnect", HttpConnect);
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_HttpDisconnect(void) {
    TraceEmptyLine();
    return WithRoot("QVTR_DAL_HttpDisconnect", HttpDisconnect);
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_HttpGetConnectionStatus(bool* open, int32_t* port) {
    if (AnyNull(open, port)) return RefuseNull("QVTR_DAL_HttpGetConnectionStatus");
    return WithRoot("QVTR_DAL_HttpGetConnectionStatus", [&](DeviceAccess& root) -> ApiErrorCode {
        *open = IsHttpOpen(root);
        *port = ConfiguredHttpPort();
        return API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_FirmwareUpload(const char* boardSerial, const char* firmwareFile,
                                                 ResultCallback callback, int32_t userValue) {
    Trace("QVTR_DAL_FirmwareUpload");
    if (AnyNull(boardSerial, firmwareFile)) return RefuseNull("QVTR_DAL_FirmwareUpload");
    return WithRoot("QVTR_DAL_FirmwareUpload", [&](DeviceAccess& root) -> ApiErrorCode {
        if (!IsHttpOpen(root)) return API_ERR_INCOMPATIBLE_OPMODE;
        return StartFirmwareUpload(root, boardSerial, firmwareFile, callback, userValue);
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_GetServiceVersion(uint8_t* major, uint8_t* minor, uint8_t* patch) {
    Trace("QVTR_DAL_GetServiceVersion");
    if (AnyNull(major, minor, patch)) return RefuseNull("QVTR_DAL_GetServiceVersion");
    return WithRoot("QVTR_DAL_GetServiceVersion", [&](DeviceAccess& root) -> ApiErrorCode {
        auto model = ActiveModel(root);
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
        root.Comm().EnableBenchmark((on & 0xFF) != 0);
        return API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_ShowBenchmarkResults(void) {
    return WithRoot("QVTR_DAL_ShowBenchmarkResults", [&](DeviceAccess& root) -> ApiErrorCode {
        const qvtr::BenchmarkCounters counters = root.Comm().GetBenchmark();
        if (!counters.on) {
            LogMessage(LOG_INFO, "Benchmark test is not enabled");
            return API_OK;
        }
        const double seconds =
            std::chrono::duration_cast<std::chrono::nanoseconds>(counters.last - counters.first).count() / 1e9;
        // A single data reply gives no interval to divide by.
        if (counters.bytes == 0 || seconds <= 0.0) {
            LogMessage(LOG_INFO, "No data was received to calculate benchmark results");
            return API_OK;
        }
        auto attr = ActiveAttr(root);
        const double bytesPerSample = attr != nullptr && attr->GetBytesPerSample() != 0 ? attr->GetBytesPerSample() : 1.0;
        const double bytes = static_cast<double>(counters.bytes);
        const double megabytesPerSecond = bytes / seconds / 1000000.0;
        const double kiloSamplesPerSecond = bytes / seconds / bytesPerSample / 1000.0;
        LogMessage(LOG_NONE, "  Benchmark test results:");
        LogMessage(LOG_NONE, "      %" PRIu64 " Bytes / %.04f sec", static_cast<uint64_t>(counters.bytes), seconds);
        LogMessage(LOG_NONE, "      %.04f MBps = %.04f Mbps", megabytesPerSecond, megabytesPerSecond * 8.0);
        LogMessage(LOG_NONE, "      %.04f ksps = %.04f Msps", kiloSamplesPerSecond, kiloSamplesPerSecond / 1000.0);
        root.Comm().EnableBenchmark(false);
        return API_OK;
    });
}

}  // extern "C"
