/*
 * Two loopback ends for the fuzz targets, each listening on port 0 so the system picks the port.
 * ReplyPeer answers one accepted connection from a thread while the caller's client runs.
 * RequestPeer connects a client to its own server and hands the accepted end to the session on the
 * calling thread, while a second thread feeds it the input. Both ends send everything they hold,
 * then shut down their sending side so the other end sees the stream close, then read and discard
 * data until the other side stops.
 */
#include "fuzz/support/loopback_peer.h"

#include <chrono>
#include <thread>
#include <vector>

#include "dal/core/log/log.h"
#include "platform/debug_output.h"

namespace vrl::fuzz {
namespace {

constexpr int32_t kWaitMs = 2000;

}  // namespace

ReplyPeer::ReplyPeer() { listener_.Listen(0); }

void ReplyPeer::Serve(std::string_view reply, const std::function<void()>& client) {
    // The thread captures `reply` as a view, so its bytes must outlive the thread; the join at the
    // end of Serve guarantees that.
    std::thread peer([this, reply] {
        platform::TcpSocket socket = listener_.Accept(kWaitMs);
        if (!socket.IsOpen()) return;
        size_t sent = 0;
        while (sent < reply.size()) {
            auto r = socket.Send(reply.data() + sent, reply.size() - sent);
            if (!r.ok()) break;
            sent += r.bytes;
        }
        socket.ShutdownSend();
        std::vector<char> sink(65536);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        // Draining lasts at most kWaitMs. A 50 ms receive that times out keeps the loop going, and
        // any other failure ends it.
        while (std::chrono::steady_clock::now() < until) {
            auto r = socket.Receive(sink.data(), sink.size(), 50);
            if (!r.ok() && r.kind != platform::SocketErrorKind::kTimedOut) break;
        }
        socket.Close();
    });
    client();
    peer.join();
}

RequestPeer::RequestPeer() { server_.Listen("127.0.0.1", 0); }

void RequestPeer::Run(std::string_view input, const std::function<void(platform::TcpConnection)>& serve) {
    platform::TcpConnection client = platform::TcpConnection::Connect("127.0.0.1", server_.Port(), kWaitMs);
    platform::TcpConnection accepted = server_.Accept(kWaitMs);
    // When either end fails to open, `serve` never runs and the input is not sent.
    if (!client.IsOpen() || !accepted.IsOpen()) return;
    // The replies are drained while the session runs, so that a long one never blocks it.
    std::thread drain([&client, input] {
        size_t sent = 0;
        while (sent < input.size()) {
            auto r = client.Send(input.data() + sent, input.size() - sent, kWaitMs);
            if (!r.ok()) break;
            sent += r.bytes;
        }
        client.ShutdownSend();
        std::vector<char> sink(65536);
        for (;;) {
            auto r = client.Receive(sink.data(), sink.size(), kWaitMs);
            if (!r.ok()) break;
        }
    });
    serve(std::move(accepted));
    drain.join();
    client.Close();
}

void SilenceLogs() {
    qvtr::SetLogLevel(qvtr::LOG_NONE);
    platform::SetDebugOutputSink([](std::string_view) {});
}

}  // namespace vrl::fuzz
