// Transactions of the data path against a scripted loopback peer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "dal/core/log/log.h"
#include "dal/link/comm_error_code.h"
#include "dal/link/service_metadata.h"
#include "tests/link/link_harness.h"
#include "tests/link/scripted_peer.h"

namespace qvtr::test {
namespace {

// One transaction: the request bytes and protocol kind, the peer's reply, the code expected back,
// and whether the link is still alive afterwards.
struct AckCase {
    std::string request;
    int32_t kind;
    std::string reply;
    int32_t result;
    bool aliveAfter;
};

TEST(DataPathTransaction, AcknowledgeBytesDecideTheOutcome) {
    // The first reply byte decides the outcome. A matching letter succeeds, and 'd' acknowledges
    // both write letters. 'x' denies a write but is accepted for the 'l' request. '?' puts the
    // link out of sync and kills it. An unknown letter is unexpected but leaves the link alive.
    const AckCase cases[] = {
        {"k", PROTOCOL_ASCII, "k", COMM_OK, true},
        {"b", PROTOCOL_ASCII, "b", COMM_OK, true},
        {"r", PROTOCOL_ASCII, "r", COMM_OK, true},
        {"l0012345", PROTOCOL_ASCII, "x", COMM_OK, true},
        {"w", PROTOCOL_ASCII, "d", COMM_OK, true},
        {"W", PROTOCOL_ASCII, "d", COMM_OK, true},
        {"w", PROTOCOL_ASCII, "x", COMM_REQUEST_DENIED, true},
        {std::string(64, '\0'), PROTOCOL_BINARY, "0", COMM_OK, true},
        {"k", PROTOCOL_ASCII, "?", COMM_OUT_OF_SYNC, false},
        {"z", PROTOCOL_ASCII, "z", COMM_UNEXPECTED, true},
    };
    for (const AckCase& c : cases) {
        SCOPED_TRACE(c.request.substr(0, 8) + " -> " + c.reply);
        // The peer replies only once the whole request has arrived, then keeps reading so the
        // connection stays open while the client checks the outcome.
        ScriptedPeer peer([&](int, PeerConnection& conn) {
            if (conn.Read(c.request.size()).size() == c.request.size()) conn.Send(c.reply);
            conn.ReadAll(2000);
        });
        LinkHarness h;
        ASSERT_TRUE(h.Connect(peer.Port()));
        EXPECT_EQ(h.Request(c.request, c.kind), c.result);
        EXPECT_EQ(h.data().IsLinkAlive(), c.aliveAfter);
        // Every case makes exactly one send and one completion reported upward, and the status
        // keeps the acknowledge byte that came back.
        EXPECT_EQ(h.upper.complete, 1);
        EXPECT_EQ(h.upper.tx, 1);  // one attempt
        EXPECT_EQ(h.upper.last.rx.acknowledge, c.reply[0]);
    }
}

TEST(DataPathTransaction, DataReplyIsFramedByItsMetadataWhateverTheChunks) {
    std::string data(1000, '\0');
    // The byte i*7, truncated to char, varies along the payload, so a payload copied at the wrong
    // offset fails the memcmp below.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
    const std::string reply = MetadataReply(1000, 0, 0, data);
    ScriptedPeer peer([&](int, PeerConnection& c) {
        c.Read(1);
        // Pieces cut across the acknowledge, the block and the data.
        const size_t cuts[] = {0, 1, 30, 65, 66, 600, reply.size()};
        for (size_t i = 0; i + 1 < std::size(cuts); ++i) {
            c.Send(reply.substr(cuts[i], cuts[i + 1] - cuts[i]));
            c.Pause(15);
        }
        // These bytes arrive after the announced length, so the framing must stop at 1065 bytes
        // and leave them unread by this transaction.
        c.Send("trailing");  // not part of this reply
        c.ReadAll(2000);
    });
    LinkHarness h;
    ASSERT_TRUE(h.Connect(peer.Port()));
    ASSERT_EQ(h.Ascii('p'), COMM_OK);
    const TransactionStatus& s = h.upper.last;
    // 1065 = 1 acknowledge byte + 64 metadata bytes + 1000 payload bytes, so the payload starts at
    // the header length of 65.
    EXPECT_EQ(s.rx.expectedLength, 1065u);
    EXPECT_EQ(s.rx.headerLength, 65u);
    EXPECT_EQ(s.rx.payloadLength, 1000u);
    EXPECT_EQ(s.rx.metadataOffset, 1u);
    EXPECT_EQ(s.rx.metadataLength, 64u);
    ASSERT_NE(s.rx.metadata, nullptr);
    EXPECT_EQ(ServiceMetadata::Decode(s.rx.metadata).packetLength, 1000u);
    EXPECT_EQ(0, std::memcmp(h.data().ReceiveMessage() + 65, data.data(), data.size()));
    EXPECT_TRUE(h.data().HasMetadata());
}

// The first reply reports 10 service drops. The second reports 25, with one MCU drop. After the
// second, the earlier count of 10 has moved to PreviousDropped.
TEST(DataPathTransaction, MetadataRepliesTrackTheServiceDrops) {
    ScriptedPeer peer([](int, PeerConnection& c) {
        c.Read(1);
        c.Send(MetadataReply(0, 10, 0));
        c.Read(1);
        c.Send(MetadataReply(4, 25, 1, "abcd"));
        c.ReadAll(2000);
    });
    LinkHarness h;
    ASSERT_TRUE(h.Connect(peer.Port()));
    ASSERT_EQ(h.Ascii('m'), COMM_OK);
    EXPECT_EQ(h.data().Dropped(), 10u);
    // A reply with no payload is just the acknowledge byte and the metadata block.
    EXPECT_EQ(h.upper.last.rx.expectedLength, 65u);
    ASSERT_EQ(h.Ascii('p'), COMM_OK);
    EXPECT_EQ(h.data().PreviousDropped(), 10u);
    EXPECT_EQ(h.data().Dropped(), 25u);
    EXPECT_EQ(h.data().McuDropped(), 1u);
    EXPECT_STREQ(reinterpret_cast<const char*>(h.data().ReceiveMessage() + 65), "abcd");
}

TEST(DataPathTransaction, UnexpectedAcknowledgeBytesAreDroppedOneByOne) {
    ScriptedPeer peer([](int, PeerConnection& c) {
        c.Read(1);
        // Both garbage bytes are dropped one by one. The 'k' that arrives 20 ms later in its own
        // chunk still completes the first transaction.
        c.Send("zq");  // a chunk of garbage only: the next chunk starts afresh
        c.Pause(20);
        c.Send("k");
        c.Read(1);
        c.Send("z" + MetadataReply(3, 0, 0, "xyz"));  // one garbage byte in front of the reply
        c.ReadAll(2000);
    });
    LinkHarness h;
    ASSERT_TRUE(h.Connect(peer.Port()));
    EXPECT_EQ(h.Ascii('k'), COMM_OK);
    ASSERT_EQ(h.Ascii('p'), COMM_OK);
    EXPECT_EQ(h.upper.last.rx.payloadLength, 3u);
    EXPECT_STREQ(reinterpret_cast<const char*>(h.data().ReceiveMessage() + 65), "xyz");
}

TEST(DataPathRetries, MetadataFailureIsRetriedFiveTimes) {
    std::atomic<int> requests{0};
    ScriptedPeer peer([&](int, PeerConnection& c) {
        // The loop runs until the client stops sending 'm', so requests counts every attempt the
        // retry made.
        while (c.Read(1) == "m") {
            ++requests;
            c.Send("x");
        }
    });
    LinkHarness h;
    ASSERT_TRUE(h.Connect(peer.Port()));
    // Every attempt is denied with 'x', so the transaction gives up after five tries with
    // COMM_RETRIES_FAILED, and the link stays alive.
    EXPECT_EQ(h.Ascii('m'), COMM_RETRIES_FAILED);
    EXPECT_EQ(requests.load(), 5);
    EXPECT_EQ(h.upper.last.result, COMM_RETRY);  // the status keeps the last code
    EXPECT_EQ(h.upper.complete, 1);
    EXPECT_TRUE(h.data().IsLinkAlive());
}

TEST(DataPathRetries, PollingRetriesUpToAHundredAttemptsOrTheOverride) {
    std::atomic<int> requests{0};
    ScriptedPeer peer([&](int, PeerConnection& c) {
        while (c.Read(1) == "p") {
            ++requests;
            c.Send("x");
        }
    });
    LinkHarness h;
    ASSERT_TRUE(h.Connect(peer.Port()));
    EXPECT_EQ(h.Ascii('p'), COMM_RETRIES_FAILED);
    // With no override, a poll answered with 'x' is tried 100 times, and COMM_DATA_NOT_AVAILABLE
    // is recorded as its last code.
    EXPECT_EQ(requests.exchange(0), 100);
    EXPECT_EQ(h.data().LastCode(), COMM_DATA_NOT_AVAILABLE);

    // The override sets the number of attempts for this code, here a single try.
    h.data().SetRetryOverride(COMM_DATA_NOT_AVAILABLE, 1);
    EXPECT_EQ(h.Ascii('p'), COMM_RETRIES_FAILED);
    EXPECT_EQ(requests.exchange(0), 1);

    // The override lasted one transaction only.
    h.data().SetRetryOverride(0, 3);
    // The new override with code 0 gives this poll three attempts.
    EXPECT_EQ(h.Ascii('p'), COMM_RETRIES_FAILED);
    EXPECT_EQ(requests.exchange(0), 3);
}

TEST(DataPathRetries, RetryEndsAsSoonAsTheReplyComes) {
    ScriptedPeer peer([](int, PeerConnection& c) {
        // Two denials, then a valid metadata reply on the third request, so three sends end in one
        // success.
        for (int i = 0; i < 2 && c.Read(1) == "m"; ++i) c.Send("x");
        if (c.Read(1) == "m") c.Send(MetadataReply(0));
        c.ReadAll(2000);
    });
    LinkHarness h;
    ASSERT_TRUE(h.Connect(peer.Port()));
    EXPECT_EQ(h.Ascii('m'), COMM_OK);
    EXPECT_EQ(h.upper.tx, 3);
}

TEST(DataPathRetries, OverrideRepeatsADeniedWriteAndEndsWithItsCode) {
    std::atomic<int> requests{0};
    ScriptedPeer peer([&](int, PeerConnection& c) {
        while (c.Read(1) == "w") {
            ++requests;
            c.Send("x");
        }
    });
    LinkHarness h;
    ASSERT_TRUE(h.Connect(peer.Port()));
    LogCapture log(LOG_WARNING);
    // With the override on COMM_REQUEST_DENIED, the denied write is sent four times. The
    // transaction then returns that code instead of COMM_RETRIES_FAILED.
    h.data().SetRetryOverride(COMM_REQUEST_DENIED, 4);
    // The silence keeps this failure out of the warning log. The second call below runs without it
    // and logs the failure.
    h.data().SilenceCode(COMM_REQUEST_DENIED);
    EXPECT_EQ(h.Ascii('w'), COMM_REQUEST_DENIED);
    EXPECT_EQ(requests.load(), 4);
    EXPECT_FALSE(log.Contains("send/receive failed"));
    // Without the silence the failure is reported with the code's text.
    EXPECT_EQ(h.Ascii('w'), COMM_REQUEST_DENIED);
    EXPECT_TRUE(
        log.Contains("Ascii protocol data send/receive failed with code: -106 ('Request was denied by service') "
                     "for command 'w'"));
}

TEST(DataPathDeadLink, SilentPeerTimesOutAndLaterRequestsAreRefused) {
    // The peer reads but never answers, so the client's reply deadline passes.
    ScriptedPeer peer([](int, PeerConnection& c) { c.ReadAll(3000); });
    LinkHarness h;
    ASSERT_TRUE(h.Connect(peer.Port()));
    EXPECT_EQ(h.Ascii('k'), COMM_RX_TIMEOUT);
    EXPECT_FALSE(h.data().IsLinkAlive());
    // The timeout marks the link dead but leaves its socket open.
    EXPECT_TRUE(h.data().IsLinkOpen());
    EXPECT_EQ(h.upper.complete, 1);
    // A dead link sends nothing and reports nothing upward.
    EXPECT_EQ(h.Ascii('k'), COMM_REQUEST_ON_CLOSED);
    EXPECT_EQ(h.upper.complete, 1);
    // A dead link also refuses to start a pump.
    EXPECT_FALSE(h.data().TryBeginPump());
    // Closing the socket ends the peer's read. The peer then holds exactly one 'k', which shows
    // the second request was never sent.
    h.data().CloseSocket();
    EXPECT_TRUE(WaitUntil([&] { return peer.Received() == "k"; }));
}

TEST(DataPathDeadLink, PeerCloseEndsTheTransactionAtOnce) {
    ScriptedPeer peer([](int, PeerConnection& c) {
        c.Read(1);
        c.Send("k");
        c.Read(1);
        c.Close();
    });
    LinkHarness h;
    DataPathTimings t = h.data().Timings();
    t.boardReplyMs = 20000;  // a spin until the deadline would stand out
    h.data().SetTimings(t);
    ASSERT_TRUE(h.Connect(peer.Port()));
    ASSERT_EQ(h.Ascii('k'), COMM_OK);
    EXPECT_TRUE(h.control().IsDeviceOnline());
    auto start = std::chrono::steady_clock::now();
    // The peer's close is seen at once, long before the 20 s reply deadline, and it marks the
    // device offline on the control path too.
    EXPECT_EQ(h.Ascii('k'), COMM_CONNECTION_SHUTDOWN);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(h.data().IsLinkAlive());
    EXPECT_FALSE(h.control().IsDeviceOnline());
}

TEST(DataPathDeadLink, PeerResetIsAnAbortedConnection) {
    ScriptedPeer peer([](int, PeerConnection& c) {
        c.Read(1);
        c.Send("k");
        c.Read(1);
        // The peer resets the connection instead of closing it, so the client sees an aborted
        // connection, not an orderly shutdown.
        c.Reset();
    });
    LinkHarness h;
    ASSERT_TRUE(h.Connect(peer.Port()));
    ASSERT_EQ(h.Ascii('k'), COMM_OK);
    int32_t code = h.Ascii('k');
    EXPECT_EQ(code, COMM_CONNECTION_ABORTED);
    EXPECT_FALSE(h.data().IsLinkAlive());
    EXPECT_FALSE(h.control().IsDeviceOnline());
}

TEST(DataPathDeadLink, OversizedRepliesKillTheLink) {
    ScriptedPeer peer([](int, PeerConnection& c) {
        c.Read(1);
        c.Send(MetadataReply(0xffffff));  // 16 MiB announced: more than the message buffer
        c.ReadAll(2000);
    });
    LinkHarness h;
    ASSERT_TRUE(h.Connect(peer.Port()));
    // The reply is refused on its announced length after a single send, and the link is killed.
    EXPECT_EQ(h.Ascii('p'), COMM_RX_TOO_LONG);
    EXPECT_FALSE(h.data().IsLinkAlive());
    EXPECT_EQ(h.upper.tx, 1);
}

TEST(DataPathDeadLink, SendFailuresKillTheLinkBeforeAnyReceive) {
    // A reset that has already arrived makes the send itself fail. The peer resets only once the
    // client has finished connecting, or a loaded machine can see the reset during the connect.
    std::atomic<bool> connected{false};
    std::atomic<bool> resetSent{false};
    ScriptedPeer peer([&](int, PeerConnection& c) {
        WaitUntil([&] { return connected.load(); });
        c.Reset();
        resetSent = true;
    });
    LinkHarness h;
    ASSERT_TRUE(h.Connect(peer.Port()));
    connected = true;
    ASSERT_TRUE(WaitUntil([&] { return resetSent.load(); }));
    // The pause gives the reset time to reach the client's socket, so that the send itself fails.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(h.Ascii('k'), COMM_CONNECTION_ABORTED);
    // Nothing is received because the send already failed, yet the transaction is still reported
    // complete once.
    EXPECT_EQ(h.upper.rx, 0);
    EXPECT_EQ(h.upper.complete, 1);
    EXPECT_FALSE(h.data().IsLinkAlive());

    // Any other send error is a host connection issue.
    LinkHarness unconnected;
    // A default socket that was never connected makes the send fail with an error other than a
    // reset.
    unconnected.data().OpenLink(vrl::platform::TcpSocket{});
    EXPECT_EQ(unconnected.Ascii('k'), COMM_HOST_ISSUES);
    EXPECT_FALSE(unconnected.data().IsLinkAlive());
}

TEST(DataPathSend, TooLongOrUnacknowledgedRequestsSendNothing) {
    ScriptedPeer peer([](int, PeerConnection& c) { c.ReadAll(3000); });
    LinkHarness h;
    ASSERT_TRUE(h.Connect(peer.Port()));
    h.data().SetKind(PROTOCOL_ASCII);
    h.data().SetRequestLetter('k');
    // 5001 bytes is over the transmit limit and -1 is invalid input, so neither request reaches
    // the peer.
    EXPECT_EQ(h.data().SendRequest(5001), COMM_TX_TOO_LONG);
    EXPECT_EQ(h.data().SendRequest(-1), COMM_INVALID_INPUT);
    h.data().TransmitBuffer()[0] = 'k';
    // The state is set to idle by hand because SendRequest is called here directly, outside a full
    // transaction.
    h.data().SetState(TRANSACTION_IDLE);
    EXPECT_EQ(h.data().SendRequest(1), COMM_OK);
    EXPECT_EQ(h.data().SendRequest(1), COMM_NO_ACKNOWLEDGE);  // the reply to the first is still awaited
    h.data().CloseSocket();
    EXPECT_TRUE(WaitUntil([&] { return peer.Received() == "k"; }));
    EXPECT_TRUE(h.data().IsLinkAlive());
}

std::string HttpGet() { return "GET /api/status/ HTTP/1.1\r\nHost: 127.0.0.1:12110\r\n\r\n"; }

TEST(DataPathHttp, ReplyIsFramedByHeaderEndAndContentLength) {
    ScriptedPeer peer([](int, PeerConnection& c) {
        // The peer frames each request by its blank line, the way an HTTP server does.
        c.ReadUntil("\r\n\r\n");
        // Header end split over two chunks; the header name in another letter case.
        c.Send("HTTP/1.1 200 OK\r\ncontent-LENGTH: 10\r\n\r");
        c.Pause(20);
        c.Send("\n{\"a\":");
        c.Pause(20);
        c.Send("\"bc\"}");
        c.ReadUntil("\r\n\r\n");
        c.Send("HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n");
        c.ReadAll(2000);
    });
    LinkHarness h;
    ASSERT_TRUE(h.Connect(peer.Port(), true));
    char reply[1000];
    // The reply is received into the caller's buffer, and the status names that buffer as its
    // destination.
    ASSERT_EQ(h.Request(HttpGet(), PROTOCOL_HTTP, reply), COMM_OK);
    const ReceiveStatus& rx = h.upper.last.rx;
    EXPECT_EQ(rx.destination, reply);
    EXPECT_EQ(rx.payloadLength, 10u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rx.message) + rx.headerLength), "{\"a\":\"bc\"}");
    // A 204 reply with Content-Length 0 ends at the header end and has no payload.
    EXPECT_EQ(h.Request(HttpGet(), PROTOCOL_HTTP), COMM_OK);
    EXPECT_EQ(h.upper.last.rx.payloadLength, 0u);
}

