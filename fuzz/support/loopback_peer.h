// Loopback peers for the fuzz targets whose parsers read only from a socket: the input goes over
// a real TCP connection on 127.0.0.1, as it would come from the other end.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/tcp_listener.h"
#include "platform/tcp_server.h"

namespace vrl::fuzz {

// A service end for the library's clients: the next connection it accepts gets `reply`, then
// the end of the stream; what the client sends is read and thrown away until it closes.
class ReplyPeer {
public:
    ReplyPeer();
    uint16_t Port() const { return listener_.Port(); }
    bool Listening() const { return listener_.Port() != 0; }
    // Runs `client` (which connects to Port()) while the peer answers one connection.
    void Serve(std::string_view reply, const std::function<void()>& client);

private:
    platform::TcpListener listener_;
};

// A client end for the simulator's sessions: `serve` gets the accepted connection and runs on
// this thread until the input ends; what it sends back is read and thrown away.
class RequestPeer {
public:
    RequestPeer();
    bool Listening() const { return server_.IsOpen(); }
    void Run(std::string_view input, const std::function<void(platform::TcpConnection)>& serve);

private:
    platform::TcpServer server_;
};

// Keeps the libraries' and the simulator's log lines out of the fuzzer's output.
void SilenceLogs();

}  // namespace vrl::fuzz
