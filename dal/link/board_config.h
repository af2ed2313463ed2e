// The whole firmware-mode configuration of a board, set in one request.
#pragma once

#include <cstdint>

namespace qvtr {

struct BoardConfig {
    int32_t mode;       // OperationMode
    int32_t rateCode;   // SampleRateCode
    int32_t waveform;   // McuSimWaveform
};

static_assert(sizeof(BoardConfig) == 12);

}  // namespace qvtr
