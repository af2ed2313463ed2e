/*
 * Serves one connection on a board's data port. Run reads one request letter at a time in short
 * slices, takes at most one armed fault for this board and that letter, and dispatches to a
 * handler. Every reply goes through Reply, where an 'ack' fault swaps the whole reply for a single
 * byte before SendReply. After each read the session compares the board's epoch with the one
 * recorded at connect, so a board that left its application ends the connection. 'w' and 'W' are a
 * two-step exchange: the letter is acknowledged with 'd', then a 64-byte header and its payload
 * are read and executed, and a second acknowledge carries the result.
 */
#include "sim/board_session.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "dal/core/log/log.h"
#include "sim/board.h"
#include "sim/command_header.h"
#include "sim/connection_reader.h"
#include "sim/fault_plan.h"
#include "sim/fault_reply.h"

namespace qvtr::sim {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kDigitsWaitMs = 1000;   // the rest of an 'l' request
constexpr int32_t kMessageWaitMs = 2000;  // a binary message after its accepted letter
// An 'l' request is followed by exactly seven ASCII decimal digits, so up to 9999999 can be
// written; Board::SetDataLength then rejects 0 and anything above kMaxDataLength (2097152).
constexpr size_t kDataLengthDigits = 7;

// Renders a byte for log lines: printable ASCII is quoted, e.g. 'k', and anything else is shown as
// hex, e.g. 0x0a; eight chars hold either form with its terminator.
std::string Printable(uint8_t byte) {
    char text[8];
    if (byte >= 0x20 && byte < 0x7F) {
        text[0] = '\'';
        text[1] = static_cast<char>(byte);
        text[2] = '\'';
        text[3] = '\0';
    } else {
        std::snprintf(text, sizeof text, "0x%02x", byte);
    }
    return text;
}

// Two-digit hex separated by spaces, with a line break and a four-space indent before every 16th
// byte, so a 64-byte header logs as four rows of 16.
std::string Hex(const uint8_t* bytes, size_t n) {
    std::string out;
    char b[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02x", bytes[i]);
        if (i > 0) out += (i % 16 == 0) ? "\n    " : " ";
        out += b;
    }
    return out;
}

class BoardSession {
public:
    // The fault target string is computed once from the board id and used for every fault lookup
    // on this connection.
    BoardSession(vrl::platform::TcpConnection connection, Board& board, FaultPlan& faults,
                 const std::atomic<bool>& stop)
        : connection_(std::move(connection)),
          reader_(connection_, stop),
          board_(board),
          faults_(faults),
          stop_(stop),
          target_(BoardFaultTarget(board.Id())) {}

    void Run();

private:
    // Sends the reply unless an 'ack' fault replaces it; false when the connection ended.
    bool Reply(std::string_view reply, const std::optional<Fault>& fault, uint8_t* sentAck = nullptr);
    bool DataLength(const std::optional<Fault>& fault);
    bool Data(std::optional<Fault> fault);
    bool Write(char letter, const std::optional<Fault>& fault);

