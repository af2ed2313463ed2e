// The simulator's control port: the input is what a client sends ("lst", "bNN" and anything
// else), over a loopback connection.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/support/loopback_peer.h"
#include "fuzz/support/sim_for_fuzz.h"
#include "sim/control_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static vrl::fuzz::RequestPeer peer;
    static const auto service = vrl::fuzz::MakeFuzzSimService();  // the control port changes nothing
    if (!service || !peer.Listening()) return 0;
    const std::atomic<bool> stop{false};
    peer.Run(std::string_view(reinterpret_cast<const char*>(data), size),
             [&](vrl::platform::TcpConnection c) { qvtr::sim::ServeControlConnection(std::move(c), *service, stop); });
    return 0;
}
