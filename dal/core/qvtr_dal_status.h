/*
 * Every status code of the qvtr_dal exports, one line each: name, value, and the text that
 * QVTR_DAL_GetErrorMessage gives for it (QVTR_STATUS_NO_TEXT: the code reads as "Unknown error").
 * Codes are never renumbered or reused; the list runs from 0 downwards.
 * Define QVTR_DAL_STATUS(name, value, text) before including; this file may be included many times.
 */
#ifndef QVTR_DAL_STATUS
#error "define QVTR_DAL_STATUS(name, value, text) before including qvtr_dal_status.h"
#endif

/* Success is 0 and every other code is negative: the entries whose text begins "Warning:" sit at
   -1 to -26, the errors at -100 and below, and -10000 is the catch-all at the end. No value
   appears twice, so expanding the list into switch cases compiles. The values skip numbers, so a
   table built from this list has to be searched by value rather than indexed by it. An expansion
   that uses the text argument also needs QVTR_STATUS_NO_TEXT to name something, because five
   entries pass it in place of a string. */
QVTR_DAL_STATUS(API_OK, 0, "OK: QVTR DAL API function was successfully completed")
QVTR_DAL_STATUS(API_WARN_INACCURATE, -1,
                "Warning: Inaccurate result: returned result is valid but just an approximation (due to data rounding)")
QVTR_DAL_STATUS(API_WARN_FFT_UNDETECTABLE, -25,
                "Warning: FFT Undetectable Frequency: Power of fundamental frequency compared to noise floor is too small")
QVTR_DAL_STATUS(API_WARN_NOISE_FLOOR_LOW, -26, "Warning: Noise Floor is too low")
QVTR_DAL_STATUS(API_ERR_CONNECTION_ABORTED, -100, "Connection aborted")
QVTR_DAL_STATUS(API_ERR_CONNECTION_SHUTDOWN, -102, "Connection shutdown")
QVTR_DAL_STATUS(API_ERR_REQUEST_ON_CLOSED, -104, "Request rejected because connection was closed")
QVTR_DAL_STATUS(API_ERR_REQUEST_DENIED, -106, "Request was denied by service")
QVTR_DAL_STATUS(API_ERR_OUT_OF_SYNC, -108, "Out of sync (request not understood)")
QVTR_DAL_STATUS(API_ERR_DATA_NOT_AVAILABLE, -110, "Data not available")
QVTR_DAL_STATUS(API_ERR_SOCKET_INIT, -112, "WinSocket initialization failed")
QVTR_DAL_STATUS(API_ERR_SOCKET_CLEANUP, -114, "WinSocket cleanup failed")
QVTR_DAL_STATUS(API_ERR_HOST_NOT_AVAILABLE, -116,
                "Host name/address is not available or Pontavo service is not running")
