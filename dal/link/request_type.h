// The kinds of queued device requests; the numbers travel in TxRequest::type.
#pragma once

#include <cstdint>

namespace qvtr {

enum class RequestType : int32_t {
    None = 0,
    KeepAlive = 1,
    GetMetadata = 2,
    ResetBridge = 3,
    SetRealtime = 4,
    SetBulk = 5,
    SetDataSize = 6,
    SetDeviceOpmode = 7,
    SetMcuSimWaveform = 8,
    SetSampleRate = 9,
    SetBoardConfig = 10,
    SelectSlot = 11,
    DataPolling = 12,
    AbortMcu = 13,
    SetSpiBaudrate = 14,
    SetSpiMode = 15,
    SpiGpioSetup = 16,
    SpiGpioManip = 17,
    SpiAdcConfig = 18,
    SpiAcquisition = 19,
    SpiCleanAcquisition = 20,
    SpiSignalInjection = 21,
    SpiCleaninjection = 22,
    SpiReadReg = 23,
    SpiWriteReg = 24,
    HttpBootloaderScan = 25,
    HttpBootloaderStatus = 26,
    HttpBootloaderMode = 27,
    HttpFirmwareUpload = 28,
    Last = 29,
};

// Types 1 to 28 are real requests; 0 and 29 only bound the range.
inline constexpr bool IsExecutableRequestType(int32_t type) { return type >= 1 && type <= 28; }

// The type's name as the log lines show it; "Unknown" outside 0 to 29.
const char* RequestTypeName(int32_t type);

}  // namespace qvtr
