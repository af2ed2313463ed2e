// The service's control port: which boards and bootloaders are attached, and on which TCP port
// each board listens. Each exchange is connect, one command, one reply, close.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/tcp_socket.h"

namespace qvtr {

class DataPath;
class LoggerInterface;
class TcpBridge;

struct ControlPathTimings {
    int32_t connectTimeoutMs = 3000;  // every socket that OpenSocket connects
    int32_t replyTimeoutMs = 3000;    // a whole control reply
};

class ControlPath {
public:
    // Replies are read up to this many bytes; a longer one is cut (and then fails to parse).
    static constexpr size_t kReplyCapacity = 65536;
    static constexpr size_t kCommandCapacity = 100;

    ControlPath(TcpBridge* owner, DataPath* dataPath);
    virtual ~ControlPath();
    ControlPath(const ControlPath&) = delete;
    ControlPath& operator=(const ControlPath&) = delete;

    void SetLogger(LoggerInterface* logger) { logger_ = logger; }
    void SetTimings(const ControlPathTimings& timings) { timings_ = timings; }
    // The control port; QVTR_DAL_CONTROL_PORT or 12120 unless set here.
    uint16_t ControlPort() const { return controlPort_; }
    void SetControlPort(uint16_t port) { controlPort_ = port; }

    // The host given by the caller; empty = no host.
    void SetHost(const std::string& host);
    std::string GetHost() const;
    bool HasHost() const;
    uint32_t LastPort() const { return lastPort_.load(); }

    // The connected board; -1 = none.
    int32_t DeviceId() const { return deviceId_.load(); }
    void SetDeviceId(int32_t id) { deviceId_.store(id); }
    // Whether the board answered since it was last reported offline; returns the old value.
    bool IsDeviceOnline() const { return deviceOnline_.load(); }
    bool ExchangeDeviceOnline(bool online) { return deviceOnline_.exchange(online); }

    // Held for one whole control exchange (also by the device connect of the root).
    std::mutex& ControlLock() { return controlLock_; }
    bool IsControlOpen() const { return controlOpen_; }

    int32_t ConnectControlPort();  // 0, COMM_HOST_NOT_AVAILABLE, COMM_CONTROL_CONNECT
    int32_t CloseControlPort();    // 0
    // Opens a socket to the host at `port`; the receive time-out is in ms (0 = none). 0 or -1.
    int32_t OpenSocket(vrl::platform::TcpSocket& out, uint16_t port, int32_t receiveTimeoutMs);
    // 0, COMM_CONTROL_NOT_CONNECTED, or why no board list came; the lists are then left as they were:
    // a failed send or receive gives the code of SocketFailureCode (COMM_CONNECTION_SHUTDOWN when the
    // service closed before the reply began or was whole, COMM_CONNECTION_ABORTED after a reset,
    // COMM_RX_TIMEOUT when the reply did not end in time), COMM_RX_TOO_LONG a reply cut at
    // kReplyCapacity, else the list parser's code (COMM_REQUEST_DENIED, COMM_OUT_OF_SYNC).
    int32_t SendListCommand();
    // 0, COMM_CONTROL_NOT_CONNECTED, COMM_BAD_PORT, or the code of a failed send or receive as above.
    int32_t RequestDevicePort(int32_t id, int32_t& port);
    // Connect, list, close under the control lock; on failure the lists are emptied, except
    // after an exchange that brought no board list (the codes of SendListCommand): a broken or
    // missing reply says nothing about which boards are attached.
    int32_t RefreshDeviceList();
    static bool IsBrokenListReply(int32_t code);
    int32_t CloseDeviceSocket();  // 0
    int32_t DisconnectHost();     // 0
    // The host and its port only: sockets and lists stay as they are.
    void ForgetHost();

private:
    // Sends the command text; 0 or the code of SocketFailureCode.
    int32_t SendCommand(size_t length);
    // How a received reply ended.
    enum class ReplyEnd { kLineEnd, kPeerClosed, kCapacity };
    // Reads one reply until CR LF, the peer's close or the reply time-out; 0, COMM_RX_TIMEOUT, or
    // the code of SocketFailureCode (a close before the first byte: COMM_CONNECTION_SHUTDOWN).
    int32_t ReceiveReply(bool listCommand, ReplyEnd& end);

    TcpBridge* owner_;
    DataPath* dataPath_;
    LoggerInterface* logger_ = nullptr;
    ControlPathTimings timings_;
    uint16_t controlPort_;

    vrl::platform::TcpSocket controlSocket_;
    bool controlOpen_ = false;
    mutable std::mutex hostLock_;
    std::string host_;
    std::atomic<uint32_t> lastPort_{0};
    std::atomic<int32_t> deviceId_{-1};
    std::atomic<bool> deviceOnline_{false};
    std::mutex controlLock_;
    std::string command_;
    std::string reply_;
};

}  // namespace qvtr
