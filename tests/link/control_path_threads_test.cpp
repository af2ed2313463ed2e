// Control-port exchanges against a scripted loopback service.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dal/link/comm_error_code.h"
#include "tests/link/link_harness.h"
#include "tests/link/scripted_peer.h"

namespace qvtr::test {
namespace {

// The list names boards 3 and 12 and two bootloaders; the second bootloader has only a serial. The
// reply ends with CRLF like every service line.
const std::string kList =
    "{\"boards\":[" + BoardObject(3, 12001, "A1", "\"desc\":\"Capture board\",\"fwVersion\":\"2.1.0\"") + "," +
    BoardObject(12, 12002, "C3", "\"path\":\"usb|1|2\"") +
    "],\"bootloaders\":[{\"serial\":\"B2\",\"version\":\"1.0\",\"path\":\"usb|3\"},{\"serial\":\"B3\"}]}\r\n";

// Answers each command with the reply of the map (nothing for unknown ones) and closes.
ScriptedPeer::Script ControlService(std::map<std::string, std::string> replies) {
    // The command is read up to and including its CRLF, so the map keys carry the CRLF. ReadAll
    // then drains what the client still sends until it closes or the wait ends, and the connection
    // closes when the script returns.
    return [replies](int, PeerConnection& c) {
        std::string command = c.ReadUntil("\r\n");
        auto it = replies.find(command);
        if (it != replies.end()) c.Send(it->second);
        c.ReadAll(300);
    };
}

class ControlPathTest : public ::testing::Test {
protected:
    void UsePeer(ScriptedPeer& peer, const std::string& host = "127.0.0.1") {
        // If the peer could not listen, the test fails here instead of timing out later.
        ASSERT_TRUE(peer.Listening());
        h.control().SetControlPort(peer.Port());
        h.control().SetHost(host);
    }

    // Connect, board request, close, as the device connect does it.
    int32_t RequestPort(int32_t id, int32_t& port) {
        // The lock spans connect, request and close. Close runs even when the connect failed, and
        // the first failing code is returned.
        std::lock_guard<std::mutex> guard(h.control().ControlLock());
        int32_t code = h.control().ConnectControlPort();
        if (code == COMM_OK) code = h.control().RequestDevicePort(id, port);
        h.control().CloseControlPort();
        return code;
    }

