// The library's one root object: it owns the whole object graph and is what every export
// reaches through the export pointer.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dal/link/tcp_bridge_upper_layer_interface.h"

namespace qvtr {

class DeviceComm;
class DeviceCtrl;
class DeviceManager;
class TcpBridge;
class TcpbrLogger;

class DeviceAccess : public TcpBridgeUpperLayerInterface {
public:
    // Builds, in this order: the service client, its log adapter, the catalogue with its default
    // part, the request layer (which starts the pump timer) and the controller.
    DeviceAccess();
    // Deletes the controller, the request layer, the catalogue and the service client, and last
    // the log adapter, which the service client still uses while it closes.
    ~DeviceAccess() override;

    DeviceAccess(const DeviceAccess&) = delete;
    DeviceAccess& operator=(const DeviceAccess&) = delete;

    // Stops what ran on the lost link and resets the model; a lost HTTP link is let go with the
    // host in one act (see LetLostHttpLinkGo).
    void ConnectionLost() override;
    // The reply belongs to the request layer.
    void RequestComplete(const TransactionStatus* status) override;

    // Ends the waits of export calls still under way (chunk reads, single shots), which the
    // clean-up would otherwise wait for; the calls return their codes and the root stays whole.
    void EndWaits();
    // Stops the library's own threads (with wait: until each has ended) before teardown.
    void StopAllWorkers(bool wait);

    // --- Host and service (device_access_host.cpp) -----------------------------------------
    // Stores the host and reads its board list. "localhost", "local" and "127.0.0.1" run the
    // service start script first and talk to 127.0.0.1. API_ERR_LINK_INVALID_INPUT for a host
    // that is no IP literal and no plain name, API_ERR_HOST_NOT_AVAILABLE when it does not answer;
    // a reply that is no board list forgets the host and gives the control port's code.
    int32_t ConnectHost(const std::string& host);
    // Disconnects device and HTTP, stops continuous acquisition, forgets the host and empties the
    // lists; API_ERR_HOST_BUSY_CAQ while continuous acquisition runs unless forced.
    int32_t DisconnectHost(bool force);
    // Empty without a host.
    std::string HostName();
    bool HasHost();
    bool IsDeviceConnected();
    // The HTTP link is open and usable; read as one with its opening and closing.
    bool IsHttpOpen();
    // Opens the service's HTTP link and makes the HTTP client the active bridge: API_ERR_NO_HOST,
    // API_ERR_DEVICE_CONNECTED, API_ERR_HTTP_CONNECT, API_ERR_NOT_SUPPORTED, the bridge's codes.
    int32_t ConnectHttp();
    // The configured HTTP port of the service.
    static uint16_t HttpPort();
    // Rescans the boards (over HTTP the bootloaders) and counts what the lists hold. After the
    // HTTP link was lost with the host, the first rescan gives the code the link died with and
    // leaves the lists as they are.
    int32_t FindAttachedDevices(int32_t& count);
    std::vector<int32_t> DeviceIds();
    bool IsBootloaderId(int32_t id);
    // API_ERR_DEVICE_ID_UNAVAILABLE for an unknown id.
    int32_t DeviceSerial(int32_t id, std::string& serial);
    int32_t DeviceDescription(int32_t id, std::string& description);
    int32_t FwVersion(int32_t id, std::string& version);
    // connected: a board is connected (id: its id, else -1); online: it answers.
    void DeviceConnectionStatus(bool& connected, int32_t& id, bool& online);
    void EnableBenchmark(bool on);
    // Logs the throughput of the data replies counted since the benchmark was enabled, and ends it.
    void ShowBenchmarkResults();

    // Connects a listed board: 0, API_ERR_NO_HOST without a host, the control port's codes,
    // API_ERR_REQUEST_DEVICE_CONNECTION when the service gives no port, API_ERR_DEVICE_CONNECT when the
    // board's port does not answer. A board or HTTP link that is connected is disconnected first (refused
    // with API_ERR_DEVICE_BUSY_CAQ during continuous acquisition, API_ERR_SAME_OPERATION_RUNNING during a
    // firmware upload).
    int32_t ConnectDevice(int32_t deviceId);
    // 0, or API_ERR_DEVICE_BUSY_CAQ during continuous acquisition unless forced (which stops it first).
    int32_t DisconnectDevice(bool force);
    // Closes the HTTP link when it is open; always 0.
    int32_t DisconnectHttp();

    TcpBridge& ServiceClient() { return *serviceClient_; }
    TcpbrLogger& LogAdapter() { return *logAdapter_; }
    DeviceManager& Catalogue() { return *catalogue_; }
    DeviceComm& Comm() { return *comm_; }
    DeviceCtrl& Ctrl() { return *ctrl_; }

    // The install folder ($VARNELLO_HOME, else the one fixed at build time), its bin folder, and
    // the service start script there, run with an argument list and never through a shell.
    const std::string& InstallFolder() const { return installFolder_; }
    const std::string& BinFolder() const { return binFolder_; }
    const std::string& ServiceStartCommand() const { return serviceStartCommand_; }

private:
    void RunServiceStartScript();
    void SaveAndResetModel();
    // On the pump's thread: an HTTP link that died and could not be replaced is closed and the
    // host forgotten as one act; the lists stay, as after any exchange that brought none. Nothing
    // happens when a caller closed or opened the link meanwhile.
    void LetLostHttpLinkGo();
    // The HTTP link's close; httpLinkLock_ is held.
    void CloseHttpLinkLocked();
    // A stopped link also ends the acquisition and the signal injection that ran on it.
    int32_t StopDeviceActivity();

    std::unique_ptr<TcpBridge> serviceClient_;
    std::unique_ptr<TcpbrLogger> logAdapter_;
    std::unique_ptr<DeviceManager> catalogue_;
    std::unique_ptr<DeviceComm> comm_;
    std::unique_ptr<DeviceCtrl> ctrl_;
    std::string installFolder_;
    std::string binFolder_;
    std::string serviceStartCommand_;
    // Held for each opening and closing of the HTTP link (the pump's included) and for the reads
    // that must agree with them; never while waiting for a request.
    std::mutex httpLinkLock_;
};

}  // namespace qvtr
