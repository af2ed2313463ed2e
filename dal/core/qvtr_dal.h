/*
 * qvtr_dal: the device access layer's flat C interface (206 exports).
 *
 * Rules every export shares:
 * - Each returns an ApiErrorCode: QVTR_API_OK success; QVTR_API_WARN_INACCURATE,
 *   QVTR_API_WARN_FFT_UNDETECTABLE and QVTR_API_WARN_NOISE_FLOOR_LOW warnings (the result is
 *   valid); any other negative value is an error (QVTR_DAL_GetErrorMessage gives its text).
 *   Results come back through out-parameters only; no export throws.
 * - A null out-parameter, buffer or input text, and a negative count, get
 *   QVTR_API_ERR_INVALID_INPUT from every export (the few arguments documented as "may be null"
 *   excepted). A null callback means "no callback".
 * - Texts in are NUL-terminated and stay the caller's. Texts and arrays handed out are owned by
 *   the library: constants, or snapshots valid until the same export is called again (or the
 *   library is cleaned up). Callers never free them.
 * - Sample buffers belong to the caller. Calculations on caller samples take (base, byte offset,
 *   sample count) and read base + offset; acquisitions take (buffer, sample count) and write
 *   count x bytes-per-sample bytes.
 * - Samples (acquisition buffers, ring reads, calculations on caller samples) are the board's words,
 *   little-endian, of the active part's bytes per sample: 2 for the SAR family
 *   (QVTR_FAMILY_TQS74X0, also the DAC families), 3 for the delta-sigma family (QVTR_FAMILY_TQD82XR).
 *   No export gives that number: read the family with QVTR_DAL_DeviceGetActiveFamilyId. A SAR word
 *   holds the code in its top QVTR_DAL_DeviceAttrGetBitResolution bits (a 12-bit code shifted left
 *   by 4), two's complement for the differential "D" parts and unsigned binary for the others
 *   (QVTR_DAL_DeviceAttrGetEncodingScheme): for a 12-bit "D" part the bytes 0x10, 0x80 are the
 *   code -2047. A delta-sigma word is a 24-bit two's-complement code. In QVTR_DOP_MCU_SIM the
 *   board sends its simulated waveform as full 16-bit words, two's complement for the signed
 *   waveforms and unsigned binary for the unsigned ones; the analyses still read them by the part.
 * - Do... exports and QVTR_DAL_FirmwareUpload return at once and report later through their
 *   callback on a library thread; the caller keeps buffers and texts alive until that call.
 * - Exports marked "blocks" post board requests and wait for their replies. A board that does not
 *   answer within the board link's 5 s receive time-out ends the request with
 *   QVTR_API_ERR_RX_TIMEOUT; by the time a request ends with the code of a board link found dead,
 *   the library has closed that link and forgotten the host, so that QVTR_DAL_HostConnect and
 *   QVTR_DAL_DeviceConnect right after it stay connected; on the HTTP link the time-out is 10 s
 *   and a new connection takes the broken one's place (see QVTR_DAL_FindAttachedDevices). A
 *   request dropped from the queue gives the code its link died with, or
 *   QVTR_API_ERR_COMM_UNKNOWN when none did (a disconnect emptied the queue), as does a request
 *   still not done after 15 s (a board that keeps asking for retries). QVTR_DAL_Cleanup on
 *   another thread ends these waits.
 * - Booleans come back as one byte (bool) and go in as an int32 whose low byte is tested.
 * - Guards named below: QVTR_API_ERR_NO_HOST no host, QVTR_API_ERR_NO_DEVICE no device,
 *   QVTR_API_ERR_ACQUISITION_ONGOING an acquisition is ongoing.
 * - Calls that change the same state (connect, disconnect, select a part) are serialised by the
 *   caller; the library keeps no per-call lock.
 */
#ifndef QVTR_DAL_H
#define QVTR_DAL_H

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

/* The exports stay visible when the library is built with -fvisibility=hidden. */
#ifndef QVTR_DAL_API
#if defined(__GNUC__) || defined(__clang__)
#define QVTR_DAL_API __attribute__((visibility("default")))
#else
#define QVTR_DAL_API
#endif
#endif

/* Version of this interface (QVTR_DAL_GetAPIVersion, QVTR_DAL_GetAPIDevelVersion) and of the
 * module (QVTR_DAL_GetModuleVersion). */
#define QVTR_DAL_API_VERSION_MAJOR 1
#define QVTR_DAL_API_VERSION_MINOR 4
#define QVTR_DAL_API_VERSION_PATCH 0
#define QVTR_DAL_API_DEVEL_VERSION 5
#define QVTR_DAL_MODULE_VERSION "1.0.0"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Shared types ------------------------------------------------------------------------ */

/* Status of every export, one of the QVTR_API_* codes below. Classes: service link
 * (QVTR_API_ERR_CONNECTION_ABORTED to QVTR_API_ERR_COMM_UNKNOWN), queue, board and analysis
 * (QVTR_API_ERR_SIMILAR_REQUEST to QVTR_API_ERR_ALGORITHM), request validity
 * (QVTR_API_ERR_INVALID_REQUEST to QVTR_API_ERR_PART_NOT_SUPPORTED), acquisition and maintenance
 * state (QVTR_API_ERR_CAQ_NOT_RUNNING to QVTR_API_ERR_FIRMWARE_UPLOAD_FAILED), DAC model
 * (QVTR_API_ERR_NOT_DAC_MODEL to QVTR_API_ERR_DAC_READBACK_MISMATCH), and the catch-all
 * QVTR_API_ERR_UNKNOWN. */
typedef int32_t ApiErrorCode;

/* The codes by name, from the list in qvtr_dal_status.h (which also gives their texts). */
#define QVTR_DAL_STATUS(name, value, text) QVTR_##name = value,
enum QVTR_ApiStatus {
#include "qvtr_dal_status.h"
};
#undef QVTR_DAL_STATUS

/* Success or one of the warnings: the result is valid. */
#define QVTR_API_SUCCEEDED(code)                                                                                \
    ((code) == QVTR_API_OK || (code) == QVTR_API_WARN_INACCURATE || (code) == QVTR_API_WARN_FFT_UNDETECTABLE || \
     (code) == QVTR_API_WARN_NOISE_FLOOR_LOW)

/* Completion of an asynchronous export: (user value given with the request, final status). */
typedef void (*ResultCallback)(int32_t userValue, int32_t result);

/* Periodic callback of QVTR_DAL_StartExternalTimer: (the id the export handed out, user value).
 * Runs on the timer's thread with its lock held: it must not start or stop external timers. */
typedef void (*ExternalTimerCallback)(int32_t timerId, int32_t userValue);

/* Release of a stopped acquisition: (user value, stage QVTR_RELEASE_STARTED or _DONE). */
typedef void (*ReleaseDoneCallback)(int32_t userValue, int32_t stage);
#define QVTR_RELEASE_STARTED 1
#define QVTR_RELEASE_DONE 2

