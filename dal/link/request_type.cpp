/*
 * Maps a request type number to the name used in log lines by indexing a fixed table whose order
 * follows the RequestType values 0 to 29.
 */
#include "dal/link/request_type.h"

#include <array>
#include <cstddef>

namespace qvtr {

const char* RequestTypeName(int32_t type) {
    // Entry i is the name of RequestType value i. A new type needs its name inserted at the same
    // position and the array size grown, or every later name shifts by one.
    static constexpr std::array<const char*, 30> kNames = {
        "None",
        "KeepAlive",
        "GetMetadata",
        "ResetBridge",
        "SetRealtime",
        "SetBulk",
        "SetDataSize",
        "SetDeviceOpmode",
        "SetMcuSimWaveform",
        "SetSampleRate",
        "SetBoardConfig",
        "SelectSlot",
        "DataPolling",
        "AbortMcu",
        "SetSpiBaudrate",
        "SetSpiMode",
        "SpiGpioSetup",
        "SpiGpioManip",
        "SpiAdcConfig",
        "SpiAcquisition",
        "SpiCleanAcquisition",
        "SpiSignalInjection",
        "SpiCleaninjection",
        "SpiReadReg",
        "SpiWriteReg",
        "HttpBootloaderScan",
        "HttpBootloaderStatus",
        "HttpBootloaderMode",
        "HttpFirmwareUpload",
        "Last",
    };
    // Negative values and anything from 30 up give "Unknown" instead of indexing past the table.
    if (type < 0 || type >= static_cast<int32_t>(kNames.size())) {
        return "Unknown";
    }
    return kNames[static_cast<size_t>(type)];
}

}  // namespace qvtr
