// The library's request layer wired as its root wires it, for benchmarks that time the library
// against the simulator or against a bare board port.
#pragma once

#include <cstdint>
#include <mutex>
#include <utility>

#include "dal/core/catalog/device_manager.h"
#include "dal/link/abstract_bridge.h"
#include "dal/link/bridge_manager.h"
#include "dal/link/control_path.h"
#include "dal/link/data_path.h"
#include "dal/link/device_comm.h"
#include "dal/link/tcp_bridge.h"
#include "dal/link/tcp_bridge_upper_layer_interface.h"
#include "dal/link/transaction_status.h"
#include "platform/tcp_socket.h"

namespace vrl::bench {

// The request layer connected to board 1 of a service, or to a board port alone.
class Library : public qvtr::TcpBridgeUpperLayerInterface {
public:
    Library() : client_(this), comm_(&client_, &catalogue_) {}
    ~Library() override { comm_.StopPump(true); }

    void ConnectionLost() override {}
    void TxStatus(const qvtr::TransactionStatus*) override {}
    void RxStatus(const qvtr::TransactionStatus*) override {}
    void RequestComplete(const qvtr::TransactionStatus* status) override { comm_.OnReply(*status); }

    bool Connect(uint16_t controlPort) {
        qvtr::ControlPath& control = client_.GetControlPath();
        control.SetHost("127.0.0.1");
        control.SetControlPort(controlPort);
        if (control.RefreshDeviceList() != 0) {
            return false;
        }
        int32_t port = 0;
        {
            std::lock_guard<std::mutex> guard(control.ControlLock());
            if (control.ConnectControlPort() != 0) {
                return false;
            }
            const int32_t code = control.RequestDevicePort(1, port);
            control.CloseControlPort();
            if (code != 0) {
                return false;
            }
        }
        return ConnectData(static_cast<uint16_t>(port));
    }

    // The data socket alone, to a peer that is a board port without a service around it.
    bool ConnectData(uint16_t port) {
        qvtr::ControlPath& control = client_.GetControlPath();
        control.SetHost("127.0.0.1");
        vrl::platform::TcpSocket socket;
        if (control.OpenSocket(socket, port, 5000) != 0) {
            return false;
        }
        client_.GetDataPath().OpenLink(std::move(socket));
        control.SetDeviceId(1);
        comm_.ClearQueue();
        comm_.OnDeviceConnected();
        return Active().GetMetadata() == 0;
    }

    qvtr::DeviceComm& Comm() { return comm_; }
    qvtr::DeviceManager& Catalogue() { return catalogue_; }
    qvtr::AbstractBridge& Active() { return *comm_.Bridges().GetActiveBridge(); }

private:
    qvtr::TcpBridge client_;
    qvtr::DeviceManager catalogue_;
    qvtr::DeviceComm comm_;
};

}  // namespace vrl::bench