/* Operation mode of the board (QVTR_DAL_SetDeviceOpMode, BoardConfig). */
typedef int32_t QVTR_OperationMode;
#define QVTR_DOP_UNKNOWN 0    /* no operation mode */
#define QVTR_DOP_MCU_SIM 1    /* the board's MCU generates test data */
#define QVTR_DOP_FW_ACQ_SPI 2 /* firmware data acquisition via SPI */
#define QVTR_DOP_GEN_SPI 3    /* generic SPI data exchange, the host builds every transfer */

/* Device type of the active family. */
typedef int32_t QVTR_DeviceType;
#define QVTR_MDT_SAR_ADC 0
#define QVTR_MDT_DS_ADC 1
#define QVTR_MDT_DAC 2
#define QVTR_MDT_TYPES_NO 3

/* Row of the family table. */
typedef int32_t QVTR_DeviceFamilyId;
#define QVTR_FAMILY_TQS74X0 0  /* SAR ADC */
#define QVTR_FAMILY_TQD82XR 1  /* delta-sigma ADC */
#define QVTR_FAMILY_TQV6KXBX 2 /* DAC */
#define QVTR_FAMILY_TQV6KXDX 3 /* DAC */

/* SAR rate code 1..9 (50 to 1000 ksps); 0 means none. */
typedef int32_t QVTR_SampleRateCode;

/* Waveform the MCU simulates in QVTR_DOP_MCU_SIM; 0 is refused. */
typedef int32_t QVTR_McuSimWaveform;
#define QVTR_MCU_SIM_S1SINE 1 /* signed sine, simple */
#define QVTR_MCU_SIM_S2SINE 2 /* signed sine, sum */
#define QVTR_MCU_SIM_U1SINE 3 /* unsigned sine, simple */
#define QVTR_MCU_SIM_U2SINE 4 /* unsigned sine, sum */

/* Log levels of QVTR_DAL_SetLogLevel: a line is written when its level is at most the setting. */
typedef int32_t QVTR_LogLevel;
#define QVTR_LOG_LEVEL_NONE 0
#define QVTR_LOG_LEVEL_ERROR 1
#define QVTR_LOG_LEVEL_WARNING 2
#define QVTR_LOG_LEVEL_INFO 3
#define QVTR_LOG_LEVEL_DEBUG 4

/* FFT window; any other value gives the Blackman window. */
typedef int32_t QVTR_FFTWindow;
#define QVTR_FW_RECTANGULAR 0
#define QVTR_FW_BLACKMAN 1 /* the default */
#define QVTR_FW_HAMMING 2
#define QVTR_FW_HANN 3
#define QVTR_FW_KAISER 4 /* beta 0.5 */

/* DAC signal of a channel. */
typedef int32_t QVTR_Signal;
#define QVTR_SIGNAL_SINE 0
#define QVTR_SIGNAL_DC 1

/* Attribute values of the active part. */
#define QVTR_INPUT_SINGLE_ENDED 0
#define QVTR_INPUT_DIFFERENTIAL 1
#define QVTR_INPUT_CONFIGURABLE 2
#define QVTR_ENCODING_UNSIGNED_BINARY 0
#define QVTR_ENCODING_TWOS_COMPLEMENT 1

/* Verdicts of QVTR_DAL_ValidateDeviceConfiguration. */
#define QVTR_CONFIG_VALID 0
#define QVTR_CONFIG_NOT_REPORTED 1     /* mode or rate not yet reported by the board */
#define QVTR_CONFIG_MODE_UNSUPPORTED 2 /* mode not supported by the active part */
#define QVTR_CONFIG_RATE_UNSUPPORTED 3 /* rate not supported in that mode */

/* Analysis values travel as int32 = value x this, rounded half away from zero; an offset as its
 * integer part (truncated) and its fraction x this, carrying the sign (-3.25: -3 and -25000). */
#define QVTR_REAL_OUTPUT_VALUES_MULTIPLIER 100000
/* Device attributes (the reference voltage) travel x this. */
#define QVTR_DEVICE_ATTR_MULTIPLIER 1000

/* Board configuration, passed by value to QVTR_DAL_SetBoardConfig (the export copies it). */
typedef struct BoardConfig {
    int32_t operationMode;  /* QVTR_OperationMode; 0 is refused */
    int32_t sampleRateCode; /* QVTR_SampleRateCode; 0 is refused */
    int32_t mcuSimWaveform; /* QVTR_McuSimWaveform */
} BoardConfig;

/* One data loss in the data handed out by the last ring read or single shot. */
typedef struct GapRecord {
    uint32_t position;            /* byte offset of the first byte after the loss */
    uint32_t serviceDroppedBytes; /* bytes the service dropped before this block */
    uint32_t mcuDroppedFlag;      /* non-zero: the board dropped data before this block */
    uint32_t backendDroppedBytes; /* unread bytes overwritten in the ring (when reported) */
} GapRecord;

/* Single-tone metrics, each x QVTR_REAL_OUTPUT_VALUES_MULTIPLIER unless said. */
#define QVTR_FFT_METRICS_COUNT 10
typedef struct FftMetrics {
    int32_t sinad;          /* dB (the getter calls it SNDR) */
    int32_t snr;            /* dB */
    int32_t sfdr;           /* dBc */
    int32_t thd;            /* dBc */
    int32_t signal;         /* fundamental power, dBFS */
    int32_t fundamental;    /* fundamental frequency, kHz */
    int32_t offsetInteger;  /* codes, unscaled */
    int32_t offsetFraction; /* codes */
    int32_t noiseFloor;     /* dBFS per bin */
    int32_t enob;           /* bits */
} FftMetrics;

/* Two-tone metrics (tone 1 is the lower), each x QVTR_REAL_OUTPUT_VALUES_MULTIPLIER unless said. */
#define QVTR_FFT2_METRICS_COUNT 11
typedef struct Fft2Metrics {
    int32_t offsetInteger;  /* codes, unscaled */
    int32_t offsetFraction; /* codes */
    int32_t noiseFloor;     /* dBFS per bin */
    int32_t fund1;          /* tone 1 frequency, kHz */
    int32_t fund2;          /* tone 2 frequency, kHz */
    int32_t signal1;        /* tone 1 level, dBFS */
    int32_t signal2;        /* tone 2 level, dBFS */
    int32_t sfdr;           /* dBc */
    int32_t timd;           /* dBc */
    int32_t snr1;           /* dB */
    int32_t snr2;           /* dB */
} Fft2Metrics;

/* Histogram INL/DNL metrics, x QVTR_REAL_OUTPUT_VALUES_MULTIPLIER unless said. */
#define QVTR_IDNL_METRICS_COUNT 8
typedef struct IdnlMetrics {
    int32_t maxInl;              /* largest INL magnitude, LSB */
    int32_t maxDnl;              /* largest DNL magnitude, LSB */
    int32_t loading;             /* percent */
    int32_t offsetIdealInteger;  /* codes, unscaled */
    int32_t offsetIdealFraction; /* codes */
    int32_t dataRange;           /* distance between the two histogram peaks + 1, unscaled */
    int32_t minCode;             /* lowest occupied bin of the centred histogram, unscaled */
    int32_t maxCode;             /* highest occupied bin of the centred histogram, unscaled */
} IdnlMetrics;

#define QVTR_DAL_EXPORT_COUNT 206

