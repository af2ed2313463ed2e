/*
 * Runs the short-lived TCP control connection to the service. It resolves the host, connects,
 * sends CRLF-terminated commands ("lst" for the device lists, "bNN" for one board's data port),
 * and gathers each reply into reply_ until a CRLF, the capacity limit or a peer close. DataPath
 * parses each reply. RefreshDeviceList holds controlLock_ for a whole connect, list and close
 * cycle. hostLock_ guards the host string, while lastPort_ and deviceId_ are atomics. Logging is
 * skipped when no logger is set.
 */
#include "dal/link/control_path.h"

#include <chrono>
#include <cstdio>

#include "dal/core/log/log.h"
#include "dal/link/comm_error_code.h"
#include "dal/link/data_path.h"
#include "dal/link/logger_interface.h"
#include "dal/link/service_ports.h"
#include "dal/link/socket_failure_code.h"

namespace qvtr {
namespace {

using vrl::platform::SocketErrorKind;

// The do/while(0) wrapper makes the macro a single statement after if/else. It names logger_, so
// only members can use it.
#define CP_LOG(level, ...)                                            \
    do {                                                              \
        if (logger_ != nullptr) logger_->LogLine(level, __VA_ARGS__); \
    } while (0)
#define CP_END_LINE(level)                               \
    do {                                                 \
        if (logger_ != nullptr) logger_->EndLine(level); \
    } while (0)

// A reply is whole when its last two bytes are CR LF; anything shorter than two bytes is not.
bool EndsWithLineEnd(const std::string& text) {
    return text.size() >= 2 && text[text.size() - 2] == '\r' && text[text.size() - 1] == '\n';
}

}  // namespace

ControlPath::ControlPath(TcpBridge* owner, DataPath* dataPath)
    : owner_(owner), dataPath_(dataPath), controlPort_(ConfiguredControlPort()) {}

// Linux has no socket library to start or clean up.
ControlPath::~ControlPath() = default;

void ControlPath::SetHost(const std::string& host) {
    std::lock_guard<std::mutex> guard(hostLock_);
    host_ = host;
}

std::string ControlPath::GetHost() const {
    std::lock_guard<std::mutex> guard(hostLock_);
    return host_;
}

bool ControlPath::HasHost() const {
    std::lock_guard<std::mutex> guard(hostLock_);
    return !host_.empty();
}

// Tries the host as an IP literal first and resolves it by name only if that fails. Returns -1
// rather than a COMM code, and callers choose the code. On failure out is left untouched; on
// success the port is recorded in lastPort_.
int32_t ControlPath::OpenSocket(vrl::platform::TcpSocket& out, uint16_t port, int32_t receiveTimeoutMs) {
    std::string host = GetHost();
    vrl::platform::SocketAddress address;
    if (!vrl::platform::ParseIpLiteral(host, port, address)) {
        CP_LOG(LOG_INFO, "Resolving hostname: %s", host.c_str());
        switch (vrl::platform::ResolveHostName(host, port, address)) {
            case vrl::platform::ResolveResult::kOk: break;
            case vrl::platform::ResolveResult::kNotFound:
                CP_LOG(LOG_ERROR, "Unable to resolve hostname: %s", host.c_str());
                return -1;
            case vrl::platform::ResolveResult::kUnsupportedFamily:
                CP_LOG(LOG_ERROR, "Resolved host type is not supported");
                return -1;
        }
    }
    vrl::platform::TcpSocket socket;
    vrl::platform::SocketResult r = socket.Connect(address, receiveTimeoutMs, timings_.connectTimeoutMs);
    if (!r.ok()) {
        if (r.kind == SocketErrorKind::kTimedOut) {
            CP_LOG(LOG_ERROR, "Connection timeout: cannot connect to server...");
        } else {
            CP_LOG(LOG_ERROR, "Connection failed with error: %d: cannot connect to server...", r.errorCode);
        }
        return -1;
    }
    lastPort_.store(port);
    out = std::move(socket);
    return 0;
}

// Repeated calls while the port is open return COMM_OK without reconnecting.
int32_t ControlPath::ConnectControlPort() {
    if (controlOpen_) return COMM_OK;
    if (!HasHost()) return COMM_HOST_NOT_AVAILABLE;
    if (OpenSocket(controlSocket_, controlPort_, timings_.replyTimeoutMs) != 0) {
        CP_LOG(LOG_ERROR, "Connection to control port failed...");
        return COMM_CONTROL_CONNECT;
    }
    controlOpen_ = true;
    CP_LOG(LOG_INFO, "Successfully connected to QVTR Pontavo control port.");
    CP_LOG(LOG_INFO, "-------------------------------------------------------\n");
    CP_END_LINE(LOG_INFO);
    return COMM_OK;
}

int32_t ControlPath::CloseControlPort() {
    if (!controlOpen_) return COMM_OK;
    CP_LOG(LOG_INFO, "Closing the control socket");
    controlSocket_.Close();
    controlOpen_ = false;
    CP_LOG(LOG_INFO, "QVTR Pontavo control port successfully closed.");
    CP_LOG(LOG_INFO, "-------------------------------------------------");
    CP_END_LINE(LOG_INFO);
    return COMM_OK;
}

// Sends only the first length bytes of command_ and maps the socket failure kind to a COMM code.
int32_t ControlPath::SendCommand(size_t length) {
    vrl::platform::SocketResult r = controlSocket_.Send(command_.data(), length);
    if (r.ok()) return COMM_OK;
    CP_LOG(LOG_ERROR, "Send failed %d", r.errorCode);
    return SocketFailureCode(r.kind);
}

// Appends to reply_, which callers clear first. The single deadline is set from replyTimeoutMs,
// and each receive gets only the milliseconds left. Each read is capped at the room left, so
// reply_ never passes kReplyCapacity: with 100 bytes of room, a read asks for 100 bytes, not 4096.
int32_t ControlPath::ReceiveReply(bool listCommand, ReplyEnd& end) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timings_.replyTimeoutMs);
    char buffer[4096];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            if (listCommand) {
                CP_LOG(LOG_WARNING, "Timeout on Rx control path for command 'lst'");
            } else {
                CP_LOG(LOG_WARNING, "Timeout on Rx control path for request board command");
            }
            return COMM_RX_TIMEOUT;
        }
        size_t room = kReplyCapacity - reply_.size();
        vrl::platform::SocketResult r =
            controlSocket_.Receive(buffer, room < sizeof buffer ? room : sizeof buffer, static_cast<int32_t>(left));
        if (r.ok()) {
            reply_.append(buffer, r.bytes);
            if (EndsWithLineEnd(reply_)) {
                end = ReplyEnd::kLineEnd;
                return COMM_OK;
            }
            if (reply_.size() >= kReplyCapacity) {
                CP_LOG(LOG_WARNING, "Control reply cut at %u bytes", static_cast<unsigned>(kReplyCapacity));
                end = ReplyEnd::kCapacity;
                return COMM_OK;
            }
            continue;
        }
        // A receive timeout is retried, and only the overall deadline ends the wait.
        if (r.kind == SocketErrorKind::kTimedOut) continue;  // the deadline decides
        if (r.kind == SocketErrorKind::kPeerClosed) {
            // If the peer closes after sending some data, that data is returned as a reply, and
            // the caller's parse decides whether it counts.
            if (!reply_.empty()) {
                end = ReplyEnd::kPeerClosed;  // whole only if it parses
                return COMM_OK;
            }
            CP_LOG(LOG_ERROR, "The service closed the control connection before it replied to %s",
                   listCommand ? "'lst'" : "the request board command");
        } else if (listCommand) {
            CP_LOG(LOG_ERROR, "Rx control path command 'lst' failed with error: %d", r.errorCode);
        } else {
            CP_LOG(LOG_ERROR, "Rx control path request board command failed with error: %d", r.errorCode);
        }
        return SocketFailureCode(r.kind);
    }
}

