// A service client wired to a recording upper layer, with short time-outs, and a capture of the
// log output.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "dal/link/control_path.h"
#include "dal/link/data_path.h"
#include "dal/link/tcp_bridge.h"
#include "dal/link/tcp_bridge_upper_layer_interface.h"
#include "dal/link/tcpbr_logger.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"

namespace qvtr::test {

class RecordingUpper : public TcpBridgeUpperLayerInterface {
public:
    void ConnectionLost() override { ++lost; }
    void TxStatus(const TransactionStatus*) override { ++tx; }
    void RxStatus(const TransactionStatus*) override { ++rx; }
    void RequestComplete(const TransactionStatus* status) override {
        ++complete;
        last = *status;
    }

    int lost = 0;
    int tx = 0;
    int rx = 0;
    int complete = 0;
    TransactionStatus last;
};

class LinkHarness {
public:
    LinkHarness();

    DataPath& data() { return bridge.GetDataPath(); }
    ControlPath& control() { return bridge.GetControlPath(); }

    // Opens the data socket to a peer on the loopback address, as a board link or the HTTP link.
    bool Connect(uint16_t port, bool http = false);

    // One request letter, the way the request layer sends it.
    int32_t Ascii(char letter, void* destination = nullptr);
    // A prepared text of a kind (the letter is its first byte for Ascii and 'w' for Binary).
    int32_t Request(const std::string& bytes, int32_t kind, void* destination = nullptr);

    RecordingUpper upper;
    TcpbrLogger logger;
    TcpBridge bridge{&upper};
};

}  // namespace qvtr::test