#if defined(__cplusplus)
#define QVTR_DAL_STATIC_ASSERT(cond, text) static_assert(cond, text)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define QVTR_DAL_STATIC_ASSERT(cond, text) _Static_assert(cond, text)
#endif
#ifdef QVTR_DAL_STATIC_ASSERT
QVTR_DAL_STATIC_ASSERT(sizeof(BoardConfig) == 12, "BoardConfig is three int32");
QVTR_DAL_STATIC_ASSERT(sizeof(GapRecord) == 16, "GapRecord is four uint32");
QVTR_DAL_STATIC_ASSERT(sizeof(FftMetrics) == 4 * QVTR_FFT_METRICS_COUNT, "FftMetrics is 10 int32");
QVTR_DAL_STATIC_ASSERT(sizeof(Fft2Metrics) == 4 * QVTR_FFT2_METRICS_COUNT, "Fft2Metrics is 11 int32");
QVTR_DAL_STATIC_ASSERT(sizeof(IdnlMetrics) == 4 * QVTR_IDNL_METRICS_COUNT, "IdnlMetrics is 8 int32");
QVTR_DAL_STATIC_ASSERT(sizeof(bool) == 1, "boolean out-values are one byte");
#undef QVTR_DAL_STATIC_ASSERT
#endif

/* ---- Module ------------------------------------------------------------------------------- */

/* Full teardown: stops and joins workers and timers, waits for jobs, disconnects; 0. An asynchronous single
 * shot (also of an analysis) that is still pending and then fails calls back with
 * QVTR_API_ERR_CONNECTION_SHUTDOWN: the teardown closed its link. Blocking calls that other threads
 * have under way end first, at once: a chunk read that waits for the ring returns
 * QVTR_API_ERR_CAQ_NOT_RUNNING (the teardown stops the acquisition), a single shot
 * QVTR_API_ERR_CONNECTION_SHUTDOWN; the teardown then returns within its usual time. Afterwards exports
 * that need the library's state return QVTR_API_ERR_INVALID_REQUEST until it is loaded anew. The snapshot
 * texts and arrays that exports handed out (gap records, ids, serials, analysis arrays and metric blocks)
 * end with it: callers must not read them after this call. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_Cleanup(void);
/* Constant texts; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_GetModuleVersion(const char** version);
QVTR_DAL_API ApiErrorCode QVTR_DAL_GetModuleName(const char** name);
QVTR_DAL_API ApiErrorCode QVTR_DAL_GetModuleDescription(const char** description);
/* API version 1.4.0; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_GetAPIVersion(uint8_t* major, uint8_t* minor, uint8_t* patch);
/* Development version 5; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_GetAPIDevelVersion(uint8_t* develVersion);
/* Stores the global QVTR_LogLevel, any value; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_SetLogLevel(int32_t level);
/* Log lines also to the console, or not; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_EnableConsoleLogging(int32_t on);
/* Constant text of the code ("Unknown error" text of QVTR_API_ERR_UNKNOWN for a code without one); 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_GetErrorMessage(ApiErrorCode code, const char** message);

/* ---- Host and service --------------------------------------------------------------------- */

/* Blocks: for "localhost", "local", "127.0.0.1" runs $VARNELLO_HOME/bin/start_service first (a missing one
 * is skipped), then stores the host and reads the board list at the control port (QVTR_DAL_CONTROL_PORT,
 * default 12120); QVTR_API_ERR_LINK_INVALID_INPUT a host that is no IPv4 or IPv6 literal and no name of
 * letters, digits, '-' and '.' (1 to 253), QVTR_API_ERR_HOST_NOT_AVAILABLE host not reachable (host
 * forgotten); an exchange that brings no board list forgets the host too: QVTR_API_ERR_CONNECTION_SHUTDOWN
 * the service closed before the reply began or was whole, QVTR_API_ERR_CONNECTION_ABORTED it reset the
 * connection, QVTR_API_ERR_RX_TIMEOUT the reply did not end in time, QVTR_API_ERR_HOST_ISSUES another
 * socket error, QVTR_API_ERR_RX_TOO_LONG too long, QVTR_API_ERR_OUT_OF_SYNC not a JSON board list,
 * QVTR_API_ERR_REQUEST_DENIED the service reports failure. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_HostConnect(const char* host);
/* Disconnects device and HTTP, stops acquisition, forgets the host and empties the lists;
 * QVTR_API_ERR_HOST_BUSY_CAQ while continuous acquisition runs and force is 0 (nothing disconnected). */
QVTR_DAL_API ApiErrorCode QVTR_DAL_HostDisconnect(int32_t force);
/* connected: a host is set; host: the export's own copy, empty when none, valid until this
 * export is called again; 0. The library forgets the host by itself when it loses its link to the
 * service: a board link found dead, or an HTTP link whose service takes no new connection (see
 * QVTR_DAL_FindAttachedDevices). */
QVTR_DAL_API ApiErrorCode QVTR_DAL_HostGetConnectionStatus(bool* connected, const char** host);
/* on: device disconnect, then HTTP connect, whose code it returns; off: HTTP disconnect's code. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_HostActivateHttpConnection(int32_t on);
/* Blocks: opens the service's HTTP link (QVTR_DAL_HTTP_PORT, default 12110) for bootloader work;
 * QVTR_API_ERR_NO_HOST (also after the library forgot the host with a lost link: connect it again
 * first), QVTR_API_ERR_DEVICE_CONNECTED device connected, QVTR_API_ERR_HTTP_CONNECT,
 * QVTR_API_ERR_NOT_SUPPORTED. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_HttpConnect(void);
/* Closes the HTTP link, waiting for its keep-alive thread; a request out on the link ends at once
 * (its reply is not waited for); always 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_HttpDisconnect(void);
/* open: the HTTP link is open and usable: from the moment its connection is found broken until a new
 * one is in its place it reads closed, and after the library let it go (service gone) it stays closed;
 * port: the HTTP port used (12110 unless QVTR_DAL_HTTP_PORT); 0. Never waits for the network, also
 * not while QVTR_DAL_HttpConnect waits for its connect. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_HttpGetConnectionStatus(bool* open, int32_t* port);
/* Asynchronous: uploads the firmware file to the board with that serial; callback on the upload thread
 * (QVTR_API_ERR_INVALID_INPUT there for an empty or unreadable file, or one that is not a regular file;
 * QVTR_API_ERR_FIRMWARE_UPLOAD_FAILED when the service answers with an HTTP error status, also one it
 * gave before taking the whole image, such as for an image too large, while it still takes
 * connections: host and link stay);
 * QVTR_API_ERR_INCOMPATIBLE_OPMODE HTTP link not open (QVTR_DAL_HttpGetConnectionStatus),
 * QVTR_API_ERR_SAME_OPERATION_RUNNING an upload runs. An upload whose connection breaks gives the HTTP link up: the callback gets the link code
 * (QVTR_API_ERR_CONNECTION_SHUTDOWN, QVTR_API_ERR_CONNECTION_ABORTED, QVTR_API_ERR_RX_TIMEOUT) once the
 * library has closed the link and forgotten the host, keeping the lists; also when any of its
 * requests (the bootloader switch, the scans that wait for the board, the image) meets a link that
 * died before the library noticed. QVTR_API_ERR_REQUEST_TIMEOUT: the board did not appear in the
 * service's lists within 5 s of the switch or of the image while the link lived. The texts are
 * copied; the callback may not clean the library up. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_FirmwareUpload(const char* boardSerial, const char* firmwareFile,
                                                  ResultCallback callback, int32_t userValue);
/* Service version from the last metadata block; QVTR_API_ERR_DATA_NOT_AVAILABLE before any metadata. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_GetServiceVersion(uint8_t* major, uint8_t* minor, uint8_t* patch);
/* Switches byte counting of data replies on or off and zeroes the count; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_EnableBenchmark(int32_t on);
/* Writes the throughput since the benchmark was enabled as plain log lines, then switches it off
 * ("No data was received ..." and still on when no interval was measured); 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_ShowBenchmarkResults(void);

/* ---- Catalogue ---------------------------------------------------------------------------- */

