/*
 * Builds the converter model of a board's sample stream from the board settings. McuSimFormat and
 * McuSimSignal fix 16-bit words and the test tones for MCU simulation. MakeStreamModel returns a
 * shared, immutable model for mode byte 1 (MCU simulation) or mode byte 5 with a sampled part, and
 * null otherwise.
 */
#include "sim/stream_model.h"

#include "sim/command_header.h"

namespace qvtr::sim {

ConverterFormat McuSimFormat(uint8_t waveform) {
    ConverterFormat f;
    f.resolutionBits = 16;
    f.wordBits = 16;
    f.bytesPerSample = 2;
    // Only the two unsigned waveforms get encoding 0; every other byte, including unknown ones, is
    // treated as signed.
    f.encoding = (waveform == kUnsignedSineSimple || waveform == kUnsignedSineSum) ? 0 : 1;
    return f;
}

SignalSpec McuSimSignal(uint8_t waveform) {
    if (waveform == kSignedSineSum || waveform == kUnsignedSineSum) {
        SignalSpec s = CleanTone(409.0 / 4096.0, -7.0);
        s.tone2Relative = 503.0 / 4096.0;
        s.amplitude2Dbfs = -7.0;
        return s;
    }
    return CleanTone(409.0 / 4096.0, -1.0);
}

std::shared_ptr<const ConverterModel> MakeStreamModel(const PartInfo& part, const SignalSpec& signal,
                                                      const BoardSettings& settings) {
    const uint32_t rate = RateCodeSps(settings.rateCode);
    // A rate code that maps to 0 samples per second yields no model whatever the mode.
    if (rate == 0) return nullptr;
    if (settings.mode == kModeMcuSim) {
        return std::make_shared<const ConverterModel>(McuSimFormat(settings.waveform), rate,
                                                      McuSimSignal(settings.waveform));
    }
    if (settings.mode == kModeFwAcqSpi && part.sampled) {
        return std::make_shared<const ConverterModel>(part.format, rate, signal);
    }
    return nullptr;
}

}  // namespace qvtr::sim
