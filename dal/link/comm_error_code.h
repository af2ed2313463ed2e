// The service link's own outcomes. They travel upward unchanged and read as ApiErrorCode values;
// codes are never renumbered or reused.
#pragma once

#include <cstdint>

namespace qvtr {

enum CommErrorCode : int32_t {
    COMM_OK = 0,
    COMM_CONNECTION_ABORTED = -100,
    COMM_CONNECTION_SHUTDOWN = -102,
    COMM_REQUEST_ON_CLOSED = -104,
    COMM_REQUEST_DENIED = -106,
    COMM_OUT_OF_SYNC = -108,
    COMM_DATA_NOT_AVAILABLE = -110,
    COMM_SOCKET_INIT = -112,
    COMM_SOCKET_CLEANUP = -114,
    COMM_HOST_NOT_AVAILABLE = -116,
    COMM_CONTROL_CONNECT = -118,
    COMM_CONTROL_NOT_CONNECTED = -120,
    COMM_REQUEST_DEVICE_CONNECTION = -122,
    COMM_DEVICE_CONNECT = -124,
    COMM_NO_HOST = -125,
    COMM_NO_DEVICE = -126,
    COMM_DEVICE_CONNECTED = -127,
    COMM_BAD_PORT = -128,
    COMM_DEVICE_ID_UNAVAILABLE = -130,
    COMM_HOST_ISSUES = -132,
    COMM_NETWORK = -134,
    COMM_RX_TIMEOUT = -136,
    COMM_NO_ACKNOWLEDGE = -138,
    COMM_RETRY = -140,
    COMM_RETRIES_FAILED = -142,
    COMM_RX_TOO_LONG = -144,
    COMM_TX_TOO_LONG = -146,
    COMM_INVALID_INPUT = -148,
    COMM_NOT_SUPPORTED = -150,
    COMM_HTTP_CONNECT = -152,
    COMM_HTTP_NO_CONTENT_LENGTH = -154,
    COMM_UNEXPECTED = -198,
    COMM_UNKNOWN = -199,
};

// The text of a code; any code outside the table reads as the text of COMM_UNKNOWN.
const char* CommErrorText(int32_t code);

// Whether the code is one of the table's 33 codes.
bool IsCommErrorCode(int32_t code);

}  // namespace qvtr
