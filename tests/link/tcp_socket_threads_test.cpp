// The client sockets of the platform layer, against a loopback peer.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/tcp_socket.h"
#include "tests/link/link_harness.h"
#include "tests/link/scripted_peer.h"

namespace vrl::platform {
namespace {

using qvtr::test::PeerConnection;
using qvtr::test::ScriptedPeer;

// Connects to the loopback port with a 1000 ms connect limit and ioTimeoutMs as the socket's I/O
// timeout; failures are only EXPECTs, so the test goes on with whatever socket results.
TcpSocket ConnectTo(uint16_t port, int32_t ioTimeoutMs = 0) {
    SocketAddress address;
    EXPECT_TRUE(ParseIpLiteral("127.0.0.1", port, address));
    TcpSocket socket;
    EXPECT_TRUE(socket.Connect(address, ioTimeoutMs, 1000).ok());
    return socket;
}

TEST(TcpSocket, AddressLiteralsOfBothFamilies) {
    struct Case {
        const char* host;
        AddressFamily family;
        uint32_t length;
    };
    // 16 and 28 are the sizes of the IPv4 and IPv6 socket address structures; host names, an octet
    // above 255, a short dotted form and the empty string must all be refused, leaving kNone and
    // length 0.
    const Case cases[] = {
        {"127.0.0.1", AddressFamily::kIpv4, 16}, {"::1", AddressFamily::kIpv6, 28},
        {"fe80::1:2", AddressFamily::kIpv6, 28}, {"localhost", AddressFamily::kNone, 0},
        {"256.1.1.1", AddressFamily::kNone, 0},  {"1.2.3", AddressFamily::kNone, 0},
        {"", AddressFamily::kNone, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        SocketAddress address;
        EXPECT_EQ(ParseIpLiteral(c.host, 12120, address), c.family != AddressFamily::kNone);
        EXPECT_EQ(address.family, c.family);
        EXPECT_EQ(address.length, c.length);
    }
}

TEST(TcpSocket, ErrorsSortIntoTheKindsTheLinkReports) {
    EXPECT_EQ(ClassifySocketError(EAGAIN), SocketErrorKind::kTimedOut);
    EXPECT_EQ(ClassifySocketError(ETIMEDOUT), SocketErrorKind::kTimedOut);
    EXPECT_EQ(ClassifySocketError(ECONNABORTED), SocketErrorKind::kAborted);
    EXPECT_EQ(ClassifySocketError(ECONNRESET), SocketErrorKind::kAborted);
    EXPECT_EQ(ClassifySocketError(EPIPE), SocketErrorKind::kAborted);
    EXPECT_EQ(ClassifySocketError(ESHUTDOWN), SocketErrorKind::kShutdown);
    // A refused connection falls into kOther, yet still has a readable text.
    EXPECT_EQ(ClassifySocketError(ECONNREFUSED), SocketErrorKind::kOther);
    EXPECT_FALSE(SocketErrorText(ECONNREFUSED).empty());
}

TEST(TcpSocket, LargeSendArrivesWholeAtASlowReader) {
    // 2 << 20 is 2 MiB; a pattern with period 251 does not line up with power-of-two chunk sizes,
    // so a dropped or misplaced chunk shows in the final comparison.
    std::string payload(2 << 20, '\0');
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i % 251);
    ScriptedPeer peer([&](int, PeerConnection& c) {
        c.Pause(100);  // let the send buffers fill first
        c.Read(payload.size(), 10000);
    });
    TcpSocket socket = ConnectTo(peer.Port());
    // The one call must report all 2 MiB sent even though the peer reads nothing for its first 100
    // ms.
    SocketResult r = socket.Send(payload.data(), payload.size());
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.bytes, payload.size());
    // Waits up to 10 s for the peer to have read everything before comparing the bytes.
    EXPECT_TRUE(qvtr::test::WaitUntil([&] { return peer.Received().size() == payload.size(); }, 10000));
    EXPECT_TRUE(peer.Received() == payload);
}

TEST(TcpSocket, ReceiveReportsTimeOutCloseAndReset) {
    // The script runs once per connection: the first closes cleanly after its pause, the second
    // resets.
    ScriptedPeer peer([](int index, PeerConnection& c) {
        c.Send("ab");
        c.Pause(150);
        if (index == 0) {
            c.Close();
        } else {
            c.Reset();
        }
    });
    char buffer[16];
    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        TcpSocket socket = ConnectTo(peer.Port());
        SocketResult r = socket.Receive(buffer, sizeof buffer, 1000);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(std::string(buffer, r.bytes), "ab");
        // A 10 ms receive falls inside the peer's 150 ms pause, so it must time out rather than
        // see the close.
        EXPECT_EQ(socket.Receive(buffer, sizeof buffer, 10).kind, SocketErrorKind::kTimedOut);
        r = socket.Receive(buffer, sizeof buffer, 2000);
        // A clean close reads as kPeerClosed, a reset as kAborted.
        EXPECT_EQ(r.kind, index == 0 ? SocketErrorKind::kPeerClosed : SocketErrorKind::kAborted);
    }
}

TEST(TcpSocket, ReceiveTimeOutOfTheSocketBoundsABlockingReceive) {
    ScriptedPeer peer([](int, PeerConnection& c) { c.ReadAll(2000); });
    // With a 50 ms socket timeout, a Receive given no limit of its own must still end in kTimedOut
    // while the peer waits up to 2000 ms for data.
    TcpSocket socket = ConnectTo(peer.Port(), 50);
    char byte;
    EXPECT_EQ(socket.Receive(&byte, 1).kind, SocketErrorKind::kTimedOut);
}

TEST(TcpSocket, ConnectToAClosedPortIsRefused) {
    uint16_t port;
    {
        // The probe only supplies a free port; leaving the scope closes its listener, so the
        // connect below is expected to be refused.
        ScriptedPeer probe([](int, PeerConnection&) {});
        port = probe.Port();
    }
    SocketAddress address;
    ASSERT_TRUE(ParseIpLiteral("127.0.0.1", port, address));
    TcpSocket socket;
    SocketResult r = socket.Connect(address, 0, 1000);
    EXPECT_EQ(r.errorCode, ECONNREFUSED);
    // A refused connect leaves the socket closed, and sending on it must fail.
    EXPECT_FALSE(socket.IsOpen());
    char byte = 0;
    EXPECT_FALSE(socket.Send(&byte, 1).ok());
}

}  // namespace
}  // namespace vrl::platform
