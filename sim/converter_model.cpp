/*
 * Turns the analogue value of sample n into a clipped integer code, then shifts that code into the
 * top of a sample word and writes the words little-endian. The constructor validates the format
 * and works out the scale, code range, offset, shift and mask once. Code, Word and FillRaw then
 * use only those fields and the signal.
 */
#include "sim/converter_model.h"

#include <cmath>

namespace qvtr::sim {
namespace {

ConverterFormat Checked(const ConverterFormat& format) { return IsValidFormat(format) ? format : ConverterFormat{}; }

}  // namespace

bool IsValidFormat(const ConverterFormat& f) {
    return f.bytesPerSample >= 1 && f.bytesPerSample <= 3 && f.resolutionBits >= 1 && f.resolutionBits <= f.wordBits &&
           f.wordBits <= 8 * f.bytesPerSample && (f.encoding == 0 || f.encoding == 1);
}

ConverterModel::ConverterModel(const ConverterFormat& format, uint32_t sampleRateSps, const SignalSpec& signal)
    : format_(Checked(format)), sampleRate_(sampleRateSps), signal_(signal, sampleRateSps) {
    // e.g. 16 bits: half is 32768, signed codes run -32768..32767; unsigned run 0..65535 with
    // offset 32768, so a zero signal lands mid-scale.
    const int32_t half = static_cast<int32_t>(1u << (format_.resolutionBits - 1));
    scale_ = static_cast<double>(half);
    if (format_.encoding == 1) {
        minCode_ = -half;
        maxCode_ = half - 1;
        codeOffset_ = 0;
    } else {
        minCode_ = 0;
        maxCode_ = 2 * half - 1;
        codeOffset_ = half;
    }
    // e.g. resolution 12 in a 16-bit word: shift 4, so code 0x7FF becomes word 0x7FF0.
    shift_ = format_.wordBits - format_.resolutionBits;
    // The mask drops the sign bits of a negative code beyond the word, e.g. code -1, shift 4, 16
    // bits: 0xFFFFFFF0 & 0xFFFF = 0xFFF0.
    wordMask_ = format_.wordBits >= 32 ? 0xFFFFFFFFu : ((1u << format_.wordBits) - 1u);
}

int32_t ConverterModel::Code(uint64_t n) const {
    // Mid-tread quantiser: code k covers (k - 0.5, k + 0.5] LSB; clipped at the rails.
    const double v = std::floor(signal_.Value(n) * scale_ + 0.5) + codeOffset_;
    if (!(v > minCode_)) return minCode_;  // also catches NaN
    if (v >= maxCode_) return maxCode_;
    return static_cast<int32_t>(v);
}

uint32_t ConverterModel::WordOfCode(int32_t code) const { return (static_cast<uint32_t>(code) << shift_) & wordMask_; }

int32_t ConverterModel::CodeOfWord(uint32_t word) const {
    uint32_t v = (word & wordMask_) >> shift_;
    // Sign-extends signed codes from the resolution's top bit, e.g. 12-bit 0xFFF becomes -1.
    if (format_.encoding == 1 && (v & (1u << (format_.resolutionBits - 1))) != 0) {
        v |= ~0u << format_.resolutionBits;
    }
    return static_cast<int32_t>(v);
}

uint32_t ConverterModel::Word(uint64_t n) const { return WordOfCode(Code(n)); }

// out must hold count * bytesPerSample bytes; the high bytes of the word beyond bytesPerSample are
// not written.
void ConverterModel::FillRaw(uint64_t first, size_t count, uint8_t* out) const {
    const size_t b = format_.bytesPerSample;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t w = Word(first + i);
        uint8_t* p = out + i * b;
        p[0] = static_cast<uint8_t>(w);
        if (b > 1) p[1] = static_cast<uint8_t>(w >> 8);
        if (b > 2) p[2] = static_cast<uint8_t>(w >> 16);
    }
}

}  // namespace qvtr::sim
