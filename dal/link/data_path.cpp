/*
 * Runs one request-and-reply transaction at a time over a single TCP socket to the service or a
 * board. ProcessRequest sends the bytes the caller left in the transmit buffer through
 * ExecuteRequest, which calls SendRequest and ReceiveResponse and retries by result code and
 * per-transaction overrides. ReceiveResponse reads chunks until the reply is whole: ASCII and
 * binary replies begin with an acknowledge byte that HandleAcknowledge checks, 'm' and 'p' replies
 * carry a metadata block that gives the payload length, and HTTP replies are sized from their
 * Content-Length header. The link flags (open, alive, pump busy, transaction running) are guarded
 * by linkLock_, because CloseSocket, the pump and transactions can run on different threads.
 * Results go to the upper layer through status_, passed to TxStatus, RxStatus and RequestComplete.
 */
#include "dal/link/data_path.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "dal/core/log/log.h"
#include "dal/link/comm_error_code.h"
#include "dal/link/control_path.h"
#include "dal/link/logger_interface.h"
#include "dal/link/service_metadata.h"
#include "dal/link/socket_failure_code.h"
#include "dal/link/tcp_bridge.h"
#include "dal/link/tcp_bridge_upper_layer_interface.h"

namespace qvtr {
namespace {

using vrl::platform::SocketErrorKind;
using vrl::platform::SocketResult;

// Logs only when a logger is set. The do-while(0) makes the macro one statement, so it works after
// an unbraced if. It names logger_, so it can only be used inside DataPath members.
#define DP_LOG(level, ...)                                            \
    do {                                                              \
        if (logger_ != nullptr) logger_->LogLine(level, __VA_ARGS__); \
    } while (0)
#define DP_END_LINE(level)                               \
    do {                                                 \
        if (logger_ != nullptr) logger_->EndLine(level); \
    } while (0)

// One acknowledge byte followed by the metadata block. FrameMetadata waits for this many bytes and
// copies the block from offset 1, so the payload of an 'm' or 'p' reply begins right after it.
constexpr uint32_t kMetadataHeaderLength = 1 + kServiceMetadataSize;

// A byte from the peer shown in a log line.
char Shown(char c) { return c >= 0x20 && c < 0x7f ? c : '?'; }

// Codes after which the stream position is unknown. ExecuteRequest stops on these without retrying
// and marks the link dead. COMM_RETRY, COMM_DATA_NOT_AVAILABLE and COMM_REQUEST_DENIED are not
// listed, because those replies end on a known boundary and the stream can be used again.
bool IsDeadLinkCode(int32_t code) {
    switch (code) {
        case COMM_RX_TIMEOUT:
        case COMM_HOST_ISSUES:
        case COMM_OUT_OF_SYNC:
        case COMM_CONNECTION_SHUTDOWN:
        case COMM_CONNECTION_ABORTED:
        case COMM_RX_TOO_LONG:  // the rest of the reply would be read as the next one
            return true;
        default: return false;
    }
}

// The ASCII letters whose 'd' acknowledge is followed by metadata and a payload. This matches
// HandleAcknowledge, where only 'm' and 'p' return 1 on 'd'.
bool HasMetadataReply(char letter) { return letter == 'm' || letter == 'p'; }

// Uses the steady clock, so wall-clock changes don't move reply deadlines. The count is truncated
// to whole milliseconds.
long long MillisecondsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

// Unknown kinds give an empty string rather than null, so the result can always be passed to a
// "%s" in a log line.
const char* ProtocolKindWord(int32_t kind) {
    switch (kind) {
        case PROTOCOL_ASCII: return "Ascii";
        case PROTOCOL_BINARY: return "Binary";
        case PROTOCOL_HTTP: return "HTTP";
        default: return "";
    }
}

// Scans the header one LF-ended line at a time; a CR, if any, stays at the line's end. A line
// matches when it starts with the name in any letter case. Spaces and tabs after the colon are
// skipped, then decimal digits are read; the first matching line wins. For "Content-Length:
// 42\r\n" the result is 42. A matching line with no digits still returns true, with a length of 0.
bool ParseContentLength(const char* text, size_t length, uint64_t& bodyLength) {
    static constexpr char kName[] = "content-length:";
    constexpr size_t kNameLength = sizeof kName - 1;
    // line = end + 1 steps past the LF. A last line without an LF ends at length, and the loop
    // then stops.
    for (size_t line = 0; line < length;) {
        size_t end = line;
        while (end < length && text[end] != '\n') ++end;
        // A line shorter than the name cannot match, and this also keeps text[line + i] inside the
        // line.
        if (end - line >= kNameLength) {
            bool match = true;
            for (size_t i = 0; i < kNameLength && match; ++i) {
                char c = text[line + i];
                // Only ASCII capitals are folded to lower case; kName is already lower case, so
                // "CONTENT-LENGTH:" matches as well.
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
                match = c == kName[i];
            }
            if (match) {
                size_t p = line + kNameLength;
                while (p < end && (text[p] == ' ' || text[p] == '\t')) ++p;
                uint64_t value = 0;
                for (; p < end && text[p] >= '0' && text[p] <= '9'; ++p) {
                    uint64_t digit = static_cast<uint64_t>(text[p] - '0');
                    // Saturates instead of wrapping. value is too big when value*10 + digit would
                    // pass UINT64_MAX, which is the test value > (UINT64_MAX - digit)/10. A
                    // 25-digit length therefore becomes UINT64_MAX, and FrameHttp then rejects it
                    // as COMM_RX_TOO_LONG.
                    value = value > (UINT64_MAX - digit) / 10 ? UINT64_MAX : value * 10 + digit;
                }
                bodyLength = value;
                return true;
            }
        }
        line = end + 1;
    }
    return false;
}

// Progress through one reply.
struct DataPath::Framing {
    // Set for PROTOCOL_HTTP. An HTTP reply has no acknowledge byte; it is framed only by its
    // header.
    bool http = false;
    bool withMetadata = false;  // 'm' and 'p'
    // Once set, later chunks skip HandleAcknowledge and are appended whole.
    bool accepted = false;      // a chunk of this reply was accepted
    bool headerFound = false;   // HTTP header end, or the metadata block, has been taken
    // Set only when FrameMetadata has actually copied a block. FillReceiveStatus exposes the
    // metadata pointer only in that case.
    bool carriedMetadata = false;
    // False until the header or metadata has given the reply length; until then ReceiveResponse
    // has no end to compare total against.
    bool expectedKnown = false;
    // The bytes before the payload: 1 (the acknowledge byte), kMetadataHeaderLength for 'm' and
    // 'p', or the HTTP header up to and including the blank line.
    uint32_t headerLength = 0;
    // The full reply length. It is 64-bit because header plus Content-Length is formed before the
    // capacity check.
    uint64_t expected = 0;
    uint32_t payloadLength = 0;
    // Bytes stored in message_ for this reply, the acknowledge byte included.
    size_t total = 0;
    // Lets each new chunk resume the header-end search without rescanning the bytes already
    // checked.
    size_t searchFrom = 0;  // HTTP: where the header-end search goes on
};

// The trailing () zero-fills each buffer. transmit_ and message_ get one extra byte, so a full
// buffer can still end in a zero and be read as text. lists_ is given a reference to the extractor
// this object owns.
DataPath::DataPath(TcpBridge* owner)
    : owner_(owner),
      extractor_(std::make_unique<DevinfoExtractor>()),
      lists_(*extractor_),
      metadata_(new uint8_t[kServiceMetadataSize]()),
      transmit_(new uint8_t[kTransmitBufferSize + 1]()),
      chunk_(new uint8_t[kReceiveChunkSize]()),
      message_(new uint8_t[kReceiveMessageSize + 1]()) {}

// The unique_ptr members release the extractor and the buffers.
DataPath::~DataPath() = default;

// The lists get the same logger, so both write to one sink.
void DataPath::SetLogger(LoggerInterface* logger) {
    logger_ = logger;
    lists_.SetLogger(logger);
}

const char* DataPath::GetErrorMessage(int32_t code) const { return CommErrorText(code); }

// --- The link ------------------------------------------------------------------------------

void DataPath::OpenLink(vrl::platform::TcpSocket socket) {
    // Under the lock, so the socket and the flags change in one step as seen by CloseSocket, the
    // pump and the transaction checks.
    std::lock_guard<std::mutex> guard(linkLock_);
    TakeSocketLocked(std::move(socket));
}

// Returns false and leaves the current socket in place when the link is no longer open; the new
// socket is then dropped when the parameter goes out of scope. broken is declared before guard, so
// the old socket is destroyed only after the lock is released.
bool DataPath::ReopenLink(vrl::platform::TcpSocket socket) {
    vrl::platform::TcpSocket broken;
    std::lock_guard<std::mutex> guard(linkLock_);
    // A close that began meanwhile has the last word; the test and the swap are one step.
    if (!linkOpen_) return false;
    broken = std::move(socket_);
    TakeSocketLocked(std::move(socket));
    return true;
}

// The caller holds linkLock_. Every new socket starts idle, with no letter and no metadata, alive,
// with no death code and no pending HTTP loss report.
void DataPath::TakeSocketLocked(vrl::platform::TcpSocket socket) {
    socket_ = std::move(socket);
    state_ = TRANSACTION_IDLE;
    letter_ = 0;
    metadataPresent_ = false;
    std::memset(metadata_.get(), 0, kServiceMetadataSize);
    linkOpen_ = true;
    linkAlive_ = true;
    deathCode_ = 0;
    httpLossUntold_ = false;
}

// The caller holds linkLock_. On an HTTP link the loss is also flagged, so TakeHttpLossCode
// reports it exactly once.
void DataPath::DieLocked(int32_t code) {
    linkAlive_ = false;
    deathCode_ = code;
    httpLossUntold_ = httpLink_.load();
}

// Works in three steps. First the link is marked closed, so TryBeginPump and new requests are
// refused. Then it waits until the pump has ended. Only then does it clear metadata and close the
// socket. Since only EndPump clears pumpBusy_, a call made from the thread that holds the pump
// would never return.
int32_t DataPath::CloseSocket() {
    {
        std::lock_guard<std::mutex> guard(linkLock_);
        linkOpen_ = false;
        // The pump's request ends now instead of waiting out its reply, which a service that
        // answers nothing never sends; the socket is closed only once the pump has let it go.
        if (pumpBusy_) socket_.Interrupt();
    }
    // Polls every closePollMs until EndPump has run.
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(linkLock_);
            if (!pumpBusy_) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(timings_.closePollMs));
    }
    // The metadata and destination pointers in status_ are cleared, so the upper layer is not
    // handed buffers from the closed link.
    std::memset(metadata_.get(), 0, kServiceMetadataSize);
    metadataPresent_ = false;
    status_.rx.metadata = nullptr;
    status_.rx.destination = nullptr;
    // The close runs under the lock, so it cannot interleave with OpenLink or ReopenLink swapping
    // the socket.
    std::lock_guard<std::mutex> guard(linkLock_);
    socket_.Close();
    return COMM_OK;
}

