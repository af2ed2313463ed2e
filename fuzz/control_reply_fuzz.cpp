// The control port's replies: a list exchange and a board exchange, each against a loopback
// service that answers with the input and closes.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>

#include "dal/link/control_path.h"
#include "dal/link/data_path.h"
#include "dal/link/tcp_bridge.h"
#include "fuzz/support/loopback_peer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (vrl::fuzz::SilenceLogs(), true);
    (void)quiet;
    static vrl::fuzz::ReplyPeer peer;
    if (!peer.Listening()) return 0;
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    static qvtr::TcpBridge bridge(nullptr);  // one client for the run, as in the program
    qvtr::ControlPath& control = bridge.GetControlPath();
    control.SetTimings(qvtr::ControlPathTimings{1000, 500});
    control.SetControlPort(peer.Port());
    control.SetHost("127.0.0.1");
    peer.Serve(reply, [&] { control.RefreshDeviceList(); });
    // The board exchange of a device connect, for the first listed board (or board 1).
    const auto ids = bridge.GetDataPath().Lists().GetDeviceIds();
    const int32_t id = ids.empty() || ids.front() < 1 || ids.front() > 99 ? 1 : ids.front();
    peer.Serve(reply, [&] {
        std::lock_guard<std::mutex> guard(control.ControlLock());
        if (control.ConnectControlPort() == 0) {
            int32_t port = 0;
            control.RequestDevicePort(id, port);
        }
        control.CloseControlPort();
    });
    return 0;
}
