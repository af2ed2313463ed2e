/*
 * Links the library's data path to the loopback reply peer for one transaction. One static bridge,
 * built once, supplies both the data path and the control path. Each call shortens the timings;
 * the control path opens the socket, and the data path takes it over as a board link or the HTTP
 * link until the transaction ends.
 */
#include "fuzz/support/loopback_data_path.h"

#include "dal/link/control_path.h"
#include "dal/link/tcp_bridge.h"
#include "platform/tcp_socket.h"

namespace vrl::fuzz {

void RunOverLoopbackLink(ReplyPeer& peer, std::string_view reply, LinkKind kind,
                         const std::function<void(qvtr::DataPath&)>& transaction) {
    static qvtr::TcpBridge bridge(nullptr);
    qvtr::DataPath& path = bridge.GetDataPath();
    qvtr::DataPathTimings timings;
    timings.boardReplyMs = 300;
    timings.httpReplyMs = 300;
    timings.retrySpacingMs = 0;
    timings.closePollMs = 1;
    path.SetTimings(timings);
    qvtr::ControlPath& control = bridge.GetControlPath();
    control.SetHost("127.0.0.1");
    peer.Serve(reply, [&] {
        platform::TcpSocket socket;
        // A nonzero result means no connection was made within 300 ms, so the transaction is
        // skipped. The peer thread then gives up after its own accept wait.
        if (control.OpenSocket(socket, peer.Port(), 300) != 0) return;
        path.OpenLink(std::move(socket));
        if (kind == LinkKind::Http) {
            path.SetHttpLink(true);
        } else {
            control.SetDeviceId(1);
        }
        path.ClearBuffers();
        transaction(path);
        path.CloseSocket();
    });
}

}  // namespace vrl::fuzz
