/*
 * Binds a blocking TCP socket to the loopback address, records the port it actually got, and
 * accepts one connection at a time after a poll bounded by the caller's wait. Listen begins with
 * Close, which resets both the descriptor and the port.
 */
#include "platform/tcp_listener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vrl::platform {

TcpListener::~TcpListener() { Close(); }

bool TcpListener::Listen(uint16_t port, bool ipv6) {
    Close();
    int fd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) return false;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    int rc;
    if (ipv6) {
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_addr = in6addr_loopback;
        a.sin6_port = htons(port);
        rc = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    } else {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        rc = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    if (rc != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return false;
    }
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
    port_ = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                       : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    fd_ = fd;
    return true;
}

TcpSocket TcpListener::Accept(int32_t waitMs) {
    if (fd_ < 0) return {};
    pollfd p{fd_, POLLIN, 0};
    int n;
    do {
        // A negative waitMs makes poll wait with no limit; a signal restarts the same full wait
        // rather than the time left.
        n = ::poll(&p, 1, waitMs);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return {};
    int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return {};
    return TcpSocket::FromDescriptor(fd);
}

void TcpListener::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    port_ = 0;
}

}  // namespace vrl::platform