/* Selects the active part (resets the ring, re-selects the bridge for the current mode);
 * QVTR_API_ERR_SAQ_RUNNING a single shot is accepted or runs, QVTR_API_ERR_ACQUISITION_ONGOING
 * acquisition ongoing, QVTR_API_ERR_SAME_OPERATION_RUNNING an analysis runs, QVTR_API_ERR_INJECTION_RUNNING
 * an injection runs or releases, QVTR_API_ERR_PART_NOT_SUPPORTED unknown part, bridge codes. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceSelectPartNo(const char* partNo);
/* Library-owned constant text; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceGetActivePartNo(const char** partNo);
/* QVTR_DeviceType of the active family; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceGetActiveTypeId(int32_t* typeId);
/* QVTR_DeviceFamilyId of the active family; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceGetActiveFamilyId(int32_t* familyId);
/* The four family names (library-owned array of constant texts), count 4; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceGetSupportedFamilies(const char* const** families, int32_t* count);
/* family may be null: all 59 parts; else that family's parts (snapshot until the next call),
 * count 0 for an unknown family; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceGetSupportedPartNo(const char* family, const char* const** partNos,
                                                            int32_t* count);
/* The family's default part (constant text); QVTR_API_ERR_INVALID_INPUT and null for an unknown family. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceGetDefaultPartNo(const char* family, const char** partNo);
/* The family's QVTR_OperationMode list (library-owned, at most 5); family may be null: a null
 * or unknown family gives a null array and count 0; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceGetSupportedOpmodes(const char* family, const int32_t** opModes,
                                                             int32_t* count);

/* ---- Attributes of the active part -------------------------------------------------------- */

/* Highest sample rate, samples per second; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceAttrGetTopSampleRate(int32_t* sampleRate);
/* Highest QVTR_SampleRateCode; QVTR_API_ERR_INVALID_REQUEST for families without codes. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceAttrGetTopQvtrSampleRate(int32_t* rateCode);
/* QVTR_INPUT_...; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceAttrGetInputMode(int32_t* inputMode);
/* QVTR_ENCODING_...; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceAttrGetEncodingScheme(int32_t* encodingScheme);
/* Resolution in bits; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceAttrGetBitResolution(uint8_t* bits);
/* The part has a register map; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceAttrHasRegisters(bool* hasRegisters);
/* QVTR_DEVICE_ATTR_MULTIPLIER (1000); 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceAttrGetRealOutputMultiplier(int32_t* multiplier);
/* QVTR_REAL_OUTPUT_VALUES_MULTIPLIER (100000); 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceAttrGetRealOutputMultiplierGranular(int32_t* multiplier);
/* Reference voltage x 1000, rounded (4.096 V gives 4096); 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceAttrGetVref(int32_t* vref);
/* Number of channels; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceAttrGetNoChannels(int32_t* channels);
/* The active part's rate code for a rate in ksps; QVTR_API_ERR_INVALID_INPUT when it has none. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_ConvertKspsToQvtrSampleRate(uint32_t ksps, int32_t* rateCode);
/* The ksps of a rate code; QVTR_API_ERR_INVALID_INPUT and 0 for an unknown code or a family without codes. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_ConvertQvtrToKspsSampleRate(uint32_t rateCode, uint32_t* ksps);

/* ---- Delta-sigma settings: act only while a delta-sigma part is active, else change nothing,
 *      leave out-values untouched and return 0 ------------------------------------------------ */

QVTR_DAL_API ApiErrorCode
QVTR_DAL_DSAdcSetClk(int32_t clockHz); /* modulator clock, Hz; QVTR_API_ERR_INVALID_INPUT negative */
QVTR_DAL_API ApiErrorCode
QVTR_DAL_DSAdcSetOsr(int32_t osr); /* oversampling ratio; QVTR_API_ERR_INVALID_INPUT negative */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DSAdcSetAzmux(uint32_t azmux); /* auto-zero multiplexer flag */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DSAdcGetClk(int32_t* clockHz);
QVTR_DAL_API ApiErrorCode QVTR_DAL_DSAdcGetOsr(int32_t* osr);
/* Highest rate at the current clock, samples per second. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DSAdcGetMaxSampleRate(int32_t* sampleRate);
/* Highest rates at the slow (3.3 MHz) and fast (6.6 MHz) clock, samples per second. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DSAdcGetMaxSrRange(int32_t* atSlowClock, int32_t* atFastClock);
/* Sets the sample period to the nearest multiple of 25 us; actual = the rate that gives, samples per
 * second; QVTR_API_ERR_INVALID_INPUT for rate 0 or above the part's top rate, QVTR_API_ERR_SAQ_RUNNING
 * while a single shot is accepted or runs (a single shot asked meanwhile gets the same code). */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DSAdcSetSampleRate(uint32_t sampleRate, int32_t* actualSampleRate);

/* ---- Attached devices and external timers -------------------------------------------------- */

