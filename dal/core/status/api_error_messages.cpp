#include "dal/core/status/api_error_messages.h"

#include <algorithm>
#include <iterator>

#include "dal/core/log/log.h"
#include "dal/core/status/api_error_code.h"

namespace qvtr {
namespace {

// Codes without a text here (the DAC and injection codes) read as "Unknown error".
constexpr ApiErrorMessage kMessages[] = {
    {API_OK, "OK: QVTR DAL API function was successfully completed"},
    {API_WARN_INACCURATE,
     "Warning: Inaccurate result: returned result is valid but just an approximation (due to data rounding)"},
    {API_WARN_FFT_UNDETECTABLE,
     "Warning: FFT Undetectable Frequency: Power of fundamental frequency compared to noise floor is too small"},
    {API_WARN_NOISE_FLOOR_LOW, "Warning: Noise Floor is too low"},
    {API_ERR_CONNECTION_ABORTED, "Connection aborted"},
    {API_ERR_CONNECTION_SHUTDOWN, "Connection shutdown"},
    {API_ERR_REQUEST_ON_CLOSED, "Request rejected because connection was closed"},
    {API_ERR_REQUEST_DENIED, "Request was denied by service"},
    {API_ERR_OUT_OF_SYNC, "Out of sync (request not understood)"},
    {API_ERR_DATA_NOT_AVAILABLE, "Data not available"},
    {API_ERR_SOCKET_INIT, "WinSocket initialization failed"},
    {API_ERR_SOCKET_CLEANUP, "WinSocket cleanup failed"},
    {API_ERR_HOST_NOT_AVAILABLE, "Host name/address is not available or Pontavo service is not running"},
    {API_ERR_CONTROL_CONNECT, "Connection to control port failed"},
    {API_ERR_CONTROL_NOT_CONNECTED, "Control port is not connected"},
    {API_ERR_REQUEST_DEVICE_CONNECTION, "Request device connection failed"},
    {API_ERR_DEVICE_CONNECT, "Connection to device failed"},
    {API_ERR_NO_HOST, "Not connected to Host"},
    {API_ERR_NO_DEVICE, "Not connected to Device"},
    {API_ERR_DEVICE_CONNECTED, "Connected to Device"},
    {API_ERR_BAD_PORT, "Incorrect port number found for requested device"},
    {API_ERR_DEVICE_ID_UNAVAILABLE, "Requested Device ID is not available"},
    {API_ERR_HOST_ISSUES, "Host connection issues"},
    {API_ERR_NETWORK, "Network issues"},
    {API_ERR_RX_TIMEOUT, "Request timeout on TCP Rx datapath"},
    {API_ERR_NO_ACKNOWLEDGE, "Incorrect Request sent without acknowledge"},
    {API_ERR_RETRY, "Retry the last request"},
    {API_ERR_RETRIES_FAILED, "All retries have failed"},
    {API_ERR_RX_TOO_LONG, "TCP Bridge Dropping Rx message too long"},
    {API_ERR_TX_TOO_LONG_LINK, "TCP Bridge Dropping Tx message too long"},
    {API_ERR_LINK_INVALID_INPUT, "TCP Bridge Invalid input data"},
    {API_ERR_LINK_NOT_SUPPORTED, "TCP Bridge Feature Not supported"},
    {API_ERR_HTTP_CONNECT, "HTTP connection failed"},
    {API_ERR_HTTP_NO_CONTENT_LENGTH, "Incorrect HTTP Header: Content-Length is missing"},
    {API_ERR_COMM_UNEXPECTED, "Unexpected communication error"},
    {API_ERR_COMM_UNKNOWN, "Unknown communication error"},
    {API_ERR_SIMILAR_REQUEST, "Request rejected from TxQueue because similar requests exist"},
    {API_ERR_TX_TOO_LONG, "Dropping Tx message too long"},
    {API_ERR_DATA_LOSS, "Data loss has occurred"},
    {API_ERR_OPMODE_NOT_INITIALIZED, "Board op mode not initialized"},
    {API_ERR_INCOMPATIBLE_OPMODE, "Request incompatible with operation mode"},
    {API_ERR_SPI_INVALID, "SPI Transfer Invalid transaction request"},
    {API_ERR_SPI_ABORTED, "SPI Transfer aborted"},
    {API_ERR_NO_SAMPLES, "Signal samples are not available"},
    {API_ERR_NO_HISTOGRAM, "Histogram is not available"},
    {API_ERR_ALGORITHM, "Algorithm Error"},
    {API_ERR_INVALID_REQUEST, "Invalid request"},
    {API_ERR_INVALID_INPUT, "Invalid input data"},
    {API_ERR_INDEX_OUT_OF_BOUNDS, "Index is out of bounds"},
    {API_ERR_UNKNOWN_VALUE, "Unknown value"},
    {API_ERR_REQUEST_TIMEOUT, "Request timeout"},
    {API_ERR_CONFIRMATION_TIMEOUT, "Confirmation timeout"},
    {API_ERR_DEPRECATED, "API function is deprecated"},
    {API_ERR_NOT_SUPPORTED, "Feature Not supported"},
    {API_ERR_PART_NOT_SUPPORTED, "Part Not supported"},
    {API_ERR_CAQ_NOT_RUNNING, "Continuous acquisition is NOT running"},
    {API_ERR_SAQ_NOT_RUNNING, "Singleshot acquisition is NOT running"},
    {API_ERR_HOST_BUSY_CAQ, "Cannot disconnect the Host while continuous acquisition is running"},
    {API_ERR_DEVICE_BUSY_CAQ, "Cannot disconnect the Device while continuous acquisition is running"},
    {API_ERR_SAME_OPERATION_RUNNING, "Reject operation request while the same operation is running"},
    {API_ERR_CAQ_RUNNING, "Reject operation request while continuous acquisition is running"},
    {API_ERR_SAQ_RUNNING, "Reject operation request while singleshot acquisition is running"},
    {API_ERR_ACQUISITION_ONGOING, "Reject operation request while samples acquisition is ongoing"},
    {API_ERR_RING_ACQUISITION_RUNNING, "Reject operation request while ring buffer acquisition is running"},
    {API_ERR_BOOTLOADER_FAILED, "Board failed to enter int Bootloader mode"},
    {API_ERR_FIRMWARE_UPLOAD_FAILED, "Firmware Upload failed"},
    {API_ERR_UNKNOWN, "Unknown error"},
};

static_assert(std::size(kMessages) == 67);

constexpr bool DescendingCodes() {
    for (size_t i = 1; i < std::size(kMessages); ++i) {
        if (kMessages[i - 1].code <= kMessages[i].code) return false;
    }
    return true;
}
static_assert(DescendingCodes(), "the table is searched by halves");

}  // namespace

void InitApiErrorMessages() {
    LogMessage(LOG_DEBUG, "All QVTR DAL API error messages have been completely initialized.");
}

const char* GetApiErrorMessage(int32_t code) {
    auto it = std::lower_bound(std::begin(kMessages), std::end(kMessages), code,
                               [](const ApiErrorMessage& m, int32_t c) { return m.code > c; });
    if (it != std::end(kMessages) && it->code == code) return it->text;
    return kMessages[std::size(kMessages) - 1].text;
}

std::span<const ApiErrorMessage> ApiErrorMessages() { return kMessages; }

}  // namespace qvtr
