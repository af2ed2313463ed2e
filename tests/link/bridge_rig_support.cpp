/*
 * BridgeRig owns a TcpBridge that reports back to the rig, a DeviceManager catalogue, and a
 * DeviceComm built on both of them, and it repeats the library's device-connect sequence. Replies
 * the client completes go through RequestComplete to DeviceComm::OnReply; a lost connection only
 * increments connectionLost. ConnectBoard has to succeed before any test request needs a live
 * board. FakeReply builds a data reply in memory so reply handling can be driven without a socket.
 */
#include "tests/link/bridge_rig.h"

#include "dal/core/status/api_error_code.h"
#include "dal/link/abstract_bridge.h"
#include "dal/link/bridge_manager.h"
#include "dal/link/control_path.h"
#include "dal/link/data_path.h"

namespace qvtr::test {

// comm_ takes raw pointers to client_ and catalogue_, so both must be built first. The members are
// declared in that order, which makes it so.
BridgeRig::BridgeRig()
    : client_(std::make_unique<TcpBridge>(this)),
      catalogue_(std::make_unique<DeviceManager>()),
      comm_(std::make_unique<DeviceComm>(client_.get(), catalogue_.get())) {}

BridgeRig::~BridgeRig() {
    // The pump stops before comm_ is destroyed. Resetting comm_ here also nulls it, so replies the
    // client delivers while it is destroyed afterwards are ignored by RequestComplete.
    comm_->StopPump(true);
    comm_.reset();
}

void BridgeRig::RequestComplete(const TransactionStatus* status) {
    // The null check on comm_ covers teardown; a null status is ignored.
    if (comm_ && status != nullptr) {
        comm_->OnReply(*status);
    }
}

// The sequence is: refresh the service's board list, ask for the board's data port over the
// control port, open the data socket, then reset the queue and call the connect hook. If the list
// refresh or the control connect fails, its own code is returned; a failed port request is
// reported as REQUEST_DEVICE_CONNECTION.
int32_t BridgeRig::ConnectBoard(uint16_t controlPort, int32_t boardId) {
    ControlPath& control = client_->GetControlPath();
    control.SetHost("127.0.0.1");
    control.SetControlPort(controlPort);
    int32_t code = control.RefreshDeviceList();
    if (code != API_OK) {
        return code;
    }
    int32_t port = 0;
    {
        // The control lock is held across connect, port request and close, so no other control
        // exchange can interleave.
        std::lock_guard<std::mutex> guard(control.ControlLock());
        code = control.ConnectControlPort();
        if (code != API_OK) {
            return code;
        }
        code = control.RequestDevicePort(boardId, port);
        // The control port is closed before the code is checked, so a failed port request does not
        // leave a control connection open.
        control.CloseControlPort();
        if (code != API_OK) {
            return API_ERR_REQUEST_DEVICE_CONNECTION;
        }
    }
    vrl::platform::TcpSocket socket;
    if (control.OpenSocket(socket, static_cast<uint16_t>(port), 5000) != 0) {
        return API_ERR_DEVICE_CONNECT;
    }
    // The data path takes ownership of the open socket.
    client_->GetDataPath().OpenLink(std::move(socket));
    control.SetDeviceId(boardId);
    // The queue is emptied before the connect hook, so nothing queued before this connect is sent
    // to the new board.
    comm_->ClearQueue();
    comm_->OnDeviceConnected();
    return API_OK;
}

// The active bridge is dereferenced without a check.
AbstractBridge& BridgeRig::Active() { return *comm_->Bridges().GetActiveBridge(); }

// The message is 'd', the 64-byte metadata block, the payload and one trailing zero byte, so 300
// payload bytes make 366 bytes. The status points into the message, so it is only valid while this
// FakeReply lives.
FakeReply::FakeReply(const std::vector<uint8_t>& payload, uint32_t serviceDropped, uint8_t mcuDropped, char letter,
                     void* destination)
    : message(65 + payload.size() + 1, 0) {
    message[0] = 'd';
    uint8_t* block = message.data() + 1;
    // Bytes 6 to 8 of the block hold the payload length, low byte first: 300 is stored as 0x2C
    // 0x01 0x00. Only 24 bits are kept.
    block[6] = static_cast<uint8_t>(payload.size());
    block[7] = static_cast<uint8_t>(payload.size() >> 8);
    block[8] = static_cast<uint8_t>(payload.size() >> 16);
    block[34] = mcuDropped;
    for (int i = 0; i < 4; ++i) {
        // The service's dropped count fills bytes 36 to 39, low byte first. The MCU's one-byte
        // count is at 34.
        block[36 + i] = static_cast<uint8_t>(serviceDropped >> (8 * i));
    }
    std::copy(payload.begin(), payload.end(), message.begin() + 65);
    status.result = 0;
    status.tx.letter = letter;
    status.rx.metadata = block;
    status.rx.destination = destination;
    status.rx.message = message.data();
    // 65 is the 'd' plus the block, the offset where the payload starts.
    status.rx.headerLength = 65;
    status.rx.payloadLength = static_cast<uint32_t>(payload.size());
}

}  // namespace qvtr::test
