// A simulated analogue-to-digital converter: quantises an AnalogSignal into the codes and the
// little-endian sample words that a board sends, sample n of a stream being a pure function of n.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sim/analog_signal.h"

namespace qvtr::sim {

// How a part's samples look on the wire (its catalogue entry).
struct ConverterFormat {
    uint8_t resolutionBits = 16;
    uint8_t wordBits = 16;       // the code sits in the top resolutionBits of the word
    uint8_t bytesPerSample = 2;  // 1 to 3
    int32_t encoding = 1;        // 0 unsigned (offset) binary, 1 two's complement
};

// True when the format can be produced: 1 to 3 bytes, resolution <= word <= 8 x bytes.
bool IsValidFormat(const ConverterFormat& format);

class ConverterModel {
public:
    // The format must be valid (IsValidFormat); an invalid one is replaced by 16-bit signed.
    ConverterModel(const ConverterFormat& format, uint32_t sampleRateSps, const SignalSpec& signal);

    const ConverterFormat& Format() const { return format_; }
    uint32_t SampleRate() const { return sampleRate_; }
    const AnalogSignal& Signal() const { return signal_; }

    // The code of sample n: -2^(R-1) .. 2^(R-1)-1 for two's complement, 0 .. 2^R-1 for unsigned.
    int32_t Code(uint64_t n) const;
    // The sample word of sample n as it goes on the wire (before splitting into bytes).
    uint32_t Word(uint64_t n) const;
    // Writes samples first .. first+count-1 as little-endian words of bytesPerSample bytes.
    void FillRaw(uint64_t first, size_t count, uint8_t* out) const;

    // Code to word and back, by this model's format.
    uint32_t WordOfCode(int32_t code) const;
    int32_t CodeOfWord(uint32_t word) const;

private:
    ConverterFormat format_;
    uint32_t sampleRate_;
    AnalogSignal signal_;
    double scale_;
    int32_t minCode_;
    int32_t maxCode_;
    int32_t codeOffset_;
    uint32_t shift_;
    uint32_t wordMask_;
};

}  // namespace qvtr::sim
