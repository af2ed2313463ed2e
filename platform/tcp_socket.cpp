/*
 * Implements the TCP client sockets over POSIX calls. Literal parsing and getaddrinfo resolution
 * fill an opaque SocketAddress, and Connect turns it into a descriptor owned by one TcpSocket.
 * Every failure goes through Failure, which keeps the errno value and sorts it with
 * ClassifySocketError. With a connect time-out, Connect switches the socket to non-blocking, waits
 * for writability through WaitFor, reads SO_ERROR and then restores the flags. Moves hand the
 * descriptor over and leave -1 behind, so only one object ever closes it.
 */
#include "platform/tcp_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>

namespace vrl::platform {
namespace {

// Connect reads bytes as a sockaddr, and ResolveHostName copies ai_addrlen bytes into it, so the
// array must hold the largest address the system defines.
static_assert(sizeof(SocketAddress::bytes) >= sizeof(sockaddr_storage), "address storage too small");

timeval ToTimeval(int32_t ms) {
    timeval tv{};
    tv.tv_sec = ms / 1000;
    // 2500 ms gives tv_sec 2 and tv_usec 500000.
    tv.tv_usec = (ms % 1000) * 1000;
    return tv;
}

SocketResult Failure(int errorCode) {
    SocketResult r;
    r.kind = ClassifySocketError(errorCode);
    r.errorCode = errorCode;
    return r;
}

// Waits for `events` on fd for at most ms (negative: for ever). Returns 1 ready, 0 time-out,
// -1 error (errno set).
int WaitFor(int fd, short events, int32_t ms) {
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once, so a poll cut short by EINTR resumes with the time left rather
    // than the full wait.
    auto deadline = Clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
    for (;;) {
        int wait = -1;
        if (ms >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            // With ms 300 and an EINTR after 120 ms, the next poll waits 180; past the deadline it
            // polls once with 0.
            wait = left > 0 ? static_cast<int>(left) : 0;
        }
        pollfd p{fd, events, 0};
        int n = ::poll(&p, 1, wait);
        // revents is not inspected, so an error or hang-up on the descriptor also counts as ready.
        if (n >= 0) return n > 0 ? 1 : 0;
        if (errno != EINTR) return -1;
    }
}

}  // namespace

SocketErrorKind ClassifySocketError(int errorCode) {
    switch (errorCode) {
        case 0: return SocketErrorKind::kNone;
        // A socket with SO_RCVTIMEO or SO_SNDTIMEO fails with EAGAIN when that time-out runs out,
        // so it is grouped with ETIMEDOUT.
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        // Where the two values are equal, a second label would be a duplicate case.
        case EWOULDBLOCK:
#endif
        case ETIMEDOUT: return SocketErrorKind::kTimedOut;
        case ECONNABORTED:
        case ECONNRESET:
        case EPIPE: return SocketErrorKind::kAborted;
        case ESHUTDOWN: return SocketErrorKind::kShutdown;
        default: return SocketErrorKind::kOther;
    }
}

std::string SocketErrorText(int errorCode) {
    char buffer[256];
    // The result is taken as a pointer, the GNU form of strerror_r, which may return a static
    // string instead of filling buffer.
    const char* text = ::strerror_r(errorCode, buffer, sizeof buffer);
    return text != nullptr ? text : "";
}

// IPv4 is tried first: "::1" fails as IPv4 and succeeds as IPv6. A host name returns false and
// leaves out unchanged.
bool ParseIpLiteral(const std::string& host, uint16_t port, SocketAddress& out) {
    sockaddr_in v4{};
    if (::inet_pton(AF_INET, host.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(port);
        std::memcpy(out.bytes, &v4, sizeof v4);
        out.length = sizeof v4;
        out.family = AddressFamily::kIpv4;
        return true;
    }
    sockaddr_in6 v6{};
    if (::inet_pton(AF_INET6, host.c_str(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(port);
        std::memcpy(out.bytes, &v6, sizeof v6);
        out.length = sizeof v6;
        out.family = AddressFamily::kIpv6;
        return true;
    }
    return false;
}

ResolveResult ResolveHostName(const std::string& host, uint16_t port, SocketAddress& out) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    std::string service = std::to_string(port);
    // The port goes in as a decimal service string, so 443 becomes "443" and getaddrinfo puts it
    // in the address.
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) {
        return ResolveResult::kNotFound;
    }
    ResolveResult result = ResolveResult::kUnsupportedFamily;
    // Only the first entry is looked at; another family there gives kUnsupportedFamily even when
    // later entries would fit.
    if ((found->ai_family == AF_INET || found->ai_family == AF_INET6) && found->ai_addrlen <= sizeof out.bytes) {
        std::memcpy(out.bytes, found->ai_addr, found->ai_addrlen);
        out.length = static_cast<uint32_t>(found->ai_addrlen);
        out.family = found->ai_family == AF_INET ? AddressFamily::kIpv4 : AddressFamily::kIpv6;
        result = ResolveResult::kOk;
    }
    ::freeaddrinfo(found);
    return result;
}

TcpSocket::~TcpSocket() { Close(); }

// The moved-from object holds -1, so its destructor closes nothing.
TcpSocket::TcpSocket(TcpSocket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

TcpSocket TcpSocket::FromDescriptor(int fd) { return TcpSocket(fd); }

SocketResult TcpSocket::Connect(const SocketAddress& address, int32_t ioTimeoutMs, int32_t connectTimeoutMs) {
    Close();
    int domain;
    switch (address.family) {
        case AddressFamily::kIpv4: domain = AF_INET; break;
        case AddressFamily::kIpv6: domain = AF_INET6; break;
        default: return Failure(EAFNOSUPPORT);
    }
    int fd = ::socket(domain, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) return Failure(errno);
    // fd_ is set at once so that every later failure path releases the descriptor through Close.
    fd_ = fd;
    // A time-out of 0 or below leaves the socket's own defaults.
    if (ioTimeoutMs > 0) {
        timeval tv = ToTimeval(ioTimeoutMs);
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    }
    const auto* sa = reinterpret_cast<const sockaddr*>(address.bytes);
    if (connectTimeoutMs <= 0) {
        int rc;
        do {
            rc = ::connect(fd, sa, address.length);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            int e = errno;
            Close();
            return Failure(e);
        }
        return {};
    }
    // Non-blocking mode lasts only for the connect; the flags are put back before success, so Send
    // and Receive block.
    int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int e = 0;
    if (::connect(fd, sa, address.length) != 0) {
        e = errno;
        // EINPROGRESS or EINTR means the connection goes on in the background; an immediate
        // success leaves e at 0.
        if (e == EINPROGRESS || e == EINTR) {
            int ready = WaitFor(fd, POLLOUT, connectTimeoutMs);
            if (ready == 0) {
                e = ETIMEDOUT;
            } else if (ready < 0) {
                e = errno;
            } else {
                socklen_t len = sizeof e;
                // SO_ERROR holds the final outcome, for example ECONNREFUSED, or 0 when connected.
                if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &e, &len) != 0) e = errno;
            }
        }
    }
    if (e != 0) {
        Close();
        return Failure(e);
    }
    ::fcntl(fd, F_SETFL, flags);
    return {};
}

SocketResult TcpSocket::Send(const void* data, size_t length) {
    if (fd_ < 0) return Failure(EBADF);
    const auto* p = static_cast<const unsigned char*>(data);
    SocketResult r;
    // With length 10 and a first send of 6 bytes, the next send starts at p + 6 with 4 bytes.
    while (r.bytes < length) {
        // MSG_NOSIGNAL turns a closed peer into EPIPE (kAborted) instead of SIGPIPE.
        ssize_t n = ::send(fd_, p + r.bytes, length - r.bytes, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            SocketResult f = Failure(errno);
            // A failed result still reports the bytes already sent.
            f.bytes = r.bytes;
            return f;
        }
        r.bytes += static_cast<size_t>(n);
    }
    return r;
}

SocketResult TcpSocket::Receive(void* buffer, size_t capacity, int32_t waitMs) {
    if (fd_ < 0) return Failure(EBADF);
    int flags = 0;
    if (waitMs >= 0) {
        int ready = WaitFor(fd_, POLLIN, waitMs);
        if (ready < 0) return Failure(errno);
        if (ready == 0) return Failure(ETIMEDOUT);
        // poll has reported data, so the receive must not block.
        flags = MSG_DONTWAIT;
    }
    for (;;) {
        ssize_t n = ::recv(fd_, buffer, capacity, flags);
        if (n > 0) {
            SocketResult r;
            r.bytes = static_cast<size_t>(n);
            return r;
        }
        if (n == 0) {
            SocketResult r;
            // recv with capacity 0 also returns 0, which does not mean that the peer closed.
            r.kind = capacity == 0 ? SocketErrorKind::kNone : SocketErrorKind::kPeerClosed;
            return r;
        }
        if (errno == EINTR) continue;
        return Failure(errno);
    }
}

bool TcpSocket::SetReceiveTimeout(int32_t ms) {
    if (fd_ < 0) return false;
    // A negative value is clamped to 0, which clears the time-out.
    timeval tv = ToTimeval(ms > 0 ? ms : 0);
    return ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0;
}

void TcpSocket::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void TcpSocket::CloseWithReset() {
    if (fd_ < 0) return;
    linger l{};
    l.l_onoff = 1;
    // Lingering with a zero time makes close drop unsent data and send a reset.
    l.l_linger = 0;
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    Close();
}

void TcpSocket::ShutdownSend() {
    // The descriptor stays open for reading the peer's reply.
    if (fd_ >= 0) ::shutdown(fd_, SHUT_WR);
}

void TcpSocket::Interrupt() const {
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

}  // namespace vrl::platform