bool DataPath::IsLinkOpen() const {
    std::lock_guard<std::mutex> guard(linkLock_);
    return linkOpen_;
}

bool DataPath::IsLinkAlive() const {
    std::lock_guard<std::mutex> guard(linkLock_);
    return linkAlive_;
}

// Gives 0 while the link is alive, and otherwise the code recorded by DieLocked.
int32_t DataPath::DeathCode() const {
    std::lock_guard<std::mutex> guard(linkLock_);
    return linkAlive_ ? 0 : deathCode_;
}

void DataPath::MarkLinkDead(int32_t code) {
    std::lock_guard<std::mutex> guard(linkLock_);
    // A transaction that found it dead keeps its code; an exchange that a close cut short says
    // nothing about the peer.
    if (linkAlive_ && linkOpen_) DieLocked(code);
}

// Hands out the death code of an HTTP link once; later calls return 0 until the link dies again.
int32_t DataPath::TakeHttpLossCode() {
    std::lock_guard<std::mutex> guard(linkLock_);
    if (!httpLossUntold_) return 0;
    httpLossUntold_ = false;
    return deathCode_;
}

// A link can carry requests only when it is both open and alive.
bool DataPath::IsLinkUsable() const {
    std::lock_guard<std::mutex> guard(linkLock_);
    return linkOpen_ && linkAlive_;
}

// Claims the pump. It fails when the link is closed or dead, or when another pump already runs.
// Each true result must be paired with EndPump, because CloseSocket waits for pumpBusy_ to clear.
bool DataPath::TryBeginPump() {
    std::lock_guard<std::mutex> guard(linkLock_);
    if (!linkOpen_ || !linkAlive_ || pumpBusy_) return false;
    pumpBusy_ = true;
    return true;
}

void DataPath::EndPump() {
    std::lock_guard<std::mutex> guard(linkLock_);
    pumpBusy_ = false;
}

bool DataPath::IsPumpBusy() const {
    std::lock_guard<std::mutex> guard(linkLock_);
    return pumpBusy_;
}

bool DataPath::IsTransactionRunning() const {
    std::lock_guard<std::mutex> guard(linkLock_);
    return transactionRunning_;
}