QVTR_DAL_STATUS(API_ERR_CONTROL_CONNECT, -118, "Connection to control port failed")
QVTR_DAL_STATUS(API_ERR_CONTROL_NOT_CONNECTED, -120, "Control port is not connected")
QVTR_DAL_STATUS(API_ERR_REQUEST_DEVICE_CONNECTION, -122, "Request device connection failed")
QVTR_DAL_STATUS(API_ERR_DEVICE_CONNECT, -124, "Connection to device failed")
QVTR_DAL_STATUS(API_ERR_NO_HOST, -125, "Not connected to Host")
QVTR_DAL_STATUS(API_ERR_NO_DEVICE, -126, "Not connected to Device")
QVTR_DAL_STATUS(API_ERR_DEVICE_CONNECTED, -127, "Connected to Device")
QVTR_DAL_STATUS(API_ERR_BAD_PORT, -128, "Incorrect port number found for requested device")
QVTR_DAL_STATUS(API_ERR_DEVICE_ID_UNAVAILABLE, -130, "Requested Device ID is not available")
QVTR_DAL_STATUS(API_ERR_HOST_ISSUES, -132, "Host connection issues")
QVTR_DAL_STATUS(API_ERR_NETWORK, -134, "Network issues")
QVTR_DAL_STATUS(API_ERR_RX_TIMEOUT, -136, "Request timeout on TCP Rx datapath")
QVTR_DAL_STATUS(API_ERR_NO_ACKNOWLEDGE, -138, "Incorrect Request sent without acknowledge")
QVTR_DAL_STATUS(API_ERR_RETRY, -140, "Retry the last request")
QVTR_DAL_STATUS(API_ERR_RETRIES_FAILED, -142, "All retries have failed")
QVTR_DAL_STATUS(API_ERR_RX_TOO_LONG, -144, "TCP Bridge Dropping Rx message too long")
QVTR_DAL_STATUS(API_ERR_TX_TOO_LONG_LINK, -146, "TCP Bridge Dropping Tx message too long")
QVTR_DAL_STATUS(API_ERR_LINK_INVALID_INPUT, -148, "TCP Bridge Invalid input data")
QVTR_DAL_STATUS(API_ERR_LINK_NOT_SUPPORTED, -150, "TCP Bridge Feature Not supported")
QVTR_DAL_STATUS(API_ERR_HTTP_CONNECT, -152, "HTTP connection failed")
QVTR_DAL_STATUS(API_ERR_HTTP_NO_CONTENT_LENGTH, -154, "Incorrect HTTP Header: Content-Length is missing")
QVTR_DAL_STATUS(API_ERR_COMM_UNEXPECTED, -198, "Unexpected communication error")
QVTR_DAL_STATUS(API_ERR_COMM_UNKNOWN, -199, "Unknown communication error")
QVTR_DAL_STATUS(API_ERR_SIMILAR_REQUEST, -200, "Request rejected from TxQueue because similar requests exist")
QVTR_DAL_STATUS(API_ERR_TX_TOO_LONG, -201, "Dropping Tx message too long")
QVTR_DAL_STATUS(API_ERR_DATA_LOSS, -202, "Data loss has occurred")
QVTR_DAL_STATUS(API_ERR_OPMODE_NOT_INITIALIZED, -203, "Board op mode not initialized")
QVTR_DAL_STATUS(API_ERR_INCOMPATIBLE_OPMODE, -204, "Request incompatible with operation mode")
QVTR_DAL_STATUS(API_ERR_SPI_INVALID, -205, "SPI Transfer Invalid transaction request")
QVTR_DAL_STATUS(API_ERR_SPI_ABORTED, -206, "SPI Transfer aborted")
QVTR_DAL_STATUS(API_ERR_NO_SAMPLES, -250, "Signal samples are not available")
QVTR_DAL_STATUS(API_ERR_NO_HISTOGRAM, -251, "Histogram is not available")
QVTR_DAL_STATUS(API_ERR_ALGORITHM, -252, "Algorithm Error")
QVTR_DAL_STATUS(API_ERR_INVALID_REQUEST, -300, "Invalid request")
QVTR_DAL_STATUS(API_ERR_INVALID_INPUT, -301, "Invalid input data")
QVTR_DAL_STATUS(API_ERR_INDEX_OUT_OF_BOUNDS, -302, "Index is out of bounds")
QVTR_DAL_STATUS(API_ERR_UNKNOWN_VALUE, -303, "Unknown value")
QVTR_DAL_STATUS(API_ERR_REQUEST_TIMEOUT, -304, "Request timeout")
QVTR_DAL_STATUS(API_ERR_CONFIRMATION_TIMEOUT, -305, "Confirmation timeout")
QVTR_DAL_STATUS(API_ERR_DEPRECATED, -310, "API function is deprecated")
QVTR_DAL_STATUS(API_ERR_NOT_SUPPORTED, -311, "Feature Not supported")
QVTR_DAL_STATUS(API_ERR_PART_NOT_SUPPORTED, -312, "Part Not supported")
QVTR_DAL_STATUS(API_ERR_CAQ_NOT_RUNNING, -330, "Continuous acquisition is NOT running")
QVTR_DAL_STATUS(API_ERR_SAQ_NOT_RUNNING, -331, "Singleshot acquisition is NOT running")
QVTR_DAL_STATUS(API_ERR_HOST_BUSY_CAQ, -332,
                "Cannot disconnect the Host while continuous acquisition is running")
QVTR_DAL_STATUS(API_ERR_DEVICE_BUSY_CAQ, -333,
                "Cannot disconnect the Device while continuous acquisition is running")
QVTR_DAL_STATUS(API_ERR_INJECTION_NOT_RUNNING, -334, QVTR_STATUS_NO_TEXT)
QVTR_DAL_STATUS(API_ERR_SAME_OPERATION_RUNNING, -340,
                "Reject operation request while the same operation is running")
QVTR_DAL_STATUS(API_ERR_CAQ_RUNNING, -341, "Reject operation request while continuous acquisition is running")
QVTR_DAL_STATUS(API_ERR_SAQ_RUNNING, -342, "Reject operation request while singleshot acquisition is running")
QVTR_DAL_STATUS(API_ERR_ACQUISITION_ONGOING, -343,
                "Reject operation request while samples acquisition is ongoing")
QVTR_DAL_STATUS(API_ERR_RING_ACQUISITION_RUNNING, -344,
                "Reject operation request while ring buffer acquisition is running")
QVTR_DAL_STATUS(API_ERR_INJECTION_RUNNING, -345, QVTR_STATUS_NO_TEXT)
QVTR_DAL_STATUS(API_ERR_BOOTLOADER_FAILED, -351, "Board failed to enter int Bootloader mode")
QVTR_DAL_STATUS(API_ERR_FIRMWARE_UPLOAD_FAILED, -352, "Firmware Upload failed")
QVTR_DAL_STATUS(API_ERR_NOT_DAC_MODEL, -400, QVTR_STATUS_NO_TEXT)
QVTR_DAL_STATUS(API_ERR_NOT_DAC_ATTRIBUTES, -401, QVTR_STATUS_NO_TEXT)
QVTR_DAL_STATUS(API_ERR_DAC_READBACK_MISMATCH, -402, QVTR_STATUS_NO_TEXT)
QVTR_DAL_STATUS(API_ERR_UNKNOWN, -10000, "Unknown error")