TEST(DataPathHttp, MissingOrOversizedContentLength) {
    ScriptedPeer peer([](int, PeerConnection& c) {
        c.ReadUntil("\r\n\r\n");
        c.Send("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n");
        c.ReadUntil("\r\n\r\n");
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 99999999\r\n\r\n");
        c.ReadAll(2000);
    });
    LinkHarness h;
    ASSERT_TRUE(h.Connect(peer.Port(), true));
    // A missing Content-Length fails the transaction but keeps the link alive. The announced
    // 99999999 bytes is too long and kills the link, as an oversized binary reply does.
    EXPECT_EQ(h.Request(HttpGet(), PROTOCOL_HTTP), COMM_HTTP_NO_CONTENT_LENGTH);
    EXPECT_TRUE(h.data().IsLinkAlive());
    EXPECT_EQ(h.Request(HttpGet(), PROTOCOL_HTTP), COMM_RX_TOO_LONG);
    EXPECT_FALSE(h.data().IsLinkAlive());
}

TEST(DataPathLink, CloseWaitsForThePumpToFinish) {
    ScriptedPeer peer([](int, PeerConnection& c) { c.ReadAll(3000); });
    LinkHarness h;
    ASSERT_TRUE(h.Connect(peer.Port()));
    ASSERT_TRUE(h.data().TryBeginPump());
    // A second begin fails while the first pump is still running.
    EXPECT_FALSE(h.data().TryBeginPump());  // already busy
    std::atomic<bool> pumpEnded{false};
    std::atomic<bool> closedBeforeEnd{false};
    // The pump thread calls EndPump after 50 ms. CloseSocket must block until then, so pumpEnded
    // is already true by the time CloseSocket returns.
    std::thread pump([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pumpEnded.store(true);
        h.data().EndPump();
    });
    h.data().CloseSocket();
    closedBeforeEnd.store(!pumpEnded.load());
    pump.join();
    EXPECT_FALSE(closedBeforeEnd.load());
    EXPECT_FALSE(h.data().IsLinkOpen());
    // Once the socket is closed, any request is refused without being sent.
    EXPECT_EQ(h.Ascii('k'), COMM_REQUEST_ON_CLOSED);
}

}  // namespace
}  // namespace qvtr::test