// ExchangeDeviceOnline returns the previous value, so only a change from offline to online is
// logged. Only a board socket reports.
void DataPath::ReportOnline() {
    if (owner_ == nullptr || !IsBoardSocket()) return;
    ControlPath& control = owner_->GetControlPath();
    if (!control.ExchangeDeviceOnline(true)) DP_LOG(LOG_INFO, "Device %d is now online", control.DeviceId());
}

// Only a change from online to offline is logged; repeated failures stay quiet.
void DataPath::ReportOffline() {
    if (owner_ == nullptr || !IsBoardSocket()) return;
    ControlPath& control = owner_->GetControlPath();
    if (control.ExchangeDeviceOnline(false)) DP_LOG(LOG_WARNING, "Device %d is now offline", control.DeviceId());
}

// --- Buffers and options -------------------------------------------------------------------

void DataPath::ClearBuffers() {
    // The transmit buffer is zeroed in full. The chunk and message buffers are zeroed only up to
    // their high-water marks chunkUsed_ and messageUsed_, since no byte past them was written; the
    // message count adds one for its terminating zero and is capped at the allocation.
    std::memset(transmit_.get(), 0, kTransmitBufferSize + 1);
    std::memset(chunk_.get(), 0, chunkUsed_);
    std::memset(message_.get(), 0, std::min(messageUsed_ + 1, kReceiveMessageSize + 1));
    chunkUsed_ = 0;
    messageUsed_ = 0;
}

// These options apply to one transaction only; ProcessRequest clears them on every return.
void DataPath::ClearTransactionOptions() {
    silenced_.clear();
    overrides_.clear();
}

// A silenced code is still returned, but its failure lines are not logged.
bool DataPath::IsSilenced(int32_t code) const {
    return std::find(silenced_.begin(), silenced_.end(), code) != silenced_.end();
}

// A positive per-code count wins, then a positive count under key 0 as a wildcard, else 0 for no
// override. With overrides_ {0: 3, COMM_RETRY: 5}, COMM_RETRY gives 5 and any other code gives 3;
// zero or negative entries are ignored.
int32_t DataPath::OverrideFor(int32_t code) const {
    auto own = overrides_.find(code);
    if (own != overrides_.end() && own->second > 0) return own->second;
    auto any = overrides_.find(0);
    if (any != overrides_.end() && any->second > 0) return any->second;
    return 0;
}

// Copies at most length bytes, stopping at the first zero and showing non-printables as '?'. A
// negative length gives an empty string.
std::string DataPath::TransmitText(int32_t length) const {
    std::string text;
    size_t n = std::min<size_t>(length > 0 ? static_cast<size_t>(length) : 0, kTransmitBufferSize);
    for (size_t i = 0; i < n && transmit_[i] != 0; ++i) text += Shown(static_cast<char>(transmit_[i]));
    return text;
}

// --- Transactions --------------------------------------------------------------------------

int32_t DataPath::ProcessRequest(int32_t kind, void* destination, int32_t length) {
    // kind_ must be set before ExecuteRequest, because SendRequest, ReceiveResponse and the log
    // lines read it.
    kind_ = kind;
    httpMethod_.clear();
    if (kind == PROTOCOL_HTTP) {
        // The method is the text up to the first space or zero, at most 199 bytes; "GET /x
        // HTTP/1.1" gives "GET".
        for (size_t i = 0; i < 199 && i < kTransmitBufferSize && transmit_[i] != 0 && transmit_[i] != ' '; ++i) {
            httpMethod_ += Shown(static_cast<char>(transmit_[i]));
        }
    }
    int32_t result = ExecuteRequest(destination, length);
    if (result != COMM_OK && !IsSilenced(result)) {
        const char* text = GetErrorMessage(result);
        switch (kind) {
            case PROTOCOL_ASCII:
                DP_LOG(LOG_WARNING, "Ascii protocol data send/receive failed with code: %d ('%s') for command '%c'",
                       result, text, Shown(letter_));
                break;
            case PROTOCOL_BINARY:
                DP_LOG(LOG_WARNING, "Binary protocol data send/receive failed with code: %d ('%s')", result, text);
                break;
            case PROTOCOL_HTTP:
                DP_LOG(LOG_WARNING, "HTTP protocol data send/receive failed with code: %d ('%s') for command '%s'",
                       result, text, httpMethod_.c_str());
                break;
            default: DP_LOG(LOG_WARNING, "Protocol data send/receive failed with code: %d ('%s')", result, text); break;
        }
    }
    // Reached on every return, so silenced codes and overrides never carry over to the next
    // request.
    ClearTransactionOptions();
    return result;
}