/* Blocks: rescans boards (bootloaders while the HTTP link is open); count = boards + bootloaders. An
 * exchange that brings no board list keeps the previous lists and returns the link code that says why
 * (as QVTR_DAL_HostConnect: QVTR_API_ERR_CONNECTION_SHUTDOWN, QVTR_API_ERR_CONNECTION_ABORTED,
 * QVTR_API_ERR_RX_TIMEOUT, QVTR_API_ERR_HOST_ISSUES, QVTR_API_ERR_RX_TOO_LONG, QVTR_API_ERR_OUT_OF_SYNC,
 * QVTR_API_ERR_REQUEST_DENIED); so does the periodic rescan. A broken HTTP connection (met by a scan or
 * by the link's keep-alive) forgets neither the host nor the HTTP link while the service takes a new
 * connection: the next scan goes out on it. When the service takes none (it is gone), the library
 * closes the HTTP link and forgets the host, and keeps the lists: every scan that met the loss (also
 * one that waited behind another), or else the first scan after it, returns the code the connection
 * ended with. A scan made while a broken connection is being replaced waits for that and goes out on
 * the new connection. Without a host (none connected
 * yet, or forgotten) QVTR_API_ERR_HOST_NOT_AVAILABLE and the lists are emptied: connect the host, and
 * the HTTP link, again. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_FindAttachedDevices(int32_t* count);
/* Rescans the board list every periodSeconds on a library timer; QVTR_API_ERR_INVALID_INPUT outside 1 to
 * 4294967. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_SetPeriodicUpdateForAttachedDevices(int32_t periodSeconds);
/* Ends the periodic rescan and waits for its thread; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_EndPeriodicUpdateForAttachedDevices(void);
/* Calls callback(id, userValue) every periodMs on a library timer thread; id >= 10000 for periods
 * under 250 ms; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_StartExternalTimer(int32_t* id, uint32_t periodMs, ExternalTimerCallback callback,
                                                      int32_t userValue);
/* Stops the timer, waiting for a running callback; 0, QVTR_API_ERR_INVALID_REQUEST from inside an
 * external-timer callback. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_StopExternalTimer(int32_t id);
/* Ids of boards and bootloaders (bootloaders from 10001), the export's own copy until it is called
 * again; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_GetAllDevicesIDs(const int32_t** ids, int32_t* count);
/* Id at an index of a fresh snapshot; QVTR_API_ERR_INDEX_OUT_OF_BOUNDS index out of range or no valid id
 * there. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_GetDeviceID(int32_t index, int32_t* id);
/* The id belongs to a bootloader of the last list; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_IsBootloaderMode(int32_t id, bool* isBootloader);
/* Serial of a board or bootloader (the export's own copy, until it is called again);
 * QVTR_API_ERR_DEVICE_ID_UNAVAILABLE unknown id. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_GetDeviceSN(int32_t id, const char** serial);
/* Description of a board or bootloader (the export's own copy, until it is called again);
 * QVTR_API_ERR_DEVICE_ID_UNAVAILABLE. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_GetBridgeName(int32_t id, const char** name);
/* Firmware version of a board (the export's own copy, until it is called again);
 * QVTR_API_ERR_DEVICE_ID_UNAVAILABLE unknown id or a bootloader. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_GetFwVersion(int32_t id, const char** version);
/* Same as QVTR_DAL_GetFwVersion, with a copy of its own. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_GetBootloaderVersion(int32_t id, const char** version);
/* name = "Unknown" (constant); always QVTR_API_ERR_LINK_NOT_SUPPORTED (not supported). */
QVTR_DAL_API ApiErrorCode QVTR_DAL_GetDeviceName(int32_t id, const char** name);

/* ---- Device connection --------------------------------------------------------------------- */

/* Blocks: connects the board with that id and starts its timers, whose first keep-alive asks the board for
 * its mode and rate at once; QVTR_API_ERR_NO_HOST no host,
 * QVTR_API_ERR_HOST_NOT_AVAILABLE/QVTR_API_ERR_CONTROL_CONNECT control port,
 * QVTR_API_ERR_REQUEST_DEVICE_CONNECTION no data port for the board, QVTR_API_ERR_DEVICE_CONNECT data port
 * not reachable. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceConnect(int32_t id);
/* Disconnects the board, waiting for its timer threads; QVTR_API_ERR_DEVICE_BUSY_CAQ while continuous
 * acquisition runs and force is 0 (with force it is stopped first). */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceDisconnect(int32_t force);
/* connected: a board is connected; id: its id or -1; online: the board answers; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceGetConnectionStatus(bool* connected, int32_t* id, bool* online);

/* ---- Board configuration (blocks while the board confirms) --------------------------------- */

/* The setters of mode, slot, rate, simulated waveform and board configuration refuse with
 * QVTR_API_ERR_SAQ_RUNNING while a single shot is accepted or runs; while one of them works, a single
 * shot asked for gets the same code. */

/* QVTR_API_ERR_NO_HOST, QVTR_API_ERR_NO_DEVICE, QVTR_API_ERR_SAQ_RUNNING, QVTR_API_ERR_ACQUISITION_ONGOING;
 * selects and activates the bridge of that QVTR_OperationMode. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_SetDeviceOpMode(QVTR_OperationMode mode);
/* QVTR_API_ERR_NO_HOST, QVTR_API_ERR_NO_DEVICE, QVTR_API_ERR_SAQ_RUNNING; selects mikroBUS slot 1 or 2
 * (confirmed in firmware mode); QVTR_API_ERR_DATA_NOT_AVAILABLE mode not known, QVTR_API_ERR_INVALID_INPUT other slot,
 * QVTR_API_ERR_INVALID_REQUEST in MCU simulation, QVTR_API_ERR_CONFIRMATION_TIMEOUT not confirmed. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_SetActiveMikrobusSlot(uint8_t slot);
/* Blocks: QVTR_McuSimWaveform in MCU simulation; QVTR_API_ERR_NO_HOST, QVTR_API_ERR_NO_DEVICE,
 * QVTR_API_ERR_SAQ_RUNNING, QVTR_API_ERR_INCOMPATIBLE_OPMODE other modes, QVTR_API_ERR_INVALID_INPUT
 * waveform 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_SetMcuSimulatedWaveform(int32_t waveform);
/* Blocks: sets a SAR QVTR_SampleRateCode and waits for its confirmation; QVTR_API_ERR_NO_HOST,
 * QVTR_API_ERR_NO_DEVICE, QVTR_API_ERR_SAQ_RUNNING, QVTR_API_ERR_DATA_NOT_AVAILABLE mode not known,
 * QVTR_API_ERR_INVALID_REQUEST no codes in this mode, QVTR_API_ERR_INVALID_INPUT code not allowed,
 * QVTR_API_ERR_CONFIRMATION_TIMEOUT not confirmed. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_SetQvtrSampleRate(uint32_t rateCode);
/* As QVTR_DAL_SetQvtrSampleRate with the code of a rate in ksps; QVTR_API_ERR_INVALID_INPUT when the part
 * has none. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_SetKspsSampleRate(uint32_t ksps);
/* Blocks: mode, rate code and waveform in one request, then fresh metadata; QVTR_API_ERR_NO_HOST,
 * QVTR_API_ERR_NO_DEVICE, QVTR_API_ERR_SAQ_RUNNING, QVTR_API_ERR_INCOMPATIBLE_OPMODE outside firmware
 * modes, QVTR_API_ERR_INVALID_INPUT mode or code 0. The record is passed by value. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_SetBoardConfig(BoardConfig config);
/* Active slot (0 first); QVTR_API_ERR_DATA_NOT_AVAILABLE mode or slot not known,
 * QVTR_API_ERR_INVALID_REQUEST in MCU simulation. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_GetActiveMikrobusSlot(uint8_t* slot);
/* 2; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_GetSupportedMikrobusSlots(uint8_t* count);
/* QVTR_OperationMode the board reported (a board that a generic SPI stop left in the temporary mode reads
 * QVTR_DOP_GEN_SPI when no other mode is known); QVTR_API_ERR_DATA_NOT_AVAILABLE when none yet. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_GetDeviceOpMode(int32_t* mode);
/* QVTR_McuSimWaveform; QVTR_API_ERR_DATA_NOT_AVAILABLE mode unknown, QVTR_API_ERR_INVALID_REQUEST not in
 * MCU simulation. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_GetMcuSimulatedWaveform(int32_t* waveform);
/* Rate code of the last reported rate; QVTR_API_ERR_DATA_NOT_AVAILABLE, QVTR_API_ERR_INVALID_REQUEST,
 * QVTR_API_ERR_NOT_SUPPORTED rate without code. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_GetQvtrSampleRate(int32_t* rateCode);
/* Last reported rate in ksps (0 first); QVTR_API_ERR_DATA_NOT_AVAILABLE none yet, QVTR_API_WARN_INACCURATE
 * rounded. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_GetKspsSampleRate(int32_t* ksps);
/* Rates in ksps the part allows in the current mode, the export's own copy until it is called again;
 * QVTR_API_ERR_DATA_NOT_AVAILABLE mode not known, QVTR_API_ERR_INVALID_REQUEST none (both with count 0). */
