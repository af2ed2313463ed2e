// A listening TCP socket on the loopback address, for peers that the library's clients talk to
// in tests.
#pragma once

#include <cstdint>

#include "platform/tcp_socket.h"

namespace vrl::platform {

class TcpListener {
public:
    TcpListener() = default;
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Listens on 127.0.0.1 (or ::1 with `ipv6`) at `port`; port 0 picks a free one.
    bool Listen(uint16_t port, bool ipv6 = false);

    uint16_t Port() const { return port_; }

    // Waits at most `waitMs` for one connection; an empty socket on time-out or error.
    TcpSocket Accept(int32_t waitMs);

    void Close();

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

}  // namespace vrl::platform
