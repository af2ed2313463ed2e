// The request and response engine of the one data socket: a board's socket or the service's
// HTTP socket. One transaction at a time, run by the request pump's thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dal/link/device_lists.h"
#include "dal/link/devinfo_extractor.h"
#include "dal/link/transaction_status.h"
#include "platform/tcp_socket.h"

namespace qvtr {

class LoggerInterface;
class TcpBridge;

// Fixed values of the protocol, settable so that tests can run quickly.
struct DataPathTimings {
    int32_t boardReplyMs = 5000;    // reply deadline after the send on a board socket
    int32_t httpReplyMs = 10000;    // ... on the HTTP socket
    int32_t chunkExtensionMs = 10;  // each received chunk on a board socket extends the deadline
    int32_t retrySpacingMs = 100;   // pause before another attempt
    int32_t closePollMs = 10;       // CloseSocket's poll while the pump is busy
};

// Finds "Content-Length:" (any letter case) at the start of a header line within the first
// `length` bytes of an HTTP header and takes the digits after it. False when there is no such
// line; a value too large for 64 bits reads as the largest value.
bool ParseContentLength(const char* text, size_t length, uint64_t& bodyLength);

class DataPath {
public:
    static constexpr size_t kTransmitBufferSize = 5000;
    static constexpr size_t kReceiveChunkSize = 65536;
    static constexpr size_t kReceiveMessageSize = 2100000;
    static constexpr int32_t kDefaultAttemptLimit = 5;
    static constexpr int32_t kDataNotAvailableAttemptLimit = 100;

    explicit DataPath(TcpBridge* owner);
    virtual ~DataPath();
    DataPath(const DataPath&) = delete;
    DataPath& operator=(const DataPath&) = delete;

    void SetLogger(LoggerInterface* logger);
    LoggerInterface* Logger() const { return logger_; }
    DevinfoExtractor& Extractor() { return *extractor_; }
    void SetTimings(const DataPathTimings& timings) { timings_ = timings; }
    const DataPathTimings& Timings() const { return timings_; }

    // The text of a link code; codes outside the table read as "Unknown error".
    const char* GetErrorMessage(int32_t code) const;

    // --- The link ---------------------------------------------------------------------------
    // Takes an opened socket; the link is then open and alive with a fresh transaction state.
    void OpenLink(vrl::platform::TcpSocket socket);
    // For the pump during its pass: puts a new connection in place of the one a transaction
    // found dead, as OpenLink does. False (the socket is dropped) when the link is being closed.
    bool ReopenLink(vrl::platform::TcpSocket socket);
    // Closes the link: refuses further transactions, cuts the pump's request short (it fails at
    // once, without marking the link dead), waits until the pump has let it go, forgets the
    // metadata and closes the socket. The HTTP flag is the caller's.
    int32_t CloseSocket();
    bool IsLinkOpen() const;
    bool IsLinkAlive() const;
    // The code of the transaction that found the link dead; 0 while it lives or when it was
    // marked dead without one.
    int32_t DeathCode() const;
    // Open and alive, read as one.
    bool IsLinkUsable() const;
    // Gives the link up after an exchange that left the connection out of step; code says why
    // (a link that is dead already keeps the code it died with).
    void MarkLinkDead(int32_t code);
    // The code the HTTP link died with, once: 0 when it did not die since it was opened, or
    // when that was told already. A new connection (OpenLink, ReopenLink) forgets it.
    int32_t TakeHttpLossCode();
    void SetHttpLink(bool on) { httpLink_.store(on); }
    bool IsHttpLink() const { return httpLink_.load(); }
    // The pump's test at the start of a pass: true (and pump busy set) only when the link is
    // open, alive and the pump not already busy.
    bool TryBeginPump();
    void EndPump();
    bool IsPumpBusy() const;
    bool IsTransactionRunning() const;

    // --- Transactions -----------------------------------------------------------------------
    // The request to send; always NUL-terminated behind its 5000 bytes.
    uint8_t* TransmitBuffer() { return transmit_.get(); }
    const uint8_t* ReceiveMessage() const { return message_.get(); }
    // Empties the transmit buffer, the receive chunk and the receive message, so that a reply
    // is followed by zero bytes and can be read as text.
    void ClearBuffers();
    void SetRequestLetter(char letter) { letter_ = letter; }
    char RequestLetter() const { return letter_; }
    void SetKind(int32_t kind) { kind_ = kind; }
    int32_t Kind() const { return kind_; }
    void SetState(int32_t state) { state_ = state; }
    int32_t State() const { return state_; }

    // One whole transaction of `kind` for the prepared transmit buffer; logs a failure unless
    // its code is silenced, then forgets the silenced codes and the retry overrides.
    int32_t ProcessRequest(int32_t kind, void* destination, int32_t length);
    // One transaction with its retries (COMM_RETRIES_FAILED after exhausted retries).
    int32_t ExecuteRequest(void* destination, int32_t length);
    // Sends the transmit buffer: 0, COMM_CONNECTION_ABORTED, COMM_HOST_ISSUES, COMM_NO_ACKNOWLEDGE,
    // COMM_TX_TOO_LONG (or COMM_INVALID_INPUT for a negative length).
    int32_t SendRequest(int32_t length);
    // Receives and frames one reply.
    int32_t ReceiveResponse(void* destination);
    // After a send on the HTTP socket failed: the reply the service gave before it stopped
    // reading (an HTTP server answers a request it refuses, such as one too large, before it has
    // read it whole, and closes), waited for no longer than kEarlyReplyMs. COMM_OK with Status()
    // holding that whole reply, else the receive's failure.
    int32_t ReceiveReplyAfterFailedSend();
    static constexpr int32_t kEarlyReplyMs = 1000;
    // Hands the current status to the upper layer's TxStatus (for sends made without a whole
    // transaction).
    void ReportTxStatus();

