// The board's operation modes and their wire bytes.
#pragma once

#include <cstdint>

namespace qvtr {

enum OperationMode : int32_t {
    dop_unknown = 0,
    dop_mcu_sim = 1,
    dop_fw_acq_spi = 2,
    dop_gen_spi = 3,
};

// BoardOpmode: the mode as the board names it in commands and metadata.
inline constexpr uint8_t kBoardOpmodeNone = 0;
inline constexpr uint8_t kBoardOpmodeMcuSim = 1;
inline constexpr uint8_t kBoardOpmodeGenSpi = 3;
inline constexpr uint8_t kBoardOpmodeFwAcqSpi = 5;
inline constexpr uint8_t kBoardOpmodeTemporary = 0x61;  // only while switching; never a model's mode

inline constexpr uint8_t OperationModeToBoardOpmode(int32_t mode) {
    switch (mode) {
        case dop_mcu_sim: return kBoardOpmodeMcuSim;
        case dop_fw_acq_spi: return kBoardOpmodeFwAcqSpi;
        case dop_gen_spi: return kBoardOpmodeGenSpi;
        default: return kBoardOpmodeNone;
    }
}

inline constexpr int32_t BoardOpmodeToOperationMode(uint32_t modeByte) {
    switch (modeByte) {
        case kBoardOpmodeMcuSim: return dop_mcu_sim;
        case kBoardOpmodeFwAcqSpi: return dop_fw_acq_spi;
        case kBoardOpmodeGenSpi: return dop_gen_spi;
        default: return dop_unknown;
    }
}

}  // namespace qvtr
