// What one data-path transaction did, as the upper layer and the bridges read it.
#pragma once

#include <cstdint>

namespace qvtr {

// The kind of a transaction; the words name it in the log lines.
enum ProtocolKind : int32_t {
    PROTOCOL_NONE = 0,
    PROTOCOL_ASCII = 1,   // one request letter, or 'l' with its digits
    PROTOCOL_BINARY = 2,  // a 64-byte command header and its payload, after an accepted 'w' or 'W'
    PROTOCOL_HTTP = 3,    // an HTTP/1.1 request text
};

const char* ProtocolKindWord(int32_t kind);  // "Ascii", "Binary", "HTTP", "" otherwise

enum TransactionState : int32_t {
    TRANSACTION_IDLE = 0,
    TRANSACTION_DONE = 1,
    TRANSACTION_AWAITING = 2,  // request sent, reply awaited
    TRANSACTION_FAILED = 3,    // also: receiving
    TRANSACTION_SENDING = 4,
};

struct TransmitStatus {
    int32_t result = 0;
    int32_t kind = PROTOCOL_NONE;
    int32_t state = TRANSACTION_IDLE;
    char letter = 0;
    const uint8_t* buffer = nullptr;
    uint32_t totalLength = 0;
    uint32_t headerLength = 0;   // 64 for a binary message, the whole length otherwise
    uint32_t payloadLength = 0;  // length - 64 for a binary message, else 0
};

struct ReceiveStatus {
    int32_t result = 0;
    int32_t state = TRANSACTION_IDLE;
    char acknowledge = 0;
    const uint8_t* metadata = nullptr;  // the 64-byte block, null when the reply carried none
    void* destination = nullptr;        // the caller's object handed to the transaction
    const uint8_t* message = nullptr;   // the assembled reply; NUL-terminated after its bytes
    uint32_t expectedLength = 0;
    uint32_t metadataOffset = 0;  // 1 or 0
    uint32_t metadataLength = 0;  // 64 or 0
    uint32_t headerLength = 0;
    uint32_t payloadLength = 0;   // payload bytes lie in message from headerLength on
    uint32_t receivedLength = 0;  // bytes assembled in message
};

struct TransactionStatus {
    int32_t result = 0;  // the last send or receive code (not COMM_RETRIES_FAILED)
    int32_t kind = PROTOCOL_NONE;
    int32_t state = TRANSACTION_IDLE;
    TransmitStatus tx;
    ReceiveStatus rx;
};

}  // namespace qvtr
