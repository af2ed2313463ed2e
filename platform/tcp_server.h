// Server-side TCP sockets: a listening socket on a literal address and the connections it
// accepts. Every wait is bounded, so that a serving thread can test its stop flag between waits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vrl::platform {

enum class StreamStatus {
    kOk,
    kTimedOut,  // nothing arrived (or nothing could be sent) within the wait
    kClosed,    // the peer ended its side: a receive got 0 bytes
    kError,     // reset, aborted or any other socket error; see the error code
};

struct StreamResult {
    size_t bytes = 0;
    StreamStatus status = StreamStatus::kOk;
    int errorCode = 0;  // errno of a kError result

    bool ok() const { return status == StreamStatus::kOk; }
};

// One accepted connection. Move-only; closes on destruction.
class TcpConnection {
public:
    TcpConnection() = default;
    ~TcpConnection();
    TcpConnection(TcpConnection&& other) noexcept;
    TcpConnection& operator=(TcpConnection&& other) noexcept;
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    // A connection to a listening server, for the tests and tools that drive one (the service
    // link has its own client socket). Closed when no connection is made within `waitMs`.
    static TcpConnection Connect(const std::string& address, uint16_t port, int32_t waitMs);

    bool IsOpen() const { return fd_ >= 0; }

    // One receive of at most `capacity` bytes, waiting at most `waitMs` (negative: for ever).
    StreamResult Receive(void* buffer, size_t capacity, int32_t waitMs);

    // Sends what fits within `waitMs` of waiting for room; `bytes` tells how much went out.
    // Never raises SIGPIPE.
    StreamResult Send(const void* data, size_t length, int32_t waitMs);

    // Sends every byte, waiting at most `waitMs` in all; a partial send ends with kTimedOut.
    StreamResult SendAll(const void* data, size_t length, int32_t waitMs);

    // Sends immediately, without coalescing small writes (acknowledge bytes, split replies).
    void SetNoDelay(bool on);

    // "address:port" of the peer, for log lines; empty when unknown.
    std::string PeerText() const;

    void Close();
    // Closes so that the peer sees a reset instead of an orderly end.
    void CloseWithReset();
    // Ends the sending side only; the peer then reads the end of the stream.
    void ShutdownSend();

private:
    friend class TcpServer;
    explicit TcpConnection(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// A listening socket.
class TcpServer {
public:
    TcpServer() = default;
    ~TcpServer();
    TcpServer(const TcpServer&) = delete;
    TcpServer& operator=(const TcpServer&) = delete;

    // Listens on an IPv4 or IPv6 literal (empty: 127.0.0.1) at `port`; port 0 picks a free one.
    // False on failure, with the errno in LastError().
    bool Listen(const std::string& address, uint16_t port);

    bool IsOpen() const { return fd_ >= 0; }
    uint16_t Port() const { return port_; }
    int LastError() const { return lastError_; }

    // Waits at most `waitMs` for one connection; a closed connection on time-out or error.
    TcpConnection Accept(int32_t waitMs);

    void Close();

private:
    int fd_ = -1;
    uint16_t port_ = 0;
    int lastError_ = 0;
};

// Text of an errno value, for log lines.
std::string StreamErrorText(int errorCode);

}  // namespace vrl::platform
