// Which converter model produces a board's sample stream in the firmware modes. The board and the
// tests build it the same way, so a test can compute every sample the board sent from its index.
#pragma once

#include <cstdint>
#include <memory>

#include "sim/analog_signal.h"
#include "sim/board_settings.h"
#include "sim/converter_model.h"
#include "sim/part_info.h"

namespace qvtr::sim {

// The MCU's own test signals in MCU simulation: 16-bit words of a sine or a sum of two sines.
enum McuSimWaveform : uint8_t {
    kSignedSineSimple = 1,
    kSignedSineSum = 2,
    kUnsignedSineSimple = 3,
    kUnsignedSineSum = 4,
};

ConverterFormat McuSimFormat(uint8_t waveform);
SignalSpec McuSimSignal(uint8_t waveform);

// The model of the stream for these settings (mode byte 1 or 5); null when the board sends no
// samples in them (another mode, no rate, a part without converter in mode 5).
std::shared_ptr<const ConverterModel> MakeStreamModel(const PartInfo& part, const SignalSpec& signal,
                                                      const BoardSettings& settings);

}  // namespace qvtr::sim