int32_t ControlPath::SendListCommand() {
    if (!controlOpen_) return COMM_CONTROL_NOT_CONNECTED;
    reply_.clear();
    command_ = "lst\r\n";
    CP_LOG(LOG_INFO, "Sending 'lst' command: %s", command_.c_str());
    int32_t code = SendCommand(command_.size());
    if (code != COMM_OK) return code;
    CP_LOG(LOG_INFO, "Command 'lst' sent");
    ReplyEnd end = ReplyEnd::kLineEnd;
    code = ReceiveReply(true, end);
    if (code != COMM_OK) return code;
    CP_LOG(LOG_INFO, "Response: %s", reply_.c_str());
    code = dataPath_->ParseDeviceList(reply_.c_str());
    if (code == COMM_OK) return COMM_OK;
    // A failed parse is blamed on how the reply ended: peer close becomes
    // COMM_CONNECTION_SHUTDOWN, and the cap becomes COMM_RX_TOO_LONG. A reply ended by CRLF keeps
    // the parser's code.
    switch (end) {
        case ReplyEnd::kPeerClosed:
            CP_LOG(LOG_ERROR, "The service closed the control connection before the reply to 'lst' was whole");
            return COMM_CONNECTION_SHUTDOWN;
        case ReplyEnd::kCapacity: return COMM_RX_TOO_LONG;
        case ReplyEnd::kLineEnd: break;
    }
    return code;
}