QVTR_DAL_API ApiErrorCode QVTR_DAL_GetSupportedKsps(const int32_t** ksps, int32_t* count);
/* Current rate in samples per second (0 first); a negative model status is returned as is. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_GetSampleRate(int32_t* sampleRate);
/* verdict: QVTR_CONFIG_...; always 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_ValidateDeviceConfiguration(int32_t* verdict);
/* Blocks: SPI clock of the SPI bridges, Hz; QVTR_API_ERR_NO_HOST, QVTR_API_ERR_NO_DEVICE,
 * QVTR_API_ERR_INCOMPATIBLE_OPMODE in other modes. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_SetSpiBaudrate(int32_t baudrate);
/* SPI clock, Hz; outside SPI modes QVTR_API_ERR_INCOMPATIBLE_OPMODE, with 0 as the value. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_GetSpiBaudrate(int32_t* baudrate);
/* 1 and 100,000,000 Hz; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_GetSpiBaudRange(int32_t* minimum, int32_t* maximum);
/* Blocks: reads a chip register of widthBits; QVTR_API_ERR_NO_HOST, QVTR_API_ERR_NO_DEVICE,
 * QVTR_API_ERR_ACQUISITION_ONGOING, QVTR_API_ERR_INVALID_REQUEST part without registers,
 * QVTR_API_ERR_UNKNOWN_VALUE address unknown. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_ReadRegister(uint32_t address, uint32_t widthBits, int32_t* value);
/* Blocks: writes a chip register of widthBits; QVTR_API_ERR_NO_HOST, QVTR_API_ERR_NO_DEVICE,
 * QVTR_API_ERR_ACQUISITION_ONGOING, QVTR_API_ERR_INVALID_REQUEST part without registers. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_WriteRegister(uint32_t address, uint32_t widthBits, uint32_t value);

/* ---- Acquisition --------------------------------------------------------------------------- */

/* Resets the ring and starts continuous acquisition (sampleCount is only traced); QVTR_API_ERR_NO_HOST,
 * QVTR_API_ERR_NO_DEVICE, QVTR_API_ERR_CAQ_RUNNING already running, QVTR_API_ERR_SAQ_RUNNING a single shot
 * runs. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_StartContinuousAcquisition(uint32_t sampleCount);
/* Stops it and waits for the running data poll; QVTR_API_ERR_CAQ_NOT_RUNNING not running. The release-done
 * callback runs on this thread. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_StopContinuousAcquisition(void);
/* Non-blocking, all or nothing: count samples from the ring (read 0 when fewer); available = ring samples
 * before the read; QVTR_API_ERR_CAQ_NOT_RUNNING not running, QVTR_API_ERR_CAQ_RUNNING,
 * QVTR_API_ERR_SAQ_RUNNING, QVTR_API_ERR_RING_ACQUISITION_RUNNING another read. A count larger than the
 * ring holds (its 100,000,000 bytes: 50,000,000 samples of 2 bytes, 33,333,333 of 3) gets
 * QVTR_API_ERR_INVALID_INPUT, here and in every ring read and chunk request below. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_GetContinuousAcquisition(void* buffer, int32_t count, int32_t* read,
                                                            int32_t* available);
/* As QVTR_DAL_GetContinuousAcquisition, but reads what is there, at most count. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_GetRingAvailableSamples(void* buffer, int32_t count, int32_t* read,
                                                           int32_t* available);
/* Continuous acquisition runs or is still being released; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_IsContinuousAcquisition(bool* running);
/* Blocks until count ring samples were read; QVTR_API_ERR_CAQ_NOT_RUNNING when acquisition stops (also by
 * QVTR_DAL_Cleanup on another thread), QVTR_API_ERR_RING_ACQUISITION_RUNNING while another chunk read
 * waits. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_GetChunkContinuousAcquisition(void* buffer, int32_t count);
/* Asynchronous chunk read; callback on chunk worker 1; QVTR_API_ERR_CAQ_NOT_RUNNING,
 * QVTR_API_ERR_SAME_OPERATION_RUNNING a chunk request is pending, QVTR_API_ERR_RING_ACQUISITION_RUNNING a
 * blocking chunk read (QVTR_DAL_GetChunkContinuousAcquisition) waits. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DoChunkContinuousAcquisition(void* buffer, int32_t count, int32_t userValue,
                                                                ResultCallback callback);
/* The ring forgets its unread data; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DiscardRingBufferStaleData(void);
/* Blocks: one single shot of count samples into buffer, without gaps on 0; QVTR_API_ERR_NO_HOST,
 * QVTR_API_ERR_NO_DEVICE, QVTR_API_ERR_CAQ_RUNNING, QVTR_API_ERR_SAQ_RUNNING; QVTR_API_ERR_CONNECTION_SHUTDOWN
 * when QVTR_DAL_Cleanup on another thread cuts it short. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_GetSingleShotAcquisition(void* buffer, uint32_t count);
/* Asynchronous single shot; callback on its job thread, none when refused; QVTR_API_ERR_NO_HOST,
 * QVTR_API_ERR_NO_DEVICE, QVTR_API_ERR_CAQ_RUNNING, QVTR_API_ERR_SAQ_RUNNING (also while a setting that it
 * reads is being changed). The buffer must live until the callback; a shot that QVTR_DAL_Cleanup cuts short
 * calls back with QVTR_API_ERR_CONNECTION_SHUTDOWN. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DoSingleShotAcquisition(void* buffer, uint32_t count, int32_t userValue,
                                                           ResultCallback callback);
/* A single shot runs or an acquisition is still being released; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_IsSingleShotAcquisition(bool* running);
/* Any acquisition runs or is still being released; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_IsAcquisitionOngoing(bool* ongoing);
/* Installs the release-done callback (null removes it); it runs on the thread that stops the
 * acquisition; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_InstallClbkAcquisitionReleaseDone(ReleaseDoneCallback callback, int32_t userValue);
/* Loss totals since the last reset (start of acquisition or reset export); 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_GetAccumulatedGapsReport(uint8_t* mcuDroppedFlag, uint32_t* serviceDroppedBytes,
                                                            uint32_t* backendDroppedBytes);
/* Zeroes the loss totals; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_ResetAccumulatedGapsReport(void);
/* Loss sums of the last ring read or single shot (0 when none); 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_GetLastAcquisitionGapsReport(uint8_t* mcuDroppedFlag, uint32_t* serviceDroppedBytes,
                                                                uint32_t* backendDroppedBytes);
/* Gap records of the last ring read or single shot, the export's own copy until it is called
 * again; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_GetLastAcquisitionDetailedGapsReport(const GapRecord** records, int32_t* count);
/* Report bytes the ring overwrote as backend losses, or not; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_ReportBackendDroppedBytes(int32_t on);
/* That setting; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_IsReportBackendDroppedBytes(bool* on);
/* Blocks: asks the board for fresh metadata; QVTR_API_ERR_NO_HOST, QVTR_API_ERR_NO_DEVICE, link and bridge
 * codes. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_ReqMetadata(void);

/* ---- Analyses: common rules -----------------------------------------------------------------
 * Values are int32 x QVTR_REAL_OUTPUT_VALUES_MULTIPLIER (offsets: integer part and fraction).
 * Arrays and metric blocks are library-owned snapshots valid until the same export is called
 * again. Getters wait while a calculation of their engine runs, from its first step (the copy of
 * caller samples) on, and then return its result; while the samples of a single shot or chunk
 * are still being acquired they return the last result.
 * QVTR_API_ERR_SAME_OPERATION_RUNNING: the engine is busy.
 * Sources: caller samples (Perform), newest ring samples (ContinuousAcq/ContAcq, non-blocking,
 * QVTR_API_ERR_NO_SAMPLES too few), a chunk wait (GetChunk blocks, DoChunk calls back on its
 * worker; QVTR_API_ERR_CAQ_NOT_RUNNING without continuous acquisition), a single shot (blocks;
 * Do... calls back on a job thread).
 * Results of a calculation: QVTR_API_OK, or the warnings QVTR_API_WARN_INACCURATE,
 * QVTR_API_WARN_FFT_UNDETECTABLE, QVTR_API_WARN_NOISE_FLOOR_LOW, or an error. */

