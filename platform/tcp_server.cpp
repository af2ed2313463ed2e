/*
 * Provides server and client TCP sockets on blocking descriptors whose every wait goes through
 * poll. WaitFor keeps a deadline across signal interruptions, and recv and send then use
 * MSG_DONTWAIT, so a readiness report with nothing behind it ends as a time-out. ToAddress accepts
 * only numeric IPv4 or IPv6 text for both Connect and Listen. TcpConnection owns and moves one
 * descriptor, and TcpServer creates accepted connections through its private constructor.
 */
#include "platform/tcp_server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace vrl::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Waits for `events` on fd for at most ms (negative: for ever). 1 ready, 0 time-out, -1 error.
int WaitFor(int fd, short events, int32_t ms) {
    // The deadline is fixed once, so a poll cut short by a signal retries with only the time left:
    // ms 100 with 30 ms spent gives a second poll of 70 ms, and a negative ms polls with -1,
    // meaning no limit.
    auto deadline = Clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
    for (;;) {
        int wait = -1;
        if (ms >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            wait = left > 0 ? static_cast<int>(left) : 0;
        }
        pollfd p{fd, events, 0};
        int n = ::poll(&p, 1, wait);
        // A result of 1 only means some event is set, since poll also reports errors and hang-ups
        // it was not asked for; the following recv or send tells which.
        if (n >= 0) return n > 0 ? 1 : 0;
        if (errno != EINTR) return -1;
    }
}

// Keeps the count of bytes moved before the error, as SendAll reports them.
StreamResult Failure(int errorCode, size_t bytes = 0) {
    StreamResult r;
    r.bytes = bytes;
    r.status = StreamStatus::kError;
    r.errorCode = errorCode;
    return r;
}

StreamResult WithStatus(StreamStatus status, size_t bytes = 0) {
    StreamResult r;
    r.bytes = bytes;
    r.status = status;
    return r;
}

// An IPv4 or IPv6 literal (empty: 127.0.0.1) and a port as a socket address.
bool ToAddress(const std::string& address, uint16_t port, sockaddr_storage& storage, socklen_t& length) {
    // Zeroing clears the fields that neither branch sets, such as the IPv6 flow and scope.
    storage = sockaddr_storage{};
    const std::string host = address.empty() ? std::string("127.0.0.1") : address;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        length = sizeof(sockaddr_in);
        return true;
    }
    if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        length = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

int32_t MsLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Clamped to 0, so a passed deadline becomes a zero-length poll; a negative value would mean
    // no limit to WaitFor.
    return left > 0 ? static_cast<int32_t>(left) : 0;
}

}  // namespace

std::string StreamErrorText(int errorCode) {
    char buffer[256];
    // The GNU strerror_r returns the address of the text, which may be a fixed string rather than
    // buffer, so that pointer is the one used.
    const char* text = ::strerror_r(errorCode, buffer, sizeof buffer);
    return text != nullptr ? text : "";
}

TcpConnection::~TcpConnection() { Close(); }

