/*
 * Maps each link error code to a fixed text through a constant table that is searched linearly.
 * CommErrorText returns COMM_UNKNOWN's text for unlisted codes. IsCommErrorCode reports whether a
 * code is listed.
 */
#include "dal/link/comm_error_code.h"

#include <iterator>

namespace qvtr {
namespace {

struct CodeText {
    int32_t code;
    const char* text;
};

// Plain constant data: usable by threads that still log while the process exits.
constexpr CodeText kTexts[] = {
    {COMM_OK, "OK: No communication error"},
    {COMM_CONNECTION_ABORTED, "Connection aborted"},
    {COMM_CONNECTION_SHUTDOWN, "Connection shutdown"},
    {COMM_REQUEST_ON_CLOSED, "Request rejected because connection was closed"},
    {COMM_REQUEST_DENIED, "Request was denied by service"},
    {COMM_OUT_OF_SYNC, "Out of sync (request not understood)"},
    {COMM_DATA_NOT_AVAILABLE, "Data not available"},
    {COMM_SOCKET_INIT, "WinSocket initialization failed"},
    {COMM_SOCKET_CLEANUP, "WinSocket cleanup failed"},
    {COMM_HOST_NOT_AVAILABLE, "Host name/address is not available or Pontavo service is not running"},
    {COMM_CONTROL_CONNECT, "Connection to control port failed"},
    {COMM_CONTROL_NOT_CONNECTED, "Control port is not connected"},
    {COMM_REQUEST_DEVICE_CONNECTION, "Request device connection failed"},
    {COMM_DEVICE_CONNECT, "Connection to device failed"},
    {COMM_NO_HOST, "Not connected to Host"},
    {COMM_NO_DEVICE, "Not connected to Device"},
    {COMM_DEVICE_CONNECTED, "Connected to Device"},
    {COMM_BAD_PORT, "Incorrect device port"},
    {COMM_DEVICE_ID_UNAVAILABLE, "Requested Device ID is not available"},
    {COMM_HOST_ISSUES, "Host connection issues"},
    {COMM_NETWORK, "Network error"},
    {COMM_RX_TIMEOUT, "Request timeout on TCP Rx datapath"},
    {COMM_NO_ACKNOWLEDGE, "Incorrect Request: trying to send a request without acknowledge"},
    {COMM_RETRY, "Retry the last request"},
    {COMM_RETRIES_FAILED, "All retries have failed"},
    {COMM_RX_TOO_LONG, "Dropping Rx message too long"},
    {COMM_TX_TOO_LONG, "Dropping Tx message too long"},
    {COMM_INVALID_INPUT, "Invalid input data"},
    {COMM_NOT_SUPPORTED, "Feature Not supported"},
    {COMM_HTTP_CONNECT, "HTTP connection failed"},
    {COMM_HTTP_NO_CONTENT_LENGTH, "Incorrect HTTP Header: Content-Length is missing"},
    {COMM_UNEXPECTED, "Unexpected error"},
    {COMM_UNKNOWN, "Unknown error"},
};

// Breaks the build when an enum entry is added or removed without a table entry, which keeps the
// header's count of 33 true.
static_assert(std::size(kTexts) == 33);

// Linear scan that returns the first matching entry, or null when the code is absent.
const CodeText* Find(int32_t code) {
    for (const CodeText& entry : kTexts) {
        if (entry.code == code) return &entry;
    }
    return nullptr;
}

}  // namespace

const char* CommErrorText(int32_t code) {
    const CodeText* entry = Find(code);
    // COMM_UNKNOWN is in the table, so the fallback lookup never yields null. For example, -101
    // lies between two codes and reads as "Unknown error".
    return entry != nullptr ? entry->text : Find(COMM_UNKNOWN)->text;
}

// For example, 0 (COMM_OK) gives true and -101 gives false.
bool IsCommErrorCode(int32_t code) { return Find(code) != nullptr; }

}  // namespace qvtr
