// The records the analysis benchmarks run on, generated the same way every time so that the
// engines' outputs on them can be stored and compared.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace vrl::bench {

inline constexpr double kRecordKsps = 1000.0;  // the fastest part's rate

// 16-bit two's complement words, little-endian: one tone at 0.1234567 cycles per sample of
// amplitude 20000 codes, or that tone halved beside a second at 0.2134567 of 10000 codes, with
// +-1 code of uniform dither from a fixed-seed generator.
inline std::vector<uint8_t> ToneRecord16(uint32_t n, bool twoTones) {
    std::vector<uint8_t> raw(2 * static_cast<size_t>(n));
    uint64_t state = 12345;
    for (uint32_t i = 0; i < n; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const double dither = static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5;
        double v = 20000.0 * std::sin(2.0 * std::numbers::pi * 0.1234567 * i);
        if (twoTones) v = 0.5 * v + 10000.0 * std::sin(2.0 * std::numbers::pi * 0.2134567 * i + 0.3);
        const auto code = static_cast<int32_t>(std::lround(v + 2.0 * dither));
        raw[2 * i] = static_cast<uint8_t>(code);
        raw[2 * i + 1] = static_cast<uint8_t>(code >> 8);
    }
    return raw;
}

// 24-bit two's complement words, little-endian: a sine of 8,000,000 codes at 0.0123457 cycles
// per sample.
inline std::vector<uint8_t> SineRecord24(uint32_t n) {
    std::vector<uint8_t> raw(3 * static_cast<size_t>(n));
    for (uint32_t i = 0; i < n; ++i) {
        const auto code =
            static_cast<int32_t>(std::lround(8000000.0 * std::sin(2.0 * std::numbers::pi * 0.0123457 * i)));
        raw[3 * i] = static_cast<uint8_t>(code);
        raw[3 * i + 1] = static_cast<uint8_t>(code >> 8);
        raw[3 * i + 2] = static_cast<uint8_t>(code >> 16);
    }
    return raw;
}

}  // namespace vrl::bench