    const TransactionStatus& Status() const { return status_; }
    int32_t LastCode() const { return lastCode_; }
    // The request pump forgets the code at the start of each pass.
    void ResetLastCode() { lastCode_ = 0; }

    // For the next transaction only: codes whose failure lines are not logged, and code ->
    // most attempts (key 0: any code).
    void SilenceCode(int32_t code) { silenced_.push_back(code); }
    void SetRetryOverride(int32_t code, int32_t attempts) { overrides_[code] = attempts; }
    void ClearTransactionOptions();

    // --- Metadata and drop tracking ---------------------------------------------------------
    const uint8_t* MetadataBlock() const { return metadata_.get(); }
    bool HasMetadata() const { return metadataPresent_; }
    uint32_t PreviousDropped() const { return previousDropped_.load(); }
    uint32_t Dropped() const { return dropped_.load(); }
    uint8_t McuDropped() const { return mcuDropped_.load(); }
    void PrintMetadata(const uint8_t* block);

    // --- Device lists -----------------------------------------------------------------------
    DeviceLists& Lists() { return lists_; }
    const DeviceLists& Lists() const { return lists_; }
    int32_t ParseDeviceList(const char* text) { return lists_.ParseDeviceList(text); }
    void parse_response(int32_t id, const char* text) { lists_.parse_response(id, text); }
    void ClearDeviceLists() { lists_.ClearDeviceLists(); }
    void PublishDeviceLists() { lists_.PublishDeviceLists(); }
    int32_t FindBoardIndex(int32_t id) const { return lists_.FindBoardIndex(id); }
    int32_t GetBoardPort(int32_t id) const { return lists_.GetBoardPort(id); }
    int32_t GetDeviceDescription(int32_t id, std::string& out) const { return lists_.GetDeviceDescription(id, out); }
    int32_t GetDeviceSerial(int32_t id, std::string& out) const { return lists_.GetDeviceSerial(id, out); }
    int32_t FindDeviceBySerial(const std::string& serial, std::string& path, bool& isBootloader) const {
        return lists_.FindDeviceBySerial(serial, path, isBootloader);
    }

private:
    using Clock = std::chrono::steady_clock;

    struct Framing;  // the receive loop's progress through one reply

    bool IsBoardSocket() const { return !httpLink_.load(); }
    // The socket and a fresh link state; the link lock is held.
    void TakeSocketLocked(vrl::platform::TcpSocket socket);
    // The link is dead from now on; the link lock is held.
    void DieLocked(int32_t code);
    bool IsSilenced(int32_t code) const;
    int32_t OverrideFor(int32_t code) const;
    void ReportOffline();
    void ReportOnline();
    int32_t HandleAcknowledge(Framing& f, const uint8_t*& data, size_t& size);
    int32_t AppendChunk(Framing& f, const uint8_t* data, size_t size);
    int32_t FrameHttp(Framing& f);
    int32_t FrameMetadata(Framing& f);
    void FillReceiveStatus(const Framing& f, int32_t code);
    void LogReceiveError(const vrl::platform::SocketResult& r);
    std::string TransmitText(int32_t length) const;

    TcpBridge* owner_;
    LoggerInterface* logger_ = nullptr;
    std::unique_ptr<DevinfoExtractor> extractor_;
    DeviceLists lists_;
    DataPathTimings timings_;

    vrl::platform::TcpSocket socket_;
    std::atomic<bool> httpLink_{false};
    char letter_ = 0;
    char acknowledge_ = 0;
    std::string httpMethod_;
    int32_t state_ = TRANSACTION_IDLE;
    int32_t kind_ = PROTOCOL_NONE;
    std::unique_ptr<uint8_t[]> metadata_;
    bool metadataPresent_ = false;
    Clock::time_point sendTime_{};

    mutable std::mutex linkLock_;
    bool transactionRunning_ = false;
    bool pumpBusy_ = false;
    bool linkOpen_ = false;
    bool linkAlive_ = false;
    int32_t deathCode_ = 0;
    bool httpLossUntold_ = false;  // the HTTP link died and nobody was told its code yet

    // Written by the pump, read by the single-shot loop on a job thread.
    std::atomic<uint32_t> previousDropped_{0};
    std::atomic<uint32_t> dropped_{0};
    std::atomic<uint8_t> mcuDropped_{0};

    TransactionStatus status_;
    int32_t lastCode_ = 0;
    std::vector<int32_t> silenced_;
    std::map<int32_t, int32_t> overrides_;

    std::unique_ptr<uint8_t[]> transmit_;
    std::unique_ptr<uint8_t[]> chunk_;
    std::unique_ptr<uint8_t[]> message_;
    size_t chunkUsed_ = 0;  // how much of the chunk and the message may be non-zero
    size_t messageUsed_ = 0;
};

}  // namespace qvtr