int32_t DataPath::ExecuteRequest(void* destination, int32_t length) {
    // Every request starts from an empty status, so nothing from the last transaction reaches the
    // upper layer.
    status_ = TransactionStatus{};
    status_.tx.buffer = transmit_.get();
    status_.rx.message = message_.get();
    status_.rx.destination = destination;
    {
        std::lock_guard<std::mutex> guard(linkLock_);
        // Both refusals return COMM_REQUEST_ON_CLOSED and leave transactionRunning_ false; the
        // flag is set only once a request really goes ahead.
        if (!linkOpen_) {
            DP_LOG(LOG_WARNING, "Request rejected because connection was already shutdown");
            return COMM_REQUEST_ON_CLOSED;
        }
        if (!linkAlive_) {
            DP_LOG(LOG_WARNING, "Request rejected because connection is not alive");
            return COMM_REQUEST_ON_CLOSED;
        }
        transactionRunning_ = true;
    }
    const char* word = ProtocolKindWord(kind_);
    DP_LOG(LOG_INFO, "-------------------------------------------");
    DP_END_LINE(LOG_INFO);
    DP_LOG(LOG_INFO, "Starting new request message:");
    switch (kind_) {
        case PROTOCOL_ASCII: DP_LOG(LOG_INFO, "Sending Ascii request command: %s", TransmitText(length).c_str()); break;
        case PROTOCOL_BINARY: DP_LOG(LOG_INFO, "Sending Binary request"); break;
        case PROTOCOL_HTTP: DP_LOG(LOG_INFO, "Sending HTTP request command: %s", httpMethod_.c_str()); break;
        default: DP_LOG(LOG_INFO, "Sending request"); break;
    }

    TcpBridgeUpperLayerInterface* upper = owner_ != nullptr ? owner_->UpperLayer() : nullptr;
    int32_t result = COMM_OK;
    // limit is the attempt budget for retryable codes. COMM_RETRY resets it to the default,
    // COMM_DATA_NOT_AVAILABLE sets its own limit, and an override replaces either.
    int32_t limit = kDefaultAttemptLimit;
    bool dead = false;
    // attempts counts sends, starting at 1. Each pass sends once and reads one reply.
    for (int32_t attempts = 1;; ++attempts) {
        if (attempts > 1) DP_LOG(LOG_INFO, "Retry request on Tx datapath");
        int32_t code = SendRequest(length);
        lastCode_ = code;
        if (upper != nullptr) upper->TxStatus(&status_);
        if (code != COMM_OK) {
            // A failed send is never retried. Host issues and an abort mark the link dead.
            // COMM_NO_ACKNOWLEDGE, COMM_INVALID_INPUT and COMM_TX_TOO_LONG end only this request.
            if (code == COMM_HOST_ISSUES || code == COMM_CONNECTION_ABORTED) {
                dead = true;
                if (code == COMM_CONNECTION_ABORTED) {
                    DP_LOG(LOG_INFO, "Connection aborted on Tx");
                } else {
                    DP_LOG(LOG_INFO, "Host connection issues on Tx");
                }
            } else {
                DP_LOG(LOG_INFO, "Send request failed (Abandon request)");
            }
            result = code;
            break;
        }
        code = ReceiveResponse(destination);
        lastCode_ = code;
        if (upper != nullptr) upper->RxStatus(&status_);
        if (code == COMM_OK) {
            switch (kind_) {
                case PROTOCOL_ASCII:
                    DP_LOG(LOG_INFO, "Rx %s protocol: Response received for request command: %c", word, Shown(letter_));
                    break;
                case PROTOCOL_HTTP:
                    DP_LOG(LOG_INFO, "Rx %s protocol: Response received for request command: %s", word,
                           httpMethod_.c_str());
                    break;
                default: DP_LOG(LOG_INFO, "Rx %s protocol: Response received", word); break;
            }
            result = COMM_OK;
            break;
        }

        // By default only COMM_RETRY and COMM_DATA_NOT_AVAILABLE are retried. COMM_REQUEST_DENIED
        // and the other codes repeat only through an override.
        bool retried = false;
        switch (code) {
            case COMM_RETRY:
                retried = true;
                limit = kDefaultAttemptLimit;
                DP_LOG(LOG_INFO, "Rx %s protocol failed: Retry the request...", word);
                break;
            case COMM_DATA_NOT_AVAILABLE:
                retried = true;
                limit = kDataNotAvailableAttemptLimit;
                DP_LOG(LOG_INFO, "Data not yet available: Retry the request...");
                break;
            case COMM_REQUEST_DENIED:
                DP_LOG(LOG_INFO, "Rx %s protocol failed: Request was denied by service. Retrying...", word);
                break;
            case COMM_RX_TIMEOUT: DP_LOG(LOG_WARNING, "Rx %s protocol: Request timeout on Rx datapath", word); break;
            case COMM_HOST_ISSUES: DP_LOG(LOG_INFO, "Host connection issues on Rx %s protocol", word); break;
            case COMM_OUT_OF_SYNC: DP_LOG(LOG_WARNING, "Rx %s protocol: Out-of-sync on Rx datapath", word); break;
            case COMM_CONNECTION_SHUTDOWN: DP_LOG(LOG_INFO, "Connection shutdown on Rx %s protocol", word); break;
            case COMM_CONNECTION_ABORTED: DP_LOG(LOG_INFO, "Connection aborted on Rx %s protocol", word); break;
            default: DP_LOG(LOG_INFO, "Receive data failed for Rx %s protocol (Abandon request)", word); break;
        }
        // Checked before the overrides, so no override can retry on a stream whose position is
        // lost.
        if (IsDeadLinkCode(code)) {
            // Another attempt on this stream would read the rest of a broken reply.
            dead = true;
            result = code;
            break;
        }
        // Trace with an override of 3 for COMM_REQUEST_DENIED: attempts 1 and 2 sleep and resend;
        // on attempt 3, limit becomes 3, retried is false, and the result is COMM_REQUEST_DENIED.
        // With an override of 3 for COMM_RETRY, attempt 3 instead ends in COMM_RETRIES_FAILED.
        if (int32_t most = OverrideFor(code); most > 0) {
            if (attempts < most) {
                std::this_thread::sleep_for(std::chrono::milliseconds(timings_.retrySpacingMs));
                continue;
            }
            limit = most;
        }
        if (!retried) {
            result = code;
            break;
        }
        // With limit L, attempts 1 to L are made; failing the L-th one gives COMM_RETRIES_FAILED.
        if (attempts < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(timings_.retrySpacingMs));
            continue;
        }
        result = COMM_RETRIES_FAILED;
        break;
    }

    // Checks the last attempt's code, not result, so silencing the underlying code also silences
    // its COMM_RETRIES_FAILED lines.
    if (!IsSilenced(lastCode_)) {
        if (result == COMM_RETRIES_FAILED) {
            const char* text = GetErrorMessage(lastCode_);
            switch (kind_) {
                case PROTOCOL_ASCII:
                    DP_LOG(LOG_WARNING, "All retries have failed for Ascii request: '%c' (due to multiple errors: %s)",
                           Shown(letter_), text);
                    break;
                case PROTOCOL_BINARY:
                    DP_LOG(LOG_WARNING, "All retries have failed for Binary request (due to multiple errors: %s)",
                           text);
                    break;
                case PROTOCOL_HTTP:
                    DP_LOG(LOG_WARNING, "All retries have failed for HTTP request: '%s' (due to multiple errors: %s)",
                           httpMethod_.c_str(), text);
                    break;
                default:
                    DP_LOG(LOG_WARNING, "All retries have failed for request message (due to multiple errors: %s)",
                           text);
                    break;
            }
        }
        if (result == COMM_RETRIES_FAILED && lastCode_ == COMM_DATA_NOT_AVAILABLE) {
            // limit is the attempt count that ran out.
            DP_LOG(LOG_WARNING, "Data is still not available for polling even after %d retries...", limit);
        }
    }

    // The upper layer sees the last attempt's code here, not COMM_RETRIES_FAILED.
    status_.result = lastCode_;
    status_.kind = kind_;
    status_.state = state_;
    if (upper != nullptr) upper->RequestComplete(&status_);
    // The death mark and clearing transactionRunning_ happen in one locked step, so a reader never
    // sees the transaction finished while the link still looks alive.
    std::lock_guard<std::mutex> guard(linkLock_);
    // A request that a close cut short says nothing about the peer.
    if (dead && linkAlive_ && linkOpen_) DieLocked(lastCode_);
    transactionRunning_ = false;
    return result;
}