// Codes for a reply that broke in transit. RefreshDeviceList keeps the lists it had for these
// instead of clearing them.
bool ControlPath::IsBrokenListReply(int32_t code) {
    switch (code) {
        case COMM_CONNECTION_SHUTDOWN:
        case COMM_CONNECTION_ABORTED:
        case COMM_RX_TIMEOUT:
        case COMM_HOST_ISSUES:
        case COMM_RX_TOO_LONG:
        case COMM_OUT_OF_SYNC:
        case COMM_REQUEST_DENIED: return true;
        default: return false;
    }
}

int32_t ControlPath::RequestDevicePort(int32_t id, int32_t& port) {
    if (!controlOpen_) return COMM_CONTROL_NOT_CONNECTED;
    reply_.clear();
    command_.clear();
    // The command holds the id as two digits.
    if (id < 1 || id > 99) {
        CP_LOG(LOG_ERROR, "Incorrect id for requested device...");
        CP_LOG(LOG_ERROR, "Press any key to exit...");
        return COMM_BAD_PORT;
    }
    char text[kCommandCapacity];
    std::snprintf(text, sizeof text, "b%02d\r\n", static_cast<int>(id));
    command_ = text;
    CP_LOG(LOG_INFO, "Sending 'bxy' command: %s", command_.c_str());
    int32_t code = SendCommand(command_.size());
    if (code != COMM_OK) return code;
    CP_LOG(LOG_INFO, "Command 'bxy' sent");
    ReplyEnd end = ReplyEnd::kLineEnd;
    code = ReceiveReply(false, end);
    if (code != COMM_OK) return code;
    CP_LOG(LOG_INFO, "Response: %s", reply_.c_str());
    // The parse result is not checked; the port is read back afterwards and validated instead.
    dataPath_->parse_response(id, reply_.c_str());
    int32_t found = dataPath_->GetBoardPort(id);
    // Rejects ports outside 1..65535 and either control port, so a data connection cannot reach
    // the control service.
    if (found < 1 || found > 65535 || found == ServiceControlPort || found == controlPort_) {
        CP_LOG(LOG_ERROR, "Incorrect port found for requested device...");
        return COMM_BAD_PORT;
    }
    port = found;
    return COMM_OK;
}

int32_t ControlPath::RefreshDeviceList() {
    std::lock_guard<std::mutex> guard(controlLock_);
    int32_t code = ConnectControlPort();
    if (code == COMM_OK) code = SendListCommand();
    // On success, the result of closing becomes the return value.
    if (code == COMM_OK) code = CloseControlPort();
    if (code != COMM_OK) {
        // Other failures clear the device lists. The socket is closed in every failure case.
        if (!IsBrokenListReply(code)) dataPath_->ClearDeviceLists();
        CloseControlPort();
    }
    return code;
}

int32_t ControlPath::CloseDeviceSocket() {
    // A negative deviceId_ means no device socket is open, and -1 is stored again after closing.
    if (deviceId_.load() < 0) return COMM_OK;
    LoggerInterface* log = dataPath_->Logger();
    if (log != nullptr) log->LogLine(LOG_INFO, "Closing the Device comm socket");
    dataPath_->CloseSocket();
    if (log != nullptr) {
        log->LogLine(LOG_INFO, "Device comm socket closed");
        log->LogLine(LOG_INFO, "-------------------------");
        log->EndLine(LOG_INFO);
    }
    deviceId_.store(-1);
    return COMM_OK;
}

// The device socket is closed while the host is still known, and only then are the host and the
// lists dropped.
int32_t ControlPath::DisconnectHost() {
    if (!HasHost()) return COMM_OK;
    CloseDeviceSocket();
    ForgetHost();
    dataPath_->ClearDeviceLists();
    return COMM_OK;
}

// With an empty host, HasHost is false, so ConnectControlPort answers COMM_HOST_NOT_AVAILABLE
// until SetHost runs again.
void ControlPath::ForgetHost() {
    SetHost("");
    lastPort_.store(0);
}

}  // namespace qvtr
