// The library's one root object: it owns the whole object graph and is what every export
// reaches through the export pointer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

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

    void ConnectionLost() override;
    void TxStatus(const TransactionStatus* status) override;
    void RxStatus(const TransactionStatus* status) override;
    void RequestComplete(const TransactionStatus* status) override;

    // Stops the library's own threads (with wait: until each has ended) before teardown.
    void StopAllWorkers(bool wait);

    // Connects a listed board: 0, -125 without a host, the control port's codes, -122 when the
    // service gives no port, -124 when the board's port does not answer. A board or HTTP link
    // that is connected is disconnected first (refused with -333 during continuous acquisition,
    // -340 during a firmware upload).
    int32_t ConnectDevice(int32_t deviceId);
    // 0, or -333 during continuous acquisition unless forced (which stops it first).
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
    void SaveAndResetModel();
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
};

}  // namespace qvtr