/* ---- Single-tone FFT ----------------------------------------------------------------------- */

QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_GetRealOutputValuesMultiplier(int32_t* multiplier); /* 100000 */
/* QVTR_FFTWindow, stored as given; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_SetActiveWindow(int32_t window);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_GetActiveWindow(int32_t* window);
/* DC leakage = value / divisor (kHz); QVTR_API_ERR_INVALID_INPUT value <= 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_SetDcLeakage(int32_t value, int32_t divisor);
/* value = multiplier x DC leakage, rounded; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_GetDcLeakage(int32_t* value, int32_t multiplier);
/* Spectral leakage = value / divisor (kHz); QVTR_API_ERR_INVALID_INPUT value <= 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_SetSpectralLeakage(int32_t value, int32_t divisor);
/* value = multiplier x spectral leakage, rounded; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_GetSpectralLeakage(int32_t* value, int32_t multiplier);
/* Analyses count samples at base + byteOffset. Any count is taken, not only a power of two: 1000 samples
 * give 0 and a whole result (500 bins); a record too short for the leakage widths gives
 * QVTR_API_ERR_ALGORITHM. The same holds for every FFT and FFT2 calculation. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_PerformCalculation(const void* base, uint32_t byteOffset, uint32_t count);
/* Analyses the newest count ring samples; read/available as for ring reads;
 * QVTR_API_ERR_SAME_OPERATION_RUNNING, QVTR_API_ERR_NO_SAMPLES. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_ContinuousAcqCalculate(uint32_t count, uint32_t* read, int32_t* available);
/* Blocks for a chunk of count samples, then analyses it; QVTR_API_ERR_SAME_OPERATION_RUNNING,
 * QVTR_API_ERR_CAQ_NOT_RUNNING. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_GetChunkContinuousAcqCalculate(uint32_t count);
/* Asynchronous chunk analysis on worker 2; QVTR_API_ERR_CAQ_NOT_RUNNING,
 * QVTR_API_ERR_SAME_OPERATION_RUNNING. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_DoChunkContinuousAcqCalculate(int32_t count, int32_t userValue,
                                                                     ResultCallback callback);
/* Blocks: single shot of count samples, then analysis. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_SingleShotAcqCalculate(uint32_t count);
/* Asynchronous single shot and analysis on a job thread; QVTR_API_ERR_NO_DEVICE, QVTR_API_ERR_CAQ_RUNNING,
 * QVTR_API_ERR_SAQ_RUNNING, QVTR_API_ERR_SAME_OPERATION_RUNNING. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_DoSingleShotAcqCalculate(int32_t count, int32_t userValue,
                                                                ResultCallback callback);
/* Copies the last analysed samples to base + byteOffset: fewer asked QVTR_API_WARN_INACCURATE (count
 * copied), more asked 0 (all copied); QVTR_API_ERR_SAME_OPERATION_RUNNING, QVTR_API_ERR_NO_SAMPLES none
 * yet. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_GetInputSamples(void* base, uint32_t byteOffset, uint32_t count);
/* Single values of the last analysis; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_GetSndrDb(int32_t* sndr);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_GetSnrDb(int32_t* snr);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_GetSfdrDb(int32_t* sfdr);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_GetThdDb(int32_t* thd);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_GetSignal(int32_t* signal);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_GetFund(int32_t* fundamental);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_GetOffset(int32_t* integerPart, int32_t* fraction);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_GetNoiseFloor(int32_t* noiseFloor);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_GetEnob(int32_t* enob);
/* Metric block snapshot, count 10; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_GetMetrics(const FftMetrics** metrics, int32_t* count);
/* Curves of N/2 entries (dB) and the frequency axis (kHz); snapshots; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_GetInputPSD(const int32_t** values, int32_t* count);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_GetSignalPSD(const int32_t** values, int32_t* count);
/* Harmonics 2 to 7: HDn (dBc), frequency (kHz), tone level (dBFS); snapshots; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_GetHdnDb(const int32_t** values, int32_t* count);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_GetNoisePSD(const int32_t** values, int32_t* count);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_GetHarmonicFreq(const int32_t** values, int32_t* count);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_GetHarmonicTones(const int32_t** values, int32_t* count);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_GetFreqSpectrum(const int32_t** values, int32_t* count);

/* ---- Two-tone FFT (same rules as the single-tone family) ----------------------------------- */

QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_GetRealOutputValuesMultiplier(int32_t* multiplier); /* 100000 */
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_SetActiveWindow(int32_t window);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_GetActiveWindow(int32_t* window);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_SetDcLeakage(int32_t value, int32_t divisor);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_GetDcLeakage(int32_t* value, int32_t multiplier);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_SetSpectralLeakage(int32_t value, int32_t divisor);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_GetSpectralLeakage(int32_t* value, int32_t multiplier);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_ContinuousAcqCalculate(uint32_t count, uint32_t* read, int32_t* available);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_GetChunkContinuousAcqCalculate(uint32_t count);
/* Asynchronous chunk analysis on worker 3; QVTR_API_ERR_CAQ_NOT_RUNNING,
 * QVTR_API_ERR_SAME_OPERATION_RUNNING. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_DoChunkContinuousAcqCalculate(int32_t count, int32_t userValue,
                                                                      ResultCallback callback);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_SingleShotAcqCalculate(uint32_t count);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_DoSingleShotAcqCalculate(int32_t count, int32_t userValue,
                                                                 ResultCallback callback);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_GetOffset(int32_t* integerPart, int32_t* fraction);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_GetNoiseFloor(int32_t* noiseFloor);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_GetFund1(int32_t* fund1);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_GetFund2(int32_t* fund2);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_GetSignal1(int32_t* signal1);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_GetSignal2(int32_t* signal2);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_GetSfdrDb(int32_t* sfdr);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_GetTimdDb(int32_t* timd);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_GetSnr1Db(int32_t* snr1);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_GetSnr2Db(int32_t* snr2);
/* Metric block snapshot, count 11; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_GetMetrics(const Fft2Metrics** metrics, int32_t* count);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_GetInputPSD(const int32_t** values, int32_t* count);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_GetSignal1PSD(const int32_t** values, int32_t* count);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_GetSignal2PSD(const int32_t** values, int32_t* count);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_GetNoisePSD(const int32_t** values, int32_t* count);
/* The six intermodulation products (f1+f2, f2-f1, 2f1-f2, ...): frequency (kHz), level (dBFS),
 * IMD (dBc); snapshots; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_GetImt(const int32_t** values, int32_t* count);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_GetImfpDb(const int32_t** values, int32_t* count);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_GetImdnDb(const int32_t** values, int32_t* count);
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_GetFreqSpectrum(const int32_t** values, int32_t* count);

/* ---- Histogram and INL/DNL ------------------------------------------------------------------
 * Same rules; QVTR_API_ERR_SAME_OPERATION_RUNNING when the histogram or INL/DNL side is busy. */

QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_GetRealOutputValuesMultiplier(int32_t* multiplier); /* 100000 */
/* Histogram and INL/DNL of count samples at base + byteOffset. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_PerformHistInlDnlCalculation(const void* base, uint32_t byteOffset,
                                                                     uint32_t count);
/* Histogram only of count samples at base + byteOffset. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_PerformHistogramCalculation(const void* base, uint32_t byteOffset,
                                                                    uint32_t count);
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_ContAcqCalculateHistInlDnl(uint32_t count, uint32_t* read, int32_t* available);
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_ContAcqCalculateHistogram(uint32_t count, uint32_t* read, int32_t* available);
/* Blocks for a chunk, then histogram and INL/DNL. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_GetChunkContinuousAcqCalculate(uint32_t count);
/* Asynchronous chunk histogram and INL/DNL on worker 4; QVTR_API_ERR_CAQ_NOT_RUNNING,
 * QVTR_API_ERR_SAME_OPERATION_RUNNING. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_DoChunkContinuousAcqCalculate(int32_t count, int32_t userValue,
                                                                      ResultCallback callback);
/* Asynchronous chunk histogram on worker 5; QVTR_API_ERR_CAQ_NOT_RUNNING,
 * QVTR_API_ERR_SAME_OPERATION_RUNNING. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_DoChunkContinuousAcqHistogram(int32_t count, int32_t userValue,
                                                                      ResultCallback callback);
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_SingleShotAcqCalculateHistogramInlDnl(uint32_t count);
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_DoSingleShotAcqCalculateHistogramInlDnl(int32_t count, int32_t userValue,
                                                                                ResultCallback callback);
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_SingleShotAcqCalculateHistogram(uint32_t count);
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_DoSingleShotAcqCalculateHistogram(int32_t count, int32_t userValue,
                                                                          ResultCallback callback);
/* As QVTR_DAL_FFT_GetInputSamples, for the samples of the last histogram. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_GetInputSamples(void* base, uint32_t byteOffset, uint32_t count);
/* Largest code relative to mid-scale; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_GetHistDin(int32_t* din);
/* Codes that occurred and how often, two snapshots of count entries; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_GetHistogram(const int32_t** codes, const int32_t** counts, int32_t* count);
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_GetHistMinCode(int32_t* minCode);
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_GetHistMaxCode(int32_t* maxCode);
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_GetHistOffset(int32_t* integerPart, int32_t* fraction);
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_GetHistDataRange(int32_t* dataRange);
/* INL/DNL on the stored histogram; the calculation's code. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_CalculateInlDnlOnLastHist(void);
/* 1 after a record of constant codes, else 0; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_GetErrorCode(int32_t* errorCode);
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_GetMaxInl(int32_t* maxInl);
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_GetMaxDnl(int32_t* maxDnl);
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_GetLoading(int32_t* loading);
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_GetOffsetIdeal(int32_t* integerPart, int32_t* fraction);
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_GetDataRange(int32_t* dataRange);
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_GetMinCode(int32_t* minCode);
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_GetMaxCode(int32_t* maxCode);
/* Metric block snapshot, count 8; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_GetMetrics(const IdnlMetrics** metrics, int32_t* count);
/* INL and DNL per code (2^bits entries, LSB); 0. Each pointer stays valid until the same export is
 * called again; the next INL/DNL calculation rewrites the arrays in place with its results. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_GetInl(const int32_t** values, int32_t* count);
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_GetDnl(const int32_t** values, int32_t* count);

/* ---- DAC signal injection ------------------------------------------------------------------ */

/* Accepted and ignored; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DAC_SetDACParameters(int32_t parameters);
/* Accepted and ignored; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DAC_SetCodesRepresentation(int32_t representation);
/* Stores nothing; QVTR_API_ERR_INVALID_INPUT signal above 1, else 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DAC_SetSignalInVolts(uint32_t channel, uint32_t signal, uint32_t frequency,
                                                        double minimumVolts, double maximumVolts, double dcVolts);
/* A channel's QVTR_Signal in codes; QVTR_API_ERR_INVALID_INPUT signal above 1 or no such channel,
 * QVTR_API_ERR_NOT_DAC_MODEL the active part is no DAC, QVTR_API_ERR_INJECTION_RUNNING an injection runs
 * or releases (nothing changed). */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DAC_SetSignalInCodes(uint32_t channel, uint32_t signal, uint32_t frequency,
                                                        int32_t minimumCode, int32_t maximumCode, int32_t dcCode);
/* Builds the code tables of the channels; actual rate after the rate cap and the 25 us quantum of the
 * period between two writes, which the sine channels take in turn; QVTR_API_ERR_INVALID_INPUT no such
 * channel, QVTR_API_ERR_NOT_DAC_MODEL, QVTR_API_ERR_INJECTION_RUNNING an injection runs or releases. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DAC_PrepareSignalInjection(const uint32_t* channels, uint32_t count,
                                                              uint32_t requestedRate, uint32_t* actualRate);
/* Codes of one period of a channel, the export's own copy until it is called again;
 * QVTR_API_ERR_INVALID_INPUT no such channel, QVTR_API_ERR_NOT_DAC_MODEL. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DAC_GetOutputs(uint32_t channel, const int32_t** codes, int32_t* count);
/* Blocks: starts playing the prepared tables; QVTR_API_ERR_NO_HOST, QVTR_API_ERR_NO_DEVICE,
 * QVTR_API_ERR_INJECTION_RUNNING already running, QVTR_API_ERR_INJECTION_NOT_RUNNING no channel to play. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DAC_StartSignalInjection(void);
/* Stops it, waiting for a running injection step; QVTR_API_ERR_INJECTION_NOT_RUNNING not running. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DAC_StopSignalInjection(void);
/* Injection runs or is still being released; 0. */
QVTR_DAL_API ApiErrorCode QVTR_DAL_DAC_IsInjectionRunning(bool* running);

#ifdef __cplusplus
}
#endif

#endif /* QVTR_DAL_H */