// Fills the transmit status, then sends the whole buffer in one call. A binary request of 64 bytes
// or more is split into a 64-byte header and a payload: 100 bytes give 64 and 36. Any other
// request counts entirely as header, for example ASCII with 5 bytes gives 5 and 0.
int32_t DataPath::SendRequest(int32_t length) {
    TransmitStatus& tx = status_.tx;
    tx.buffer = transmit_.get();
    tx.letter = letter_;
    tx.kind = kind_;
    uint32_t total = length > 0 ? static_cast<uint32_t>(length) : 0;
    tx.totalLength = total;
    bool binary = kind_ == PROTOCOL_BINARY && total >= 64;
    tx.headerLength = binary ? 64 : total;
    tx.payloadLength = binary ? total - 64 : 0;

    int32_t code = COMM_OK;
    // AWAITING survives only when a send succeeded and no ReceiveResponse followed. Such a send is
    // refused with COMM_NO_ACKNOWLEDGE, and the state moves to SENDING, so the next request goes
    // through.
    if (state_ == TRANSACTION_AWAITING) {
        if (logger_ != nullptr) {
            logger_->LogLine(LOG_ERROR,
                             "Incorrect request: trying to send a request without waiting the acknowledge "
                             "for the previous request");
        }
        state_ = TRANSACTION_SENDING;
        code = COMM_NO_ACKNOWLEDGE;
    } else {
        state_ = TRANSACTION_SENDING;
        // The sign is checked before the size; total was already clamped to 0 for a negative
        // length.
        if (length < 0) {
            DP_LOG(LOG_ERROR, "Invalid Tx message length: %d", length);
            code = COMM_INVALID_INPUT;
        } else if (total > kTransmitBufferSize) {
            DP_LOG(LOG_ERROR, "Dropping Tx message too long");
            code = COMM_TX_TOO_LONG;
        }
    }
    if (code == COMM_OK) {
        SocketResult r = socket_.Send(transmit_.get(), total);
        if (!r.ok()) {
            state_ = TRANSACTION_SENDING;
            // An abort marks the board offline and gives COMM_CONNECTION_ABORTED; any other send
            // error gives COMM_HOST_ISSUES. ExecuteRequest treats both as a dead link.
            if (r.kind == SocketErrorKind::kAborted) {
                switch (kind_) {
                    case PROTOCOL_ASCII:
                        DP_LOG(LOG_WARNING, "Connection aborted for Ascii protocol on Tx datapath for command '%c'",
                               Shown(letter_));
                        break;
                    case PROTOCOL_BINARY:
                        DP_LOG(LOG_WARNING, "Connection aborted for Binary protocol on Tx datapath");
                        break;
                    case PROTOCOL_HTTP:
                        DP_LOG(LOG_WARNING, "Connection aborted for HTTP protocol on Tx datapath for command '%s'",
                               httpMethod_.c_str());
                        break;
                    default: DP_LOG(LOG_WARNING, "Connection aborted on Tx datapath"); break;
                }
                ReportOffline();
                code = COMM_CONNECTION_ABORTED;
            } else {
                switch (kind_) {
                    case PROTOCOL_ASCII:
                        DP_LOG(
                            LOG_WARNING,
                            "Send request failed for Ascii protocol on Tx datapath with error code %d for command '%c'",
                            r.errorCode, Shown(letter_));
                        break;
                    case PROTOCOL_BINARY:
                        DP_LOG(LOG_WARNING, "Send request failed for Binary protocol on Tx datapath with error code %d",
                               r.errorCode);
                        break;
                    case PROTOCOL_HTTP:
                        DP_LOG(
                            LOG_WARNING,
                            "Send request failed for HTTP protocol on Tx datapath with error code %d for command '%s'",
                            r.errorCode, httpMethod_.c_str());
                        break;
                    default:
                        DP_LOG(LOG_WARNING, "Send request failed on Tx datapath with error code %d", r.errorCode);
                        break;
                }
                code = COMM_HOST_ISSUES;
            }
        } else {
            if (kind_ == PROTOCOL_ASCII) {
                DP_LOG(LOG_INFO, "Request '%c' sent for Ascii protocol on Tx datapath", Shown(letter_));
            } else if (kind_ == PROTOCOL_BINARY) {
                DP_LOG(LOG_INFO, "Request sent for Binary protocol on Tx datapath");
            }
            // sendTime_ starts the reply deadline that ReceiveResponse measures.
            state_ = TRANSACTION_AWAITING;
            sendTime_ = Clock::now();
        }
    }
    tx.result = code;
    tx.state = state_;
    return code;
}

// Reads one HTTP reply without sending anything. It resets status_, and it does not report to the
// upper layer; ReportTxStatus is separate. When httpReplyMs is below kEarlyReplyMs, max(0, ...)
// places sendTime_ at now, so the full httpReplyMs applies.
int32_t DataPath::ReceiveReplyAfterFailedSend() {
    kind_ = PROTOCOL_HTTP;
    status_ = TransactionStatus{};
    status_.tx.buffer = transmit_.get();
    status_.rx.message = message_.get();
    // The reply is either here already or not coming: the deadline counts as if the request
    // had gone out all but kEarlyReplyMs before.
    sendTime_ = Clock::now() - std::chrono::milliseconds(std::max(0, timings_.httpReplyMs - kEarlyReplyMs));
    const int32_t code = ReceiveResponse(nullptr);
    status_.result = code;
    status_.kind = kind_;
    status_.state = state_;
    return code;
}

// Hands the current status_ to the upper layer's TxStatus when one is attached.
void DataPath::ReportTxStatus() {
    TcpBridgeUpperLayerInterface* upper = owner_ != nullptr ? owner_->UpperLayer() : nullptr;
    if (upper != nullptr) upper->TxStatus(&status_);
}