// The source is left at -1, so only one object ever closes the descriptor.
TcpConnection::TcpConnection(TcpConnection&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

TcpConnection& TcpConnection::operator=(TcpConnection&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

TcpConnection TcpConnection::Connect(const std::string& address, uint16_t port, int32_t waitMs) {
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (!ToAddress(address, port, storage, length)) return {};
    // Non-blocking during connect, so the handshake can be bounded by waitMs.
    int fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
    if (fd < 0) return {};
    if (::connect(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0) {
        int error = 0;
        socklen_t errorLength = sizeof error;
        // A pending connect shows as writable when it ends either way; SO_ERROR then tells success
        // (0) from refusal, and every failure or time-out closes the socket.
        if (errno != EINPROGRESS || WaitFor(fd, POLLOUT, waitMs) != 1 ||
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &errorLength) != 0 || error != 0) {
            ::close(fd);
            return {};
        }
    }
    // Back to blocking: every wait of this class goes through poll.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return TcpConnection(fd);
}

StreamResult TcpConnection::Receive(void* buffer, size_t capacity, int32_t waitMs) {
    if (fd_ < 0) return Failure(EBADF);
    // A zero capacity answers kOk with 0 bytes without touching the socket, so 0 bytes means end
    // of stream only under kClosed.
    if (capacity == 0) return WithStatus(StreamStatus::kOk);
    int ready = WaitFor(fd_, POLLIN, waitMs);
    if (ready < 0) return Failure(errno);
    if (ready == 0) return WithStatus(StreamStatus::kTimedOut);
    for (;;) {
        // Readiness can be reported with nothing to read; MSG_DONTWAIT turns that into EAGAIN and
        // a time-out instead of a block.
        ssize_t n = ::recv(fd_, buffer, capacity, MSG_DONTWAIT);
        if (n > 0) return WithStatus(StreamStatus::kOk, static_cast<size_t>(n));
        if (n == 0) return WithStatus(StreamStatus::kClosed);
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return WithStatus(StreamStatus::kTimedOut);
        return Failure(errno);
    }
}

StreamResult TcpConnection::Send(const void* data, size_t length, int32_t waitMs) {
    if (fd_ < 0) return Failure(EBADF);
    if (length == 0) return WithStatus(StreamStatus::kOk);
    int ready = WaitFor(fd_, POLLOUT, waitMs);
    if (ready < 0) return Failure(errno);
    if (ready == 0) return WithStatus(StreamStatus::kTimedOut);
    for (;;) {
        // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE;
        // the send may take only part of the data.
        ssize_t n = ::send(fd_, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) return WithStatus(StreamStatus::kOk, static_cast<size_t>(n));
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return WithStatus(StreamStatus::kTimedOut);
        return Failure(errno);
    }
}

StreamResult TcpConnection::SendAll(const void* data, size_t length, int32_t waitMs) {
    // One deadline covers the whole call: waitMs 1000 with 600 ms spent on the first Send leaves
    // 400 ms for the next.
    auto deadline = Clock::now() + std::chrono::milliseconds(waitMs < 0 ? 0 : waitMs);
    const auto* bytes = static_cast<const unsigned char*>(data);
    size_t sent = 0;
    while (sent < length) {
        StreamResult r = Send(bytes + sent, length - sent, waitMs < 0 ? -1 : MsLeft(deadline));
        sent += r.bytes;
        if (r.status == StreamStatus::kError) return Failure(r.errorCode, sent);
        // A Send that timed out or took nothing while time remains is simply retried; with a
        // negative waitMs, the loop ends only when everything is sent or on an error.
        if (sent < length && waitMs >= 0 && Clock::now() >= deadline) {
            return WithStatus(StreamStatus::kTimedOut, sent);
        }
    }
    return WithStatus(StreamStatus::kOk, sent);
}

void TcpConnection::SetNoDelay(bool on) {
    if (fd_ < 0) return;
    int flag = on ? 1 : 0;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &flag, sizeof flag);
}

std::string TcpConnection::PeerText() const {
    if (fd_ < 0) return {};
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
    char host[INET6_ADDRSTRLEN] = {};
    unsigned port = 0;
    if (address.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
        ::inet_ntop(AF_INET, &v4->sin_addr, host, sizeof host);
        port = ntohs(v4->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, host, sizeof host);
        port = ntohs(v6->sin6_port);
    } else {
        return {};
    }
    return std::string(host) + ":" + std::to_string(port);
}

void TcpConnection::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void TcpConnection::CloseWithReset() {
    if (fd_ < 0) return;
    // Linger on with 0 seconds makes close discard unsent data and send a reset.
    linger l{};
    l.l_onoff = 1;
    l.l_linger = 0;
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    Close();
}

void TcpConnection::ShutdownSend() {
    // Receiving still works, so a reply can be read after the peer sees the end of the stream.
    if (fd_ >= 0) ::shutdown(fd_, SHUT_WR);
}

TcpServer::~TcpServer() { Close(); }

bool TcpServer::Listen(const std::string& address, uint16_t port) {
    Close();
    lastError_ = 0;
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (!ToAddress(address, port, storage, length)) {
        lastError_ = EINVAL;
        return false;
    }
    // A non-blocking listener makes accept4 return EAGAIN instead of blocking when the connection
    // that poll saw is gone.
    int fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
    if (fd < 0) {
        lastError_ = errno;
        return false;
    }
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0 || ::listen(fd, 16) != 0) {
        lastError_ = errno;
        ::close(fd);
        return false;
    }
    sockaddr_storage bound{};
    socklen_t boundLength = sizeof bound;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLength) != 0) {
        lastError_ = errno;
        ::close(fd);
        return false;
    }
    port_ = bound.ss_family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port)
                                       : ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port);
    fd_ = fd;
    return true;
}

TcpConnection TcpServer::Accept(int32_t waitMs) {
    if (fd_ < 0) return {};
    int ready = WaitFor(fd_, POLLIN, waitMs);
    if (ready <= 0) return {};
    for (;;) {
        // On Linux an accepted socket does not inherit O_NONBLOCK, so the connection is blocking,
        // as TcpConnection's waits expect.
        int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) return TcpConnection(fd);
        if (errno == EINTR) continue;
        // A connection that was reset before it was taken leaves nothing to accept.
        if (errno != EAGAIN && errno != EWOULDBLOCK) lastError_ = errno;
        return {};
    }
}

void TcpServer::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    port_ = 0;
}

}  // namespace vrl::platform
