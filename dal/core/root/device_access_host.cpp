// The root's host and service work: the host, the HTTP link, the attached-device lists and the
// throughput benchmark.

#include <chrono>
#include <cinttypes>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>

#include "dal/core/catalog/device_manager.h"
#include "dal/core/ctrl/device_ctrl.h"
#include "dal/core/log/log.h"
#include "dal/core/root/device_access.h"
#include "dal/core/status/api_error_code.h"
#include "dal/link/abstract_bridge.h"
#include "dal/link/bridge_manager.h"
#include "dal/link/control_path.h"
#include "dal/link/data_path.h"
#include "dal/link/device_comm.h"
#include "dal/link/device_lists.h"
#include "dal/link/http_client.h"
#include "dal/link/service_ports.h"
#include "dal/link/tcp_bridge.h"
#include "platform/process.h"
#include "platform/tcp_socket.h"

namespace qvtr {
namespace {

constexpr const char* kLocalAddress = "127.0.0.1";
constexpr size_t kHostNameMax = 253;
// The start script waits for the service it starts; this bounds a script that hangs.
constexpr std::chrono::milliseconds kStartScriptLimit{20000};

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

}  // namespace

bool DeviceAccess::HasHost() { return serviceClient_->GetControlPath().HasHost(); }

bool DeviceAccess::IsDeviceConnected() { return serviceClient_->GetControlPath().DeviceId() >= 0; }

// Read under the data path's own lock only: the link's lock is held while a connection is
// closed, which waits for the pump, and a status read never waits for the network.
bool DeviceAccess::IsHttpOpen() { return ctrl_->IsHttpOpen(); }

std::string DeviceAccess::HostName() { return serviceClient_->GetControlPath().GetHost(); }

uint16_t DeviceAccess::HttpPort() { return ServicePortFromEnvironment("QVTR_DAL_HTTP_PORT", ServiceHttpPort); }

// The local service is started by the install folder's script, which passes the configured
// ports on to it and returns once it answers. A missing script is no failure: the service may
// have been started another way.
void DeviceAccess::RunServiceStartScript() {
    const std::string& script = serviceStartCommand_;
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

int32_t DeviceAccess::ConnectHost(const std::string& host) {
    if (!IsAcceptableHost(host)) {
        LogMessage(LOG_ERROR, "Host name/address is not valid (code: %d)", API_ERR_LINK_INVALID_INPUT);
        return API_ERR_LINK_INVALID_INPUT;
    }
    const bool local = IsLocalHostName(host);
    if (local) RunServiceStartScript();
    ControlPath& control = serviceClient_->GetControlPath();
    (void)serviceClient_->GetDataPath().TakeHttpLossCode();  // a loss before this host is no news of it
    control.SetHost(local ? std::string(kLocalAddress) : host);
    if (const int32_t code = control.RefreshDeviceList(); code != 0) {
        control.SetHost("");
        if (!ControlPath::IsBrokenListReply(code)) return API_ERR_HOST_NOT_AVAILABLE;
        // The service took the connection but gave no board list (broken, cut or missing reply):
        // say so, and keep no lists of a host that is forgotten.
        serviceClient_->GetDataPath().ClearDeviceLists();
        return code;
    }
    return API_OK;
}

int32_t DeviceAccess::DisconnectHost(bool force) {
    if (ctrl_->IsContinuousRunning() && !force) return API_ERR_HOST_BUSY_CAQ;
    if (IsDeviceConnected()) (void)DisconnectDevice(true);
    if (serviceClient_->GetDataPath().IsHttpLink()) (void)DisconnectHttp();
    if (ctrl_->IsContinuousRunning()) {
        if (int32_t code = ctrl_->StopContinuousAcquisition(); code != API_OK) return code;
    }
    if (int32_t code = serviceClient_->GetControlPath().DisconnectHost(); code != API_OK) return code;
    // Also the lists kept from a host the library forgot when it lost the HTTP link, and the news
    // of that loss.
    DataPath& data = serviceClient_->GetDataPath();
    data.ClearDeviceLists();
    (void)data.TakeHttpLossCode();
    SaveAndResetModel();
    return API_OK;
}

int32_t DeviceAccess::ConnectHttp() {
    if (!HasHost()) {
        LogMessage(LOG_DEBUG, "HTTP connection failed...");
        return API_ERR_NO_HOST;
    }
    if (IsDeviceConnected()) {
        LogMessage(LOG_DEBUG, "HTTP connection failed...");
        return API_ERR_DEVICE_CONNECTED;
    }
    ControlPath& control = serviceClient_->GetControlPath();
    DataPath& data = serviceClient_->GetDataPath();
    // The connect waits for the network, up to its time-out: it is made outside the link's lock,
    // which the status reads, scans and the pump's loss handling take. The lock is taken only to
    // look at the link again and put the connection in place.
    std::unique_lock<std::mutex> guard(httpLinkLock_);
    BridgeManager& bridges = comm_->Bridges();
    // A connect on the open link changes nothing: the requests queued on it stay, and with them
    // the answers other threads wait for.
    if (ctrl_->IsHttpOpen() && bridges.GetHttpClient() != nullptr &&
        bridges.GetActiveBridge() == bridges.GetHttpClient()) {
        LogMessage(LOG_DEBUG, "Successfully connected to HTTP port...");
        LogMessage(LOG_DEBUG, "--------------------------------------");
        return API_OK;
    }
    // A link that died and is not let go yet is replaced.
    if (!ctrl_->IsHttpOpen()) {
        guard.unlock();
        vrl::platform::TcpSocket socket;
        const bool connected = HTTPClient::OpenConnection(control, socket) == 0;
        guard.lock();
        if (!connected) {
            LogMessage(LOG_ERROR, "HTTP connection failed...");
            return API_ERR_HTTP_CONNECT;
        }
        // Another connect may have been quicker: then this socket goes.
        if (!ctrl_->IsHttpOpen()) {
            if (!HasHost()) return API_ERR_NO_HOST;  // the host went while the connect ran
            if (IsDeviceConnected()) return API_ERR_DEVICE_CONNECTED;
            data.OpenLink(std::move(socket));
            data.SetHttpLink(true);
        }
    }
    comm_->ClearQueue();

    // The HTTP client becomes the active bridge before the keep-alive runs: a tick in between
    // would have the previous bridge ask the HTTP port for board metadata, which it never answers.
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
    ctrl_->StartConnectionTimers(false);
    LogMessage(LOG_DEBUG, "Successfully connected to HTTP port...");
    LogMessage(LOG_DEBUG, "--------------------------------------");
    return API_OK;
}

int32_t DeviceAccess::FindAttachedDevices(int32_t& count) {
    DataPath& data = serviceClient_->GetDataPath();
    AbstractBridge* http = nullptr;
    {
        std::lock_guard<std::mutex> guard(httpLinkLock_);
        if (data.IsHttpLink()) {
            // While the pump's pass that found the connection broken runs, it may put a new one in
            // its place: the scan queues behind that pass and waits for it, as a waiter does.
            if (!data.IsLinkUsable() && !data.IsPumpBusy()) {
                // Lost a moment ago, and being let go: the lists stay as they are.
                const int32_t lost = data.TakeHttpLossCode();
                return lost != 0 ? lost : comm_->DeadLinkCode();
            }
            http = comm_->Bridges().GetActiveBridge();
            if (http == nullptr) return API_ERR_INVALID_REQUEST;
        } else if (!HasHost()) {
            // The host was forgotten with the lost HTTP link: the first scan after says why.
            if (const int32_t lost = data.TakeHttpLossCode(); lost != 0) return lost;
        }
    }
    int32_t code = API_OK;
    if (http != nullptr) {
        code = http->BootloaderScan();
        if (code != API_OK) {
            // Told now, so that the next scan does not tell it again; every scan that met the
            // loss, also one that waited behind the request that met it, gives the link code.
            const int32_t lost = data.TakeHttpLossCode();
            if (code == API_ERR_COMM_UNKNOWN) code = lost != 0 ? lost : comm_->DeadLinkCode();
        }
    } else {
        code = serviceClient_->GetControlPath().RefreshDeviceList();
    }
    if (code != API_OK) return code;
    DeviceListSet lists = serviceClient_->GetDataPath().Lists().GetPublished();
    count = static_cast<int32_t>(lists.boards.size() + lists.bootloaders.size());
    return API_OK;
}

std::vector<int32_t> DeviceAccess::DeviceIds() { return serviceClient_->GetDataPath().Lists().GetDeviceIds(); }

bool DeviceAccess::IsBootloaderId(int32_t id) { return serviceClient_->GetDataPath().Lists().IsBootloaderId(id); }

int32_t DeviceAccess::DeviceSerial(int32_t id, std::string& serial) {
    return serviceClient_->GetDataPath().Lists().GetDeviceSerial(id, serial);
}

int32_t DeviceAccess::DeviceDescription(int32_t id, std::string& description) {
    return serviceClient_->GetDataPath().Lists().GetDeviceDescription(id, description);
}

int32_t DeviceAccess::FwVersion(int32_t id, std::string& version) { return serviceClient_->GetFwVersion(id, version); }

void DeviceAccess::DeviceConnectionStatus(bool& connected, int32_t& id, bool& online) {
    const ControlPath& control = serviceClient_->GetControlPath();
    const int32_t device = control.DeviceId();
    connected = device >= 0;
    id = device;
    online = device >= 0 && control.IsDeviceOnline();
}

void DeviceAccess::EnableBenchmark(bool on) { comm_->EnableBenchmark(on); }

void DeviceAccess::ShowBenchmarkResults() {
    const BenchmarkCounters counters = comm_->GetBenchmark();
    if (!counters.on) {
        LogMessage(LOG_INFO, "Benchmark test is not enabled");
        return;
    }
    const double seconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(counters.last - counters.first).count() / 1e9;
    // A single data reply gives no interval to divide by.
    if (counters.bytes == 0 || seconds <= 0.0) {
        LogMessage(LOG_INFO, "No data was received to calculate benchmark results");
        return;
    }
    auto attr = catalogue_->GetActiveAttr();
    const double bytesPerSample = attr != nullptr && attr->GetBytesPerSample() != 0 ? attr->GetBytesPerSample() : 1.0;
    const double bytes = static_cast<double>(counters.bytes);
    const double megabytesPerSecond = bytes / seconds / 1000000.0;
    const double kiloSamplesPerSecond = bytes / seconds / bytesPerSample / 1000.0;
    LogMessage(LOG_NONE, "  Benchmark test results:");
    LogMessage(LOG_NONE, "      %" PRIu64 " Bytes / %.04f sec", static_cast<uint64_t>(counters.bytes), seconds);
    LogMessage(LOG_NONE, "      %.04f MBps = %.04f Mbps", megabytesPerSecond, megabytesPerSecond * 8.0);
    LogMessage(LOG_NONE, "      %.04f ksps = %.04f Msps", kiloSamplesPerSecond, kiloSamplesPerSecond / 1000.0);
    comm_->EnableBenchmark(false);
}

}  // namespace qvtr