// Only logs, by socket error kind and by protocol. The code for the caller comes from
// SocketFailureCode.
void DataPath::LogReceiveError(const SocketResult& r) {
    const char* method = httpMethod_.c_str();
    char letter = Shown(letter_);
    switch (r.kind) {
        case SocketErrorKind::kAborted:
            switch (kind_) {
                case PROTOCOL_ASCII:
                    DP_LOG(LOG_WARNING, "Connection aborted for Ascii protocol on Rx datapath for command '%c'",
                           letter);
                    break;
                case PROTOCOL_BINARY:
                    DP_LOG(LOG_WARNING, "Connection aborted for Binary protocol on Rx datapath");
                    break;
                case PROTOCOL_HTTP:
                    DP_LOG(LOG_WARNING, "Connection aborted for HTTP protocol on Rx datapath for command '%s'", method);
                    break;
                default: DP_LOG(LOG_WARNING, "Connection aborted on Rx datapath"); break;
            }
            break;
        case SocketErrorKind::kPeerClosed:
            switch (kind_) {
                case PROTOCOL_ASCII:
                    DP_LOG(LOG_WARNING,
                           "Connection closed by the service for Ascii protocol on Rx datapath for command '%c'",
                           letter);
                    break;
                case PROTOCOL_BINARY:
                    DP_LOG(LOG_WARNING, "Connection closed by the service for Binary protocol on Rx datapath");
                    break;
                case PROTOCOL_HTTP:
                    DP_LOG(LOG_WARNING,
                           "Connection closed by the service for HTTP protocol on Rx datapath for command '%s'",
                           method);
                    break;
                default: DP_LOG(LOG_WARNING, "Connection closed by the service on Rx datapath"); break;
            }
            break;
        case SocketErrorKind::kShutdown:
            switch (kind_) {
                case PROTOCOL_ASCII:
                    DP_LOG(LOG_WARNING,
                           "Request not allowed for Ascii protocol on Rx datapath because the connection was already "
                           "shutdown (last command '%c')",
                           letter);
                    break;
                case PROTOCOL_BINARY:
                    DP_LOG(LOG_WARNING,
                           "Request not allowed for Binary protocol on Rx datapath because the connection was already "
                           "shutdown");
                    break;
                case PROTOCOL_HTTP:
                    DP_LOG(LOG_WARNING,
                           "Request not allowed for HTTP protocol on Rx datapath because the connection was already "
                           "shutdown (last command '%s')",
                           method);
                    break;
                default:
                    DP_LOG(LOG_WARNING,
                           "Request not allowed on Rx datapath because the connection was already shutdown");
                    break;
            }
            break;
        case SocketErrorKind::kTimedOut:
            switch (kind_) {
                case PROTOCOL_ASCII:
                    DP_LOG(LOG_WARNING, "Ascii protocol socket timeout on Rx datapath for command '%c'", letter);
                    break;
                case PROTOCOL_BINARY: DP_LOG(LOG_WARNING, "Binary protocol socket timeout on Rx datapath"); break;
                case PROTOCOL_HTTP:
                    DP_LOG(LOG_WARNING, "HTTP protocol socket timeout on Rx datapath for command '%s'", method);
                    break;
                default: DP_LOG(LOG_WARNING, "Protocol socket timeout on Rx datapath"); break;
            }
            break;
        default:
            switch (kind_) {
                case PROTOCOL_ASCII:
                    DP_LOG(LOG_WARNING,
                           "Receive failed for Ascii protocol on Rx datapath with error code %d for command '%c'",
                           r.errorCode, letter);
                    break;
                case PROTOCOL_BINARY:
                    DP_LOG(LOG_WARNING, "Receive failed for Binary protocol on Rx datapath with error code %d",
                           r.errorCode);
                    break;
                case PROTOCOL_HTTP:
                    DP_LOG(LOG_WARNING,
                           "Receive failed for HTTP protocol on Rx datapath with error code %d for command '%s'",
                           r.errorCode, method);
                    break;
                default: DP_LOG(LOG_WARNING, "Receive failed on Rx datapath with error code %d", r.errorCode); break;
            }
            break;
    }
}

// Examines the acknowledge byte at the front of a reply's first chunk. Returns 1 when the
// chunk (from `data` on) carries the reply, 2 when every byte was dropped, or 0 / a code when the
// acknowledge ends the transaction.
int32_t DataPath::HandleAcknowledge(Framing& f, const uint8_t*& data, size_t& size) {
    (void)f;
    // ASCII letters outside this set have no acknowledge rules. They end the transaction as
    // COMM_UNEXPECTED, with the first byte kept as the acknowledge.
    const char letter = letter_;
    if (kind_ == PROTOCOL_ASCII && std::strchr("kbrlmpwW", letter) == nullptr) {
        DP_LOG(LOG_INFO, "Unknown request: '%c'", Shown(letter));
        acknowledge_ = size > 0 ? static_cast<char>(data[0]) : 0;
        return COMM_UNEXPECTED;
    }
    // Tries each leading byte in turn. A byte that fits no rule for the letter is dropped and the
    // next one is tried; '?' at any point means out of sync.
    while (size > 0) {
        const char ack = static_cast<char>(data[0]);
        acknowledge_ = ack;
        if (ack == '?') {
            DP_LOG(LOG_INFO, "Out of sync (TCP Bridge didn't understand the request: '%c')", Shown(letter));
            return COMM_OUT_OF_SYNC;
        }
        // A binary request accepts only '0' and never returns 1, so its whole reply is the
        // acknowledge byte.
        if (kind_ == PROTOCOL_BINARY) {
            if (ack == '0') {
                DP_LOG(LOG_INFO, "Write request acknowledged (for the request: '%c')", Shown(letter));
                return COMM_OK;
            }
        } else {
            switch (letter) {
                case 'k':
                    if (ack == 'k') {
                        DP_LOG(LOG_INFO, "Keep-alive request acknowledged");
                        return COMM_OK;
                    }
                    break;
                case 'b':
                    if (ack == 'b') {
                        DP_LOG(LOG_INFO, "Set bulk mode request acknowledged");
                        return COMM_OK;
                    }
                    break;
                case 'r':
                    if (ack == 'r') {
                        DP_LOG(LOG_INFO, "Set realtime mode request acknowledged");
                        return COMM_OK;
                    }
                    break;
                case 'l':
                    if (ack == 'x') {
                        DP_LOG(LOG_INFO, "Request (set the data length we want to receive) acknowledged");
                        return COMM_OK;
                    }
                    break;
                case 'm':
                    // Returns 1 with data still pointing at the 'd', so the acknowledge byte
                    // becomes the first byte of the message. That is why kMetadataHeaderLength
                    // counts it and FrameMetadata copies from offset 1.
                    if (ack == 'd') return 1;
                    if (ack == 'x') {
                        DP_LOG(LOG_INFO, "Data info failed (some board issue occurred for the request: '%c')", letter);
                        return COMM_RETRY;
                    }
                    break;
                case 'p':
                    if (ack == 'd') return 1;
                    if (ack == 'x') {
                        DP_LOG(LOG_INFO, "Retry: Response '%c' received for Request '%c'", ack, letter);
                        return COMM_DATA_NOT_AVAILABLE;
                    }
                    break;
                default:  // 'w', 'W'
                    if (ack == 'd') {
                        DP_LOG(LOG_INFO, "Write request allowed (for the request: '%c')", letter);
                        return COMM_OK;
                    }
                    if (ack == 'x') {
                        DP_LOG(LOG_INFO, "Write is not possible now (for the request: '%c')", letter);
                        return COMM_REQUEST_DENIED;
                    }
                    break;
            }
        }
        if (letter == 'l' || letter == 'm') {
            DP_LOG(LOG_INFO, "Drop unexpected response '%c' (for request: '%c')", Shown(ack), Shown(letter));
        } else {
            DP_LOG(LOG_INFO, "Drop unexpected response '%c' (for the request: '%c')", Shown(ack), Shown(letter));
        }
        ++data;
        --size;
    }
    // Every byte was dropped; ReceiveResponse goes on to read the next chunk.
    return 2;
}