    LinkHarness h;
};

TEST_F(ControlPathTest, ListNamesBoardsAndNumbersBootloaders) {
    ScriptedPeer peer(ControlService({{"lst\r\n", kList}}));
    UsePeer(peer);
    // A refresh opens its own control connection and closes it afterwards.
    ASSERT_EQ(h.control().RefreshDeviceList(), COMM_OK);
    EXPECT_FALSE(h.control().IsControlOpen());
    EXPECT_EQ(peer.Received(), "lst\r\n");
    // Boards keep their listed ids. Bootloaders are numbered from 10001 in list order.
    EXPECT_EQ(h.data().Lists().GetDeviceIds(), (std::vector<int32_t>{3, 12, 10001, 10002}));

    std::string text;
    EXPECT_EQ(h.data().GetDeviceSerial(12, text), COMM_OK);
    EXPECT_EQ(text, "C3");
    EXPECT_EQ(h.data().GetDeviceDescription(3, text), COMM_OK);
    EXPECT_EQ(text, "Capture board");
    EXPECT_EQ(h.bridge.GetFwVersion(3, text), COMM_OK);
    EXPECT_EQ(text, "2.1.0");
    // A bootloader id has no firmware version, so the lookup gives DEVICE_ID_UNAVAILABLE.
    EXPECT_EQ(h.bridge.GetFwVersion(10001, text), COMM_DEVICE_ID_UNAVAILABLE);
    EXPECT_TRUE(h.data().Lists().IsBootloaderId(10002));
    std::string path;
    bool bootloader = false;
    // A serial search also finds bootloaders, gives back their path and sets the flag.
    EXPECT_EQ(h.data().FindDeviceBySerial("B2", path, bootloader), COMM_OK);
    EXPECT_EQ(path, "usb|3");
    EXPECT_TRUE(bootloader);

    // A second parse numbers the bootloaders from the start again.
    ASSERT_EQ(h.control().RefreshDeviceList(), COMM_OK);
    EXPECT_EQ(h.data().Lists().GetDeviceIds(), (std::vector<int32_t>{3, 12, 10001, 10002}));
    // Each refresh opened its own connection, so the peer counted two.
    EXPECT_EQ(peer.Connections(), 2);
}

TEST_F(ControlPathTest, BoardRequestCarriesTwoDigitsAndChecksThePort) {
    ScriptedPeer peer(ControlService({
        {"lst\r\n", kList},
        {"b03\r\n", BoardObject(3, 12005, "A1") + "\r\n"},
        {"b12\r\n", BoardObject(12, 12120, "C3") + "\r\n"},
    }));
    UsePeer(peer);
    ASSERT_EQ(h.control().RefreshDeviceList(), COMM_OK);
    int32_t port = -7;
    // Id 3 goes out as "b03". The reply's port 12005 replaces the listed 12001.
    EXPECT_EQ(RequestPort(3, port), COMM_OK);
    EXPECT_EQ(port, 12005);
    EXPECT_EQ(h.data().GetBoardPort(3), 12005);  // the board reply updated the record
    // The request for board 12 fails, and the port output keeps the previous call's 12005 instead
    // of being overwritten.
    EXPECT_EQ(RequestPort(12, port), COMM_BAD_PORT);
    EXPECT_EQ(port, 12005);
    EXPECT_EQ(peer.Received(), "lst\r\nb03\r\nb12\r\n");
}

TEST_F(ControlPathTest, BadIdsAndPortsAreRefused) {
    ScriptedPeer peer(ControlService({
        {"lst\r\n", "{\"boards\":[" + BoardObject(5, 0, "P0") + "," + BoardObject(6, 70000, "P7") + "," +
                        BoardObject(7, 12002, "P8") + "]}\r\n"},
        {"b05\r\n", "{}\r\n"},
        {"b06\r\n", "{}\r\n"},
        {"b09\r\n", BoardObject(9, 12009, "P9") + "\r\n"},  // a board the list did not name
        {"b07\r\n", "not json\r\n"},                        // leaves the listed port
    }));
    UsePeer(peer);
    ASSERT_EQ(h.control().RefreshDeviceList(), COMM_OK);
    int32_t port = 0;
    // Ids the two-digit command cannot carry go nowhere.
    for (int32_t id : {0, -1, 100, 10001}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(RequestPort(id, port), COMM_BAD_PORT);
    }
    for (int32_t id : {5, 6, 9}) {  // port 0, port above 65535, a board not listed
        SCOPED_TRACE(id);
        EXPECT_EQ(RequestPort(id, port), COMM_BAD_PORT);
    }
    // The reply that is not JSON leaves the listed port 12002, which is returned.
    EXPECT_EQ(RequestPort(7, port), COMM_OK);
    EXPECT_EQ(port, 12002);
    EXPECT_EQ(peer.Received(), "lst\r\nb05\r\nb06\r\nb09\r\nb07\r\n");
}

TEST_F(ControlPathTest, ReplyMayComeInPiecesOrEndWithTheClose) {
    ScriptedPeer peer([](int index, PeerConnection& c) {
        c.ReadUntil("\r\n");
        if (index == 0) {
            // The reply comes in two parts with a pause between them. The client keeps reading
            // until the CRLF, even though the connection stays open.
            c.Send(kList.substr(0, 20));
            c.Pause(50);
            c.Send(kList.substr(20));
            c.ReadAll(2000);  // stays open: the line end ends the reply
        } else {
            // Without a CRLF, the close ends the reply. The new list replaces the old one
            // completely, leaving only board 9.
            c.Send("{\"boards\":[" + BoardObject(9, 12009, "Z9") + "]}");  // no line end, then close
        }
    });
    UsePeer(peer);
    ASSERT_EQ(h.control().RefreshDeviceList(), COMM_OK);
    EXPECT_EQ(h.data().Lists().GetDeviceIds().size(), 4u);
    ASSERT_EQ(h.control().RefreshDeviceList(), COMM_OK);
    EXPECT_EQ(h.data().Lists().GetDeviceIds(), (std::vector<int32_t>{9}));
}

TEST_F(ControlPathTest, ListLongerThanAThousandBytesIsRead) {
    std::string list = "{\"boards\":[";
    for (int id = 1; id <= 20; ++id) {
        if (id > 1) list += ",";
        // Each board carries a 200-character description, so the 20 entries make a reply of more
        // than 4000 bytes.
        list += BoardObject(id, 12000 + id, "S" + std::to_string(id), "\"desc\":\"" + std::string(200, 'd') + "\"");
    }
    list += "]}\r\n";
    ASSERT_GT(list.size(), 4000u);
    ScriptedPeer peer(ControlService({{"lst\r\n", list}}));
    UsePeer(peer);
    ASSERT_EQ(h.control().RefreshDeviceList(), COMM_OK);
    EXPECT_EQ(h.data().Lists().GetDeviceIds().size(), 20u);
    EXPECT_EQ(h.data().GetBoardPort(20), 12020);
}

// How a service may fail an exchange after taking the connection, and the link code each gives.
struct ExchangeFailure {
    const char* what;
    // after runs on the service side once the command line has been read, and decides how the
    // exchange fails.
    std::function<void(PeerConnection&)> after;  // runs once the command has been read
    int32_t code;
};

// The table is built once and shared by both failure tests. Timeouts give RX_TIMEOUT, an orderly
// close gives CONNECTION_SHUTDOWN, and a reset gives CONNECTION_ABORTED, whether it comes before
// any byte or halfway through.
const std::vector<ExchangeFailure>& ExchangeFailures() {
    static const std::vector<ExchangeFailure> failures{
        {"silent", [](PeerConnection& c) { c.ReadAll(1000); }, COMM_RX_TIMEOUT},
        {"reply that never ends",
         [](PeerConnection& c) {
             c.Send(kList.substr(0, kList.size() - 2));
             c.ReadAll(1000);
         },
         COMM_RX_TIMEOUT},
        {"closed before any byte", [](PeerConnection& c) { c.Close(); }, COMM_CONNECTION_SHUTDOWN},
        {"reset before any byte", [](PeerConnection& c) { c.Reset(); }, COMM_CONNECTION_ABORTED},
        {"reset halfway",
         [](PeerConnection& c) {
             c.Send(kList.substr(0, kList.size() / 2));
             c.Pause(50);
             c.Reset();
         },
         COMM_CONNECTION_ABORTED},
    };
    return failures;
}

// Each failed exchange (after a good one) leaves the lists and fails with the link code, never
// the warning -1; the connection is closed and the next refresh opens a fresh one.
TEST_F(ControlPathTest, FailedExchangesGiveTheLinkCodeAndKeepTheLists) {
    const auto& failures = ExchangeFailures();
    // Connections alternate between a good list (even index) and a failure (odd index). Failure i
    // uses connections 2i and 2i + 1, so index / 2 picks it.
    ScriptedPeer peer([&failures](int index, PeerConnection& c) {
        c.ReadUntil("\r\n");
        if (index % 2 == 0) {
            c.Send(kList);
        } else {
            failures[static_cast<size_t>(index / 2) % failures.size()].after(c);
        }
    });
    UsePeer(peer);
    const std::vector<int32_t> listed{3, 12, 10001, 10002};
    for (const ExchangeFailure& f : failures) {
        SCOPED_TRACE(f.what);
        ASSERT_EQ(h.control().RefreshDeviceList(), COMM_OK);
        ASSERT_EQ(h.data().Lists().GetDeviceIds(), listed);
        EXPECT_EQ(h.control().RefreshDeviceList(), f.code);
        EXPECT_FALSE(h.control().IsControlOpen());
        EXPECT_EQ(h.data().Lists().GetDeviceIds(), listed);
    }
    EXPECT_EQ(h.control().RefreshDeviceList(), COMM_OK);
    // Each failure took two connections, and the final good refresh one more.
    EXPECT_EQ(peer.Connections(), static_cast<int>(2 * failures.size() + 1));
}

// The board request of a device connect fails the same way.
TEST_F(ControlPathTest, FailedBoardRequestsGiveTheLinkCode) {
    const auto& failures = ExchangeFailures();
    // Connection 0 is the list; each port request after it takes one connection and meets failure
    // index - 1.
    ScriptedPeer peer([&failures](int index, PeerConnection& c) {
        c.ReadUntil("\r\n");
        if (index == 0) {
            c.Send(kList);
        } else {
            failures[static_cast<size_t>(index - 1) % failures.size()].after(c);
        }
    });
    UsePeer(peer);
    ASSERT_EQ(h.control().RefreshDeviceList(), COMM_OK);
    for (const ExchangeFailure& f : failures) {
        SCOPED_TRACE(f.what);
        int32_t port = -7;
        EXPECT_EQ(RequestPort(3, port), f.code);
        // A failed request leaves the port output untouched.
        EXPECT_EQ(port, -7);
        EXPECT_FALSE(h.control().IsControlOpen());
    }
}

TEST_F(ControlPathTest, BrokenListRepliesFailWithTheirCodeAndKeepTheLists) {
    struct Case {
        std::string reply;
        int32_t code;
    };
    const std::vector<Case> cases{
        {kList.substr(0, kList.size() / 2), COMM_CONNECTION_SHUTDOWN},  // cut by the close
        {"\x7f" + kList, COMM_OUT_OF_SYNC},                             // a stray byte first
        {"garbage\r\n", COMM_OUT_OF_SYNC},
        {"{\"status\":\"error\"}\r\n", COMM_REQUEST_DENIED},
        {std::string(ControlPath::kReplyCapacity + 10, 'x'), COMM_RX_TOO_LONG},
    };
    ScriptedPeer peer([&cases](int index, PeerConnection& c) {
        c.ReadUntil("\r\n");
        // Connection 0 gives the good list; each later one sends case index - 1.
        c.Send(index == 0 ? kList : cases[static_cast<size_t>(index - 1) % cases.size()].reply);
    });
    UsePeer(peer);
    ASSERT_EQ(h.control().RefreshDeviceList(), COMM_OK);
    const std::vector<int32_t> listed{3, 12, 10001, 10002};
    ASSERT_EQ(h.data().Lists().GetDeviceIds(), listed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(h.control().RefreshDeviceList(), c.code);
        EXPECT_FALSE(h.control().IsControlOpen());
        EXPECT_EQ(h.data().Lists().GetDeviceIds(), listed);
    }
}

TEST_F(ControlPathTest, MissingHostOrServiceAndClosedConnection) {
    int32_t port = 0;
    // With no host set, the refresh fails before any connect.
    EXPECT_EQ(h.control().RefreshDeviceList(), COMM_HOST_NOT_AVAILABLE);
    // Without an open control connection, both single commands give CONTROL_NOT_CONNECTED.
    EXPECT_EQ(h.control().SendListCommand(), COMM_CONTROL_NOT_CONNECTED);
    EXPECT_EQ(h.control().RequestDevicePort(3, port), COMM_CONTROL_NOT_CONNECTED);
    uint16_t freePort;
    {
        // The probe gets a free port and is destroyed at the end of the block, so nothing listens
        // there afterwards and the connect is refused.
        ScriptedPeer probe([](int, PeerConnection&) {});
        freePort = probe.Port();
    }
    h.control().SetControlPort(freePort);
    h.control().SetHost("127.0.0.1");
    EXPECT_EQ(h.control().RefreshDeviceList(), COMM_CONTROL_CONNECT);
    EXPECT_FALSE(h.control().IsControlOpen());
}

TEST_F(ControlPathTest, HostsAsIpv6LiteralOrName) {
    // The second argument makes the peer listen on IPv6; without an IPv6 loopback, the test is
    // skipped.
    ScriptedPeer v6(ControlService({{"lst\r\n", kList}}), true);
    if (!v6.Listening()) GTEST_SKIP() << "no IPv6 loopback";
    UsePeer(v6, "::1");
    EXPECT_EQ(h.control().RefreshDeviceList(), COMM_OK);
    // LastPort reports the port of the last control connection.
    EXPECT_EQ(h.control().LastPort(), v6.Port());

    vrl::platform::SocketAddress address;
    ASSERT_EQ(vrl::platform::ResolveHostName("localhost", 1, address), vrl::platform::ResolveResult::kOk);
    // The peer listens in the family that "localhost" resolves to, so the name connect reaches it.
    ScriptedPeer named(ControlService({{"lst\r\n", kList}}), address.family == vrl::platform::AddressFamily::kIpv6);
    UsePeer(named, "localhost");
    EXPECT_EQ(h.control().RefreshDeviceList(), COMM_OK);
    EXPECT_EQ(h.data().Lists().GetDeviceIds().size(), 4u);
}

TEST_F(ControlPathTest, DisconnectHostForgetsDeviceHostAndLists) {
    ScriptedPeer service(ControlService({{"lst\r\n", kList}}));
    ScriptedPeer board([](int, PeerConnection& c) { c.ReadAll(2000); });
    UsePeer(service);
    ASSERT_EQ(h.control().RefreshDeviceList(), COMM_OK);
    ASSERT_TRUE(h.Connect(board.Port()));
    EXPECT_EQ(h.control().LastPort(), board.Port());
    // Disconnecting sets the device id back to -1, forgets the host and the last port, closes the
    // data link and empties the lists.
    EXPECT_EQ(h.control().DisconnectHost(), COMM_OK);
    EXPECT_EQ(h.control().DeviceId(), -1);
    EXPECT_FALSE(h.control().HasHost());
    EXPECT_EQ(h.control().LastPort(), 0u);
    EXPECT_FALSE(h.data().IsLinkOpen());
    EXPECT_TRUE(h.data().Lists().GetDeviceIds().empty());
    // A second disconnect with nothing open still returns COMM_OK.
    EXPECT_EQ(h.control().DisconnectHost(), COMM_OK);  // nothing left to do
}

}  // namespace
}  // namespace qvtr::test
