// The whole firmware-mode configuration of a board, set in one request.
#pragma once

#include <cstdint>

namespace qvtr {

struct BoardConfig {
    int32_t operationMode;   // OperationMode
    int32_t sampleRateCode;  // SampleRateCode
    int32_t mcuSimWaveform;  // McuSimWaveform
};

static_assert(sizeof(BoardConfig) == 12);

}  // namespace qvtr
