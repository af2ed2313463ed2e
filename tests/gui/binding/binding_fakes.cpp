/*
 * Builds synthetic sample data for binding tests and the fakes' decoding. CoherentSine makes
 * codes, RawWords aligns them to the top of their bytes, Bytes splits the words little-endian, and
 * FakeDevice::getCodes undoes RawWords. All share bytes = (bits + 4) / 8, so 12 bits take 2 bytes
 * and 20 bits take 3.
 */
#include "tests/gui/binding/binding_fakes.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace vrlgui {

namespace test {

int FakeSettings::getNoBytes() const { return (device_.bits + 4) / 8; }

void FakeDevice::getCodes(std::vector<int>& words) const {
    const int bytes = (bits + 4) / 8;
    const int shift = 8 * bytes - bits;
    for (int& word : words) {
        // With bits 12: bytes 2, shift 4. Word 0xFFF0 is 65520, then -16 after the sign step, then
        // -1 after the arithmetic shift.
        std::int64_t w = static_cast<std::uint32_t>(word) & ((std::int64_t{1} << (8 * bytes)) - 1);
        if (twosComplement && (w & (std::int64_t{1} << (8 * bytes - 1))) != 0) w -= std::int64_t{1} << (8 * bytes);
        word = static_cast<int>(w >> shift);
    }
}

std::string RealLibraryPath() { return VRL_QVTR_DAL_PATH; }
std::string StandInLibraryPath() { return VRL_GUI_STAND_IN_DAL_PATH; }

std::vector<int> CoherentSine(int n, int cycles, int bits, double amplitude) {
    std::vector<int> codes(static_cast<std::size_t>(n));
    // The largest positive code, e.g. 32767 at 16 bits.
    const double full = std::ldexp(1.0, bits - 1) - 1.0;
    for (int i = 0; i < n; ++i)
        codes[static_cast<std::size_t>(i)] =
            static_cast<int>(std::lround(amplitude * full * std::sin(2.0 * std::numbers::pi * cycles * i / n)));
    return codes;
}

std::vector<int> RawWords(const std::vector<int>& codes, int bits) {
    const int shift = 8 * ((bits + 4) / 8) - bits;
    std::vector<int> raw;
    // Shifting as unsigned turns -1 at 12 bits into 0xFFFFFFF0, whose low two bytes decode back to
    // -1.
    for (int code : codes) raw.push_back(static_cast<int>(static_cast<std::uint32_t>(code) << shift));
    return raw;
}

std::vector<std::uint8_t> Bytes(const std::vector<int>& raw, int bytes) {
    std::vector<std::uint8_t> out;
    for (int word : raw)
        for (int k = 0; k < bytes; ++k)
            out.push_back(static_cast<std::uint8_t>((static_cast<std::uint32_t>(word) >> (8 * k)) & 0xFF));
    return out;
}

}  // namespace test
}  // namespace vrlgui