// Appends data after f.total and writes a terminating zero. With total 10 and size 5, bytes go to
// 10 to 14 and the zero to 15. The extra allocated byte keeps the zero inside the buffer when the
// message is full. messageUsed_ tracks the highest count for ClearBuffers.
int32_t DataPath::AppendChunk(Framing& f, const uint8_t* data, size_t size) {
    if (f.total + size > kReceiveMessageSize) {
        DP_LOG(LOG_ERROR, "Dropping Rx message too long");
        return COMM_RX_TOO_LONG;
    }
    std::memcpy(message_.get() + f.total, data, size);
    f.total += size;
    message_[f.total] = 0;
    messageUsed_ = std::max(messageUsed_, f.total);
    return COMM_OK;
}

// Searches only from searchFrom and keeps the last 3 bytes for the next pass, so a blank line
// split across chunks is still found. If a 100-byte first chunk ends in "\r\n\r", searchFrom
// becomes 97; the next chunk's "\n" then matches at 97, giving headerLength 101.
int32_t DataPath::FrameHttp(Framing& f) {
    if (f.headerFound) return COMM_OK;
    const char* text = reinterpret_cast<const char*>(message_.get());
    size_t from = f.searchFrom;
    for (size_t i = from; i + 4 <= f.total; ++i) {
        if (std::memcmp(text + i, "\r\n\r\n", 4) == 0) {
            f.headerFound = true;
            f.headerLength = static_cast<uint32_t>(i + 4);
            break;
        }
    }
    if (!f.headerFound) {
        f.searchFrom = f.total >= 3 ? f.total - 3 : 0;
        return COMM_OK;
    }
    uint64_t body = 0;
    // A header without Content-Length ends the reply with COMM_HTTP_NO_CONTENT_LENGTH, which is
    // not a dead-link code.
    if (!ParseContentLength(text, f.headerLength, body)) return COMM_HTTP_NO_CONTENT_LENGTH;
    DP_LOG(LOG_INFO, "HTTP Body Length read from header: %llu bytes", static_cast<unsigned long long>(body));
    // headerLength cannot exceed total, which cannot exceed kReceiveMessageSize, so the
    // subtraction cannot wrap. The body is compared with the room left after the header.
    if (body > kReceiveMessageSize - f.headerLength) {
        DP_LOG(LOG_ERROR, "Dropping Rx message too long");
        return COMM_RX_TOO_LONG;
    }
    f.payloadLength = static_cast<uint32_t>(body);
    // The reply is whole once header plus body has arrived; a 101-byte header with a 20-byte body
    // gives 121.
    f.expected = f.headerLength + body;
    f.expectedKnown = true;
    return COMM_OK;
}

// Waits until the acknowledge byte and the whole block are in. Then, once per reply, it copies the
// block, logs it, updates the drop counters and sets the expected length. previousDropped_ keeps
// the earlier service count, so the change between replies can be read.
int32_t DataPath::FrameMetadata(Framing& f) {
    if (f.headerFound || f.total < kMetadataHeaderLength) return COMM_OK;
    f.headerFound = true;
    f.carriedMetadata = true;
    std::memcpy(metadata_.get(), message_.get() + 1, kServiceMetadataSize);
    metadataPresent_ = true;
    status_.rx.metadata = metadata_.get();
    PrintMetadata(metadata_.get());
    ServiceMetadata m = ServiceMetadata::Decode(metadata_.get());
    DP_LOG(LOG_INFO, "Packet Length read from metadata: %u bytes", m.packetLength);
    previousDropped_.store(dropped_.load());
    dropped_.store(m.serviceDropped);
    mcuDropped_.store(m.mcuDropped);
    f.payloadLength = m.packetLength;
    // The payload length comes from the block. A packetLength of 0 makes the reply complete as
    // soon as the block has arrived.
    f.expected = kMetadataHeaderLength + static_cast<uint64_t>(m.packetLength);
    f.expectedKnown = true;
    if (f.expected > kReceiveMessageSize) {
        DP_LOG(LOG_ERROR, "Dropping Rx message too long");
        return COMM_RX_TOO_LONG;
    }
    return COMM_OK;
}

// The metadata pointer is set only when a block was taken. The metadata offset and length describe
// the reply layout of 'm' and 'p' even when the block never arrived. expectedLength is clamped to
// 32 bits.
void DataPath::FillReceiveStatus(const Framing& f, int32_t code) {
    ReceiveStatus& rx = status_.rx;
    rx.result = code;
    rx.state = state_;
    rx.acknowledge = acknowledge_;
    rx.message = message_.get();
    rx.metadata = f.carriedMetadata ? metadata_.get() : nullptr;
    rx.expectedLength = static_cast<uint32_t>(std::min<uint64_t>(f.expected, UINT32_MAX));
    rx.metadataOffset = f.withMetadata ? 1 : 0;
    rx.metadataLength = f.withMetadata ? static_cast<uint32_t>(kServiceMetadataSize) : 0;
    rx.headerLength = f.headerLength;
    rx.payloadLength = f.payloadLength;
    rx.receivedLength = static_cast<uint32_t>(f.total);
}