    vrl::platform::TcpConnection connection_;
    ConnectionReader reader_;
    Board& board_;
    FaultPlan& faults_;
    const std::atomic<bool>& stop_;
    const std::string target_;
    // The board epoch recorded at connect; Run ends the session as soon as Board::Epoch reports a
    // different value.
    uint64_t epoch_ = 0;
    // Reused buffer for the 'd' replies to 'p' and 'm', so repeated polls resize it rather than
    // build a new string each time.
    std::string reply_;
};

bool BoardSession::Reply(std::string_view reply, const std::optional<Fault>& fault, uint8_t* sentAck) {
    std::string replaced;
    // An 'ack' fault replaces the whole reply, including any data, with the single byte in
    // fault->value; the fault is still passed on to SendReply.
    if (fault && fault->kind == FaultKind::kAck) {
        replaced.assign(1, static_cast<char>(fault->value));
        LogMessage(LOG_INFO, "board %d: fault: answered %s instead", board_.Id(),
                   Printable(static_cast<uint8_t>(fault->value)).c_str());
        reply = replaced;
    }
    // Lets Write see what the host actually received: the first byte after any replacement, or 0
    // for an empty reply.
    if (sentAck != nullptr) *sentAck = reply.empty() ? 0 : static_cast<uint8_t>(reply[0]);
    return SendReply(connection_, reply, fault, stop_);
}

bool BoardSession::DataLength(const std::optional<Fault>& fault) {
    uint8_t digits[kDataLengthDigits];
    const auto status = reader_.Exact(digits, kDataLengthDigits, kDigitsWaitMs);
    // Closed or stopped ends the session; a timeout falls through with valid false and is answered
    // with '?'.
    if (status == ConnectionReader::Status::kClosed || status == ConnectionReader::Status::kStopped) return false;
    uint32_t length = 0;
    bool valid = status == ConnectionReader::Status::kOk;
    // Every digit must be ASCII '0' to '9'; e.g. "0001000" gives 1000. The loop stops at the first
    // non-digit and its length is never used.
    for (size_t i = 0; valid && i < kDataLengthDigits; ++i) {
        valid = digits[i] >= '0' && digits[i] <= '9';
        length = length * 10 + (digits[i] - '0');
    }
    // An accepted length is answered with 'x' and a rejected or malformed one with '?'.
    if (valid && board_.SetDataLength(length)) {
        LogMessage(LOG_INFO, "board %d: 'l' data length %u -> 'x'", board_.Id(), length);
        return Reply("x", fault);
    }
    LogMessage(LOG_WARNING, "board %d: 'l' with a data length it cannot take -> '?'", board_.Id());
    return Reply("?", fault);
}

// The fault is taken by value so a drop fault can be consumed and reset here.
bool BoardSession::Data(std::optional<Fault> fault) {
    // Drop faults act on the board's stream, not on this reply, so they are reset after injecting
    // and Reply sends the data unaltered.
    if (fault && fault->kind == FaultKind::kDrop) {
        board_.InjectDrop(static_cast<uint32_t>(fault->value));
        LogMessage(LOG_INFO, "board %d: fault: %d bytes lost by the service", board_.Id(), fault->value);
        fault.reset();
    } else if (fault && fault->kind == FaultKind::kMcuDrop) {
        board_.InjectMcuDrop(static_cast<uint32_t>(fault->value));
        LogMessage(LOG_INFO, "board %d: fault: MCU data loss (%d bytes)", board_.Id(), fault->value);
        fault.reset();
    }
    Board::DataReply data = board_.Poll(Clock::now());
    if (!data.data.ready) {
        LogMessage(LOG_DEBUG, "board %d: 'p' -> 'x' (no data yet)", board_.Id());
        return Reply("x", fault);
    }
    const size_t length = data.data.Length();
    // Reply layout: 'd', then the kServiceMetadataSize-byte metadata block, then data.Length()
    // payload bytes.
    reply_.resize(1 + kServiceMetadataSize + length);
    reply_[0] = 'd';
    const auto block = data.metadata.Encode();
    std::copy(block.begin(), block.end(), reply_.begin() + 1);
    auto* payload = reinterpret_cast<uint8_t*>(reply_.data() + 1 + kServiceMetadataSize);
    // When the poll carries a model, it writes count samples starting at index first straight into
    // the buffer; otherwise the poll's own bytes are copied.
    if (data.data.model) {
        data.data.model->FillRaw(data.data.first, data.data.count, payload);
    } else {
        std::copy(data.data.bytes.begin(), data.data.bytes.end(), payload);
    }
    LogMessage(LOG_INFO, "board %d: 'p' -> 'd' %zu data bytes (samples from %llu)", board_.Id(), length,
               static_cast<unsigned long long>(data.data.first));
    return Reply(reply_, fault);
}

bool BoardSession::Write(char letter, const std::optional<Fault>& fault) {
    // A refused letter is answered with 'x', and no binary message is read after it.
    if (!board_.AcceptsWrite(letter, Clock::now())) {
        LogMessage(LOG_DEBUG, "board %d: '%c' -> 'x' (a transfer still clocks)", board_.Id(), letter);
        return Reply("x", fault);
    }
    uint8_t ack = 0;
    // The 'd' acknowledge may be replaced by an 'ack' fault; if the host got anything but 'd' it
    // sends no message, so the session goes back to reading letters.
    if (!Reply("d", fault, &ack)) return false;
    if (ack != 'd') return true;  // refused: no message follows

    uint8_t head[kCommandHeaderSize];
    auto status = reader_.Exact(head, kCommandHeaderSize, kMessageWaitMs);
    // A missing header is only logged: the connection stays open and the next byte is read as a
    // request letter.
    if (status == ConnectionReader::Status::kTimedOut) {
        LogMessage(LOG_WARNING, "board %d: no binary message after '%c'", board_.Id(), letter);
        return true;
    }
    if (status != ConnectionReader::Status::kOk) return false;
    const CommandHeader header = CommandHeader::Decode(head);
    LogMessage(LOG_DEBUG, "board %d: header after '%c':\n    %s", board_.Id(), letter,
               Hex(head, kCommandHeaderSize).c_str());
    // Only class 1 (SPI transfer) carries a payload, of transferLength bytes; other classes, e.g.
    // class 2, read none.
    const size_t payloadLength = header.PayloadLength();
    std::vector<uint8_t> payload;
    uint8_t result = 'x';
    bool close = false;
    // An oversized payload is never read into memory: reader_.Drain(50) is called instead, nothing
    // is executed and the answer stays 'x'.
    if (payloadLength > kMaxCommandPayload) {
        LogMessage(LOG_WARNING, "board %d: binary message announces %zu payload bytes -> 'x'", board_.Id(),
                   payloadLength);
        reader_.Drain(50);
    } else {
        payload.resize(payloadLength);
        status = reader_.Exact(payload.data(), payloadLength, kMessageWaitMs);
        // An incomplete payload is not executed and is answered with 'x'; the connection stays
        // open.
        if (status == ConnectionReader::Status::kTimedOut) {
            LogMessage(LOG_WARNING, "board %d: binary payload incomplete -> 'x'", board_.Id());
        } else if (status != ConnectionReader::Status::kOk) {
            return false;
        } else {
            const Board::CommandResult r = board_.Execute(letter, header, payload, Clock::now());
            result = r.ack;
            close = r.closeConnection;
        }
    }
    LogMessage(LOG_INFO, "board %d: binary message (target 0x%02x, class %u, command %u) -> '%c'", board_.Id(),
               header.target, header.commandClass, header.subCommand, result);
    const std::string ack0(1, static_cast<char>(result));
    // The result acknowledge takes its own fault, looked up under the request name "binary",
    // separate from the fault taken for the letter.
    if (!Reply(ack0, faults_.Take(target_, "binary"))) return false;
    // closeConnection ends the session only after the final acknowledge has been sent.
    return !close;
}

void BoardSession::Run() {
    connection_.SetNoDelay(true);
    const std::string peer = connection_.PeerText();
    // The epoch is recorded before the application check, so any departure after this point shows
    // up as a changed epoch inside the loop.
    epoch_ = board_.Epoch(Clock::now());
    if (!board_.InApplication(Clock::now())) {
        LogMessage(LOG_INFO, "board %d: connection from %s refused, the board is not running its application",
                   board_.Id(), peer.c_str());
        return;
    }
    LogMessage(LOG_INFO, "board %d: connection from %s", board_.Id(), peer.c_str());
    for (;;) {
        uint8_t letter = 0;
        const auto status = reader_.Byte(letter, ConnectionReader::kSliceMs);
        // The epoch is checked before the read status, so even a byte that was just read is
        // dropped once the board has left its application.
        if (board_.Epoch(Clock::now()) != epoch_) {
            LogMessage(LOG_INFO, "board %d: closing the connection, the board left its application", board_.Id());
            break;
        }
        if (status == ConnectionReader::Status::kTimedOut) continue;
        if (status != ConnectionReader::Status::kOk) break;
        // At most one fault is taken per request, matched on this board's target and the letter as
        // a one-character string.
        const std::optional<Fault> fault = faults_.Take(target_, std::string(1, static_cast<char>(letter)));
        bool open = true;
        switch (letter) {
            case 'k':
                LogMessage(LOG_DEBUG, "board %d: 'k' -> 'k'", board_.Id());
                open = Reply("k", fault);
                break;
            case 'b':
            case 'r':
                // 'b' and 'r' set the transfer mode and are echoed back as their acknowledge.
                board_.SetTransferMode(static_cast<char>(letter));
                LogMessage(LOG_INFO, "board %d: '%c' -> '%c'", board_.Id(), letter, letter);
                open = Reply(std::string(1, static_cast<char>(letter)), fault);
                break;
            case 'l': open = DataLength(fault); break;
            case 'm': {
                const auto block = board_.Metadata().Encode();
                reply_.assign(1, 'd');
                reply_.append(reinterpret_cast<const char*>(block.data()), block.size());
                LogMessage(LOG_DEBUG, "board %d: 'm' -> 'd' and the metadata", board_.Id());
                open = Reply(reply_, fault);
                break;
            }
            case 'p': open = Data(fault); break;
            case 'w':
            case 'W': open = Write(static_cast<char>(letter), fault); break;
            default:
                LogMessage(LOG_WARNING, "board %d: unknown request %s -> '?'", board_.Id(), Printable(letter).c_str());
                open = Reply("?", fault);
                break;
        }
        if (!open) break;
    }
    LogMessage(LOG_INFO, "board %d: connection from %s ended", board_.Id(), peer.c_str());
}

}  // namespace

// Runs the whole session on the calling thread and returns only when it ends; the connection is
// moved into the session.
void ServeBoardConnection(vrl::platform::TcpConnection connection, Board& board, FaultPlan& faults,
                          const std::atomic<bool>& stop) {
    BoardSession session(std::move(connection), board, faults, stop);
    session.Run();
}

}  // namespace qvtr::sim
