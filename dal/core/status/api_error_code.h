// Status of every export: 0 success, -1/-25/-26 warnings (result valid), other negatives errors.
// Codes are never renumbered or reused; their texts live in api_error_messages.cpp.
#pragma once

#include <cstdint>

namespace qvtr {

enum ApiErrorCode : int32_t {
    API_OK = 0,
    API_WARN_INACCURATE = -1,
    API_WARN_FFT_UNDETECTABLE = -25,
    API_WARN_NOISE_FLOOR_LOW = -26,

    // Service link (the link's own CommErrorCode values travel out unchanged).
    API_ERR_CONNECTION_ABORTED = -100,
    API_ERR_CONNECTION_SHUTDOWN = -102,
    API_ERR_REQUEST_ON_CLOSED = -104,
    API_ERR_REQUEST_DENIED = -106,
    API_ERR_OUT_OF_SYNC = -108,
    API_ERR_DATA_NOT_AVAILABLE = -110,
    API_ERR_SOCKET_INIT = -112,
    API_ERR_SOCKET_CLEANUP = -114,
    API_ERR_HOST_NOT_AVAILABLE = -116,
    API_ERR_CONTROL_CONNECT = -118,
    API_ERR_CONTROL_NOT_CONNECTED = -120,
    API_ERR_REQUEST_DEVICE_CONNECTION = -122,
    API_ERR_DEVICE_CONNECT = -124,
    API_ERR_NO_HOST = -125,
    API_ERR_NO_DEVICE = -126,
    API_ERR_DEVICE_CONNECTED = -127,
    API_ERR_BAD_PORT = -128,
    API_ERR_DEVICE_ID_UNAVAILABLE = -130,
    API_ERR_HOST_ISSUES = -132,
    API_ERR_NETWORK = -134,
    API_ERR_RX_TIMEOUT = -136,
    API_ERR_NO_ACKNOWLEDGE = -138,
    API_ERR_RETRY = -140,
    API_ERR_RETRIES_FAILED = -142,
    API_ERR_RX_TOO_LONG = -144,
    API_ERR_TX_TOO_LONG_LINK = -146,
    API_ERR_LINK_INVALID_INPUT = -148,
    API_ERR_LINK_NOT_SUPPORTED = -150,
    API_ERR_HTTP_CONNECT = -152,
    API_ERR_HTTP_NO_CONTENT_LENGTH = -154,
    API_ERR_COMM_UNEXPECTED = -198,
    API_ERR_COMM_UNKNOWN = -199,

    // Request queue, board and analysis.
    API_ERR_SIMILAR_REQUEST = -200,
    API_ERR_TX_TOO_LONG = -201,
    API_ERR_DATA_LOSS = -202,
    API_ERR_OPMODE_NOT_INITIALIZED = -203,
    API_ERR_INCOMPATIBLE_OPMODE = -204,
    API_ERR_SPI_INVALID = -205,
    API_ERR_SPI_ABORTED = -206,
    API_ERR_NO_SAMPLES = -250,
    API_ERR_NO_HISTOGRAM = -251,
    API_ERR_ALGORITHM = -252,

    // Request validity.
    API_ERR_INVALID_REQUEST = -300,
    API_ERR_INVALID_INPUT = -301,
    API_ERR_INDEX_OUT_OF_BOUNDS = -302,
    API_ERR_UNKNOWN_VALUE = -303,
    API_ERR_REQUEST_TIMEOUT = -304,
    API_ERR_CONFIRMATION_TIMEOUT = -305,
    API_ERR_DEPRECATED = -310,
    API_ERR_NOT_SUPPORTED = -311,
    API_ERR_PART_NOT_SUPPORTED = -312,

    // State of the acquisition and of board maintenance.
    API_ERR_CAQ_NOT_RUNNING = -330,
    API_ERR_SAQ_NOT_RUNNING = -331,
    API_ERR_HOST_BUSY_CAQ = -332,
    API_ERR_DEVICE_BUSY_CAQ = -333,
    API_ERR_INJECTION_NOT_RUNNING = -334,   // no text
    API_ERR_SAME_OPERATION_RUNNING = -340,
    API_ERR_CAQ_RUNNING = -341,
    API_ERR_SAQ_RUNNING = -342,
    API_ERR_ACQUISITION_ONGOING = -343,
    API_ERR_RING_ACQUISITION_RUNNING = -344,
    API_ERR_INJECTION_RUNNING = -345,       // no text
    API_ERR_BOOTLOADER_FAILED = -351,
    API_ERR_FIRMWARE_UPLOAD_FAILED = -352,

    // DAC model (no texts).
    API_ERR_NOT_DAC_MODEL = -400,
    API_ERR_NOT_DAC_ATTRIBUTES = -401,
    API_ERR_DAC_READBACK_MISMATCH = -402,

    API_ERR_UNKNOWN = -10000,
};

// Success or one of the warnings: the result is valid.
inline bool IsApiSuccess(int32_t code) { return code == API_OK || code == -1 || code == -25 || code == -26; }

}  // namespace qvtr
