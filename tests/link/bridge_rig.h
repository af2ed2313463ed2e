// The request layer with its real neighbours and a stand-in root: the service client, the
// catalogue and DeviceComm, wired as the library wires them.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "dal/core/catalog/device_manager.h"
#include "dal/link/device_comm.h"
#include "dal/link/tcp_bridge.h"
#include "dal/link/tcp_bridge_upper_layer_interface.h"
#include "dal/link/transaction_status.h"

namespace qvtr::test {

class BridgeRig : public TcpBridgeUpperLayerInterface {
public:
    BridgeRig();
    ~BridgeRig() override;

    void ConnectionLost() override { ++connectionLost; }
    void RequestComplete(const TransactionStatus* status) override;

    DeviceComm& Comm() { return *comm_; }
    TcpBridge& Client() { return *client_; }
    DeviceManager& Catalogue() { return *catalogue_; }
    AbstractBridge& Active();

    // What the library's device connect does: the board's port over the control port, the
    // data socket, an empty queue and the request layer's connect hook. 0 or the failing code.
    int32_t ConnectBoard(uint16_t controlPort, int32_t boardId = 1);

    std::atomic<int> connectionLost{0};

private:
    std::unique_ptr<TcpBridge> client_;
    std::unique_ptr<DeviceManager> catalogue_;
    std::unique_ptr<DeviceComm> comm_;
};

// A hand-made data reply: the acknowledge, the 64-byte metadata block and the payload, framed as
// the data path frames a 'p' reply.
struct FakeReply {
    FakeReply(const std::vector<uint8_t>& payload, uint32_t serviceDropped = 0, uint8_t mcuDropped = 0,
              char letter = 'p', void* destination = nullptr);
    std::vector<uint8_t> message;
    TransactionStatus status;
};

}  // namespace qvtr::test