// The state stays FAILED unless the loop ends in COMM_OK. headerLength starts at 0 for HTTP,
// because FrameHttp sets it later.
int32_t DataPath::ReceiveResponse(void* destination) {
    state_ = TRANSACTION_FAILED;
    acknowledge_ = 0;
    status_.rx = ReceiveStatus{};
    status_.rx.destination = destination;
    Framing f;
    f.http = kind_ == PROTOCOL_HTTP;
    f.withMetadata = !f.http && kind_ == PROTOCOL_ASCII && HasMetadataReply(letter_);
    f.headerLength = f.http ? 0 : f.withMetadata ? kMetadataHeaderLength : 1;
    const bool board = IsBoardSocket();
    // A board reply uses boardReplyMs, which is extended with each chunk; any other reply uses
    // httpReplyMs.
    long long deadline = board ? timings_.boardReplyMs : timings_.httpReplyMs;
    const char letter = Shown(letter_);
    const char* method = httpMethod_.c_str();

    int32_t code = COMM_OK;
    for (;;) {
        // Measured from sendTime_, so the deadline covers the whole reply, not each read.
        long long elapsed = MillisecondsSince(sendTime_);
        if (elapsed > deadline) {
            switch (kind_) {
                case PROTOCOL_ASCII:
                    DP_LOG(LOG_WARNING, "Ascii protocol reply timeout on Rx datapath for command '%c'", letter);
                    break;
                case PROTOCOL_BINARY: DP_LOG(LOG_WARNING, "Binary protocol reply timeout on Rx datapath"); break;
                case PROTOCOL_HTTP:
                    DP_LOG(LOG_WARNING, "HTTP protocol reply timeout on Rx datapath for command '%s'", method);
                    break;
                default: DP_LOG(LOG_WARNING, "Protocol reply timeout on Rx datapath"); break;
            }
            code = COMM_RX_TIMEOUT;
            break;
        }
        // Waits until one millisecond past the deadline, and at least 1 ms: with deadline 3000 and
        // 2990 elapsed, the wait is 11.
        int32_t wait = static_cast<int32_t>(std::max<long long>(1, deadline - elapsed + 1));
        SocketResult r = socket_.Receive(chunk_.get(), kReceiveChunkSize, wait);
        if (!r.ok()) {
            // A read time-out goes back to the loop top, where the deadline check decides whether
            // it is COMM_RX_TIMEOUT.
            if (r.kind == SocketErrorKind::kTimedOut) continue;  // the deadline above decides
            LogReceiveError(r);
            // The board went away; a local shutdown or another error says nothing about it.
            if (r.kind == SocketErrorKind::kAborted || r.kind == SocketErrorKind::kPeerClosed) ReportOffline();
            code = SocketFailureCode(r.kind);
            break;
        }
        // High-water mark, so ClearBuffers zeroes only bytes that were written.
        chunkUsed_ = std::max(chunkUsed_, r.bytes);
        if (board) {
            // Each chunk from a board adds chunkExtensionMs, so a long reply that keeps arriving
            // is not cut off.
            deadline += timings_.chunkExtensionMs;
            ReportOnline();
        }
        DP_LOG(LOG_INFO, "Response: received %d bytes", static_cast<int>(r.bytes));

        const uint8_t* data = chunk_.get();
        size_t size = r.bytes;
        // The acknowledge check runs only until a chunk is accepted, and never for HTTP.
        if (!f.http && !f.accepted) {
            int32_t verdict = HandleAcknowledge(f, data, size);
            if (verdict == 2) continue;  // only unexpected bytes so far
            // The verdict ends the transaction: COMM_OK for a one-byte acknowledge, or a failure
            // code. The message then holds only the acknowledge byte, and expected is set to 1.
            if (verdict != 1) {
                code = verdict;
                f.total = 0;
                if (size > 0) AppendChunk(f, data, 1);
                f.expected = 1;
                break;
            }
        }
        f.accepted = true;
        if (letter_ == 'p' && !f.http) DP_LOG(LOG_INFO, "Data chunk received: %u bytes", static_cast<unsigned>(size));
        // Appends the chunk from data on, which for 'm' and 'p' includes the 'd' acknowledge.
        code = AppendChunk(f, data, size);
        if (code == COMM_OK) code = f.http ? FrameHttp(f) : FrameMetadata(f);
        if (code != COMM_OK) break;
        if (f.expectedKnown) {
            if (logger_ != nullptr) {
                logger_->LogLine(LOG_DEBUG, "Data payload received so far: %u bytes",
                                 static_cast<unsigned>(f.total - std::min<size_t>(f.total, f.headerLength)));
                logger_->LogLine(LOG_DEBUG,
                                 "Total bytes received including the Header (Ack byte and Metadata): %u bytes",
                                 static_cast<unsigned>(f.total));
            }
            // Uses >=, so bytes past expected that came in the same chunk stay in the message and
            // count in receivedLength.
            if (f.total >= f.expected) {
                DP_LOG(LOG_INFO, "Expected Rx message was entirely received: %u bytes", static_cast<unsigned>(f.total));
                code = COMM_OK;
                break;
            }
        }
    }
    state_ = code == COMM_OK ? TRANSACTION_DONE : TRANSACTION_FAILED;
    FillReceiveStatus(f, code);
    return code;
}

// --- Metadata dump -------------------------------------------------------------------------

void DataPath::PrintMetadata(const uint8_t* block) {
    // Gathers the dump in one buffer taken from the logger and flushes it once at the end. It
    // prints the raw bytes first, then the decoded fields.
    if (logger_ == nullptr || block == nullptr) return;
    LoggerInterface& log = *logger_;
    int ch = log.AcquireBuffer();
    log.BufferAppend(ch, LOG_DEBUG, "Metadata:");
    for (size_t i = 0; i < kServiceMetadataSize; ++i) {
        // Starts a row every 8 bytes, prefixed by its offset: 0x00, 0x08 and so on.
        if (i % 8 == 0) {
            log.BufferNewLine(ch, LOG_DEBUG);
            log.BufferAppend(ch, LOG_DEBUG, "0x%02x: ", static_cast<unsigned>(i));
        }
        log.BufferAppend(ch, LOG_DEBUG, "0x%02x ", block[i]);
    }
    log.BufferNewLine(ch, LOG_DEBUG);
    ServiceMetadata m = ServiceMetadata::Decode(block);
    log.BufferAppendLine(ch, LOG_DEBUG, "Service Metadata interpretation:");
    log.BufferAppendLine(ch, LOG_DEBUG, "  |- board type: 0x%02x", m.boardType);
    log.BufferAppendLine(ch, LOG_DEBUG, "  |- board capabilities: 0x%08x", m.boardCapabilities);
    log.BufferAppendLine(ch, LOG_DEBUG, "  |- active module: 0x%02x", m.activeModule);
    log.BufferAppendLine(ch, LOG_DEBUG, "  |- active slot: 0x%02x", m.activeSlot);
    log.BufferAppendLine(ch, LOG_DEBUG, "  |- packet Length: %d", static_cast<int>(m.packetLength));
    log.BufferAppendLine(ch, LOG_DEBUG, "  |- packet Type: 0x%02x", m.packetType);
    log.BufferAppendLine(ch, LOG_DEBUG, "  |- sample Rate/Period: %d", m.sampleRate);
    // One line for each of the four sample lengths.
    for (int i = 0; i < 4; ++i) log.BufferAppendLine(ch, LOG_DEBUG, "  |- sample Length %d: %d", i, m.sampleLength[i]);
    log.BufferAppendLine(ch, LOG_DEBUG, "  |- MCU dropped data flag: %d", m.mcuDropped);
    log.BufferAppendLine(ch, LOG_DEBUG, "  |- Service dropped bytes: %d", static_cast<int>(m.serviceDropped));
    log.BufferAppendLine(ch, LOG_DEBUG, "  |- Service buffer level: %d%%", m.serviceBufferLevel);
    log.BufferAppendLine(ch, LOG_DEBUG, "  |- Max MCU TX buffer level: %d%%", m.maxMcuTxLevel);
    log.BufferAppendLine(ch, LOG_DEBUG, "  |- Max MCU RX buffer level: %d%%", m.maxMcuRxLevel);
    log.BufferNewLine(ch, LOG_DEBUG);
    log.FlushBuffer(ch, LOG_DEBUG);
}

}  // namespace qvtr
