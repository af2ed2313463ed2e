// A scan that comes while the pump puts a new HTTP connection in place of a broken one, through
// the root object against scripted loopback peers for the control port and the HTTP port.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "dal/core/root/device_access.h"
#include "dal/core/status/api_error_code.h"
#include "dal/link/control_path.h"
#include "dal/link/device_comm.h"
#include "dal/link/request_type.h"
#include "dal/link/tcp_bridge.h"
#include "platform/tcp_socket.h"
#include "tests/link/scripted_peer.h"
#include "tests/support/environment_scope.h"
#include "tests/support/wait_until.h"

namespace qvtr::test {
namespace {

constexpr int32_t T(RequestType type) { return static_cast<int32_t>(type); }

const std::string kListBody = "{\"boards\":[" + BoardObject(1, 12001, "QVB-R") + "],\"bootloaders\":[]}";

void AnswerEveryGet(PeerConnection& c) {
    for (;;) {
        if (c.ReadUntil("\r\n\r\n", 5000).empty()) return;
        c.Send("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
               std::to_string(kListBody.size()) + "\r\nConnection: keep-alive\r\n\r\n" + kListBody);
    }
}

// The peer serves one connection at a time. The first one takes the keep-alive's status request
// and closes without an answer, and then the peer accepts nothing until told: the connections of
// the test fill its accept queue, so the pump's new connection waits for room meanwhile.
TEST(HttpReplacement, AScanDuringTheReplacementWaitsForItAndGoesOutOnTheNewConnection) {
    EnvironmentScope environment;
    std::atomic<bool> statusTaken{false};
    std::atomic<bool> letGo{false};
    std::atomic<int> fillers{1000};
    ScriptedPeer http([&](int index, PeerConnection& c) {
        if (index == 0) {
            c.ReadUntil("\r\n\r\n", 5000);
            statusTaken.store(true);
            WaitUntil([&] { return fillers.load() < 1000; }, 5000);
            c.Close();
            WaitUntil([&] { return letGo.load(); }, 5000);
            return;
        }
        if (index <= fillers.load()) return;  // the test's own
        AnswerEveryGet(c);
    });
    ASSERT_TRUE(http.Listening());
    environment.Set("QVTR_DAL_HTTP_PORT", std::to_string(http.Port()));
    ScriptedPeer service([](int, PeerConnection& c) {
        if (c.ReadUntil("\r\n") == "lst\r\n") c.Send("{\"boards\":[" + BoardObject(1, 12001, "QVB-R") + "]}\r\n");
        c.ReadAll(500);
    });
    ASSERT_TRUE(service.Listening());

    DeviceAccess root;
    ControlPath& control = root.ServiceClient().GetControlPath();
    control.SetControlPort(service.Port());
    control.SetHost("127.0.0.1");
    ASSERT_EQ(root.ConnectHttp(), API_OK);
    ASSERT_TRUE(WaitUntil([&] { return statusTaken.load(); }, 5000));

    std::vector<vrl::platform::TcpSocket> queued;
    vrl::platform::SocketAddress address;
    ASSERT_TRUE(vrl::platform::ParseIpLiteral("127.0.0.1", http.Port(), address));
    for (int i = 0; i < 256; ++i) {
        vrl::platform::TcpSocket socket;
        if (!socket.Connect(address, 0, 300).ok()) break;
        queued.push_back(std::move(socket));
    }
    ASSERT_LT(queued.size(), 256u);
    fillers.store(static_cast<int>(queued.size()));

    // The status request met the closed connection; the pump is connecting again.
    ASSERT_TRUE(WaitUntil([&] { return !root.IsHttpOpen(); }, 5000));
    int32_t scanCode = 1;
    int32_t count = -1;
    std::thread scan([&] { scanCode = root.FindAttachedDevices(count); });
    // Queued behind the pump's pass, which is still waiting for room for its new connection.
    ASSERT_TRUE(WaitUntil([&] { return root.Comm().FindQueuedIdByType(T(RequestType::HttpBootloaderScan)) != 0; }));
    EXPECT_FALSE(root.IsHttpOpen());
    letGo.store(true);
    scan.join();
    EXPECT_EQ(scanCode, API_OK);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(root.IsHttpOpen());
    EXPECT_TRUE(control.HasHost());
}

}  // namespace
}  // namespace qvtr::test
