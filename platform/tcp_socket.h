// TCP client sockets: address literals and name resolution, connect with a time-out, receive
// time-outs, sends that loop until every byte is out, and errors sorted into the few kinds that
// the service link tells apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vrl::platform {

// What went wrong, in the terms the link reports. `errorCode` of a result keeps the errno value.
enum class SocketErrorKind {
    kNone,
    kTimedOut,    // receive or send time-out, connect time-out
    kAborted,     // the connection was reset or aborted (ECONNABORTED, ECONNRESET, EPIPE)
    kShutdown,    // the local side was shut down (ESHUTDOWN)
    kPeerClosed,  // the peer closed its side: a receive got 0 bytes
    kOther,
};

struct SocketResult {
    size_t bytes = 0;  // bytes sent or received
    SocketErrorKind kind = SocketErrorKind::kNone;
    int errorCode = 0;  // errno, 0 on success

    bool ok() const { return kind == SocketErrorKind::kNone; }
};

enum class AddressFamily { kNone, kIpv4, kIpv6, kOther };

// A socket address of either family, kept opaque so that no OS header leaks out.
struct SocketAddress {
    alignas(8) unsigned char bytes[128] = {};
    uint32_t length = 0;
    AddressFamily family = AddressFamily::kNone;
};

// Fills `out` when `host` is an IPv4 literal (dotted quad) or, failing that, an IPv6 literal.
bool ParseIpLiteral(const std::string& host, uint16_t port, SocketAddress& out);

enum class ResolveResult { kOk, kNotFound, kUnsupportedFamily };

// Resolves a host name for a TCP port; takes the first result.
ResolveResult ResolveHostName(const std::string& host, uint16_t port, SocketAddress& out);

class TcpSocket {
public:
    TcpSocket() = default;
    ~TcpSocket();
    TcpSocket(TcpSocket&& other) noexcept;
    TcpSocket& operator=(TcpSocket&& other) noexcept;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Wraps a descriptor that is already connected (an accepted connection).
    static TcpSocket FromDescriptor(int fd);

    // Creates a stream socket of the address's family, sets the receive and send time-outs
    // (milliseconds, 0 = none) and connects within `connectTimeoutMs` (0 = the system's own).
    SocketResult Connect(const SocketAddress& address, int32_t ioTimeoutMs, int32_t connectTimeoutMs);

    bool IsOpen() const { return fd_ >= 0; }

    // Sends every byte (retrying partial sends); never raises SIGPIPE.
    SocketResult Send(const void* data, size_t length);

    // One receive of at most `capacity` bytes. With `waitMs` >= 0 the call waits at most that
    // long for data and reports kTimedOut when none came; with -1 it blocks, bounded only by the
    // socket's receive time-out. 0 bytes from the peer is kPeerClosed.
    SocketResult Receive(void* buffer, size_t capacity, int32_t waitMs = -1);

    // SO_RCVTIMEO in milliseconds; 0 = none.
    bool SetReceiveTimeout(int32_t ms);

    void Close();

    // Closes so that the peer sees a reset instead of an orderly end.
    void CloseWithReset();

    // Shuts down the sending side only; the peer then reads the end of the stream.
    void ShutdownSend();

    // Shuts down both sides, so that a send or receive under way on another thread ends at once
    // (a receive reads the end of the stream); the socket stays open until Close.
    void Interrupt() const;

private:
    explicit TcpSocket(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// Sorts an errno value into a kind.
SocketErrorKind ClassifySocketError(int errorCode);

// Text of an errno value, for log lines.
std::string SocketErrorText(int errorCode);

}  // namespace vrl::platform
