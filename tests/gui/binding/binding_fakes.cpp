#include "tests/gui/binding/binding_fakes.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace vrlgui {

// The result models' own source is another part of the program; until the test links it, the
// INL reset is this one (a weak definition gives way to the real one).
__attribute__((weak)) void INL::reset(int resolution) {
    resolution_ = resolution;
    offset = 0;
    range = maxCode = minCode = 0;
    maxInl = maxDnl = 0;
    const std::size_t span = resolution > 0 && resolution <= 24 ? std::size_t{1} << resolution : 0;
    inl.assign(span, 0.0);
    dnl.assign(span, 0.0);
}

namespace test {

int FakeSettings::getNoBytes() const { return (device_.bits + 4) / 8; }

void FakeDevice::getCodes(std::vector<int>& words) const {
    const int bytes = (bits + 4) / 8;
    const int shift = 8 * bytes - bits;
    for (int& word : words) {
        std::int64_t w = static_cast<std::uint32_t>(word) & ((std::int64_t{1} << (8 * bytes)) - 1);
        if (twosComplement && (w & (std::int64_t{1} << (8 * bytes - 1))) != 0) w -= std::int64_t{1} << (8 * bytes);
        word = static_cast<int>(w >> shift);
    }
}

std::string RealLibraryPath() { return VRL_QVTR_DAL_PATH; }
std::string StandInLibraryPath() { return VRL_GUI_STAND_IN_DAL_PATH; }

std::vector<int> CoherentSine(int n, int cycles, int bits, double amplitude) {
    std::vector<int> codes(static_cast<std::size_t>(n));
    const double full = std::ldexp(1.0, bits - 1) - 1.0;
    for (int i = 0; i < n; ++i)
        codes[static_cast<std::size_t>(i)] =
            static_cast<int>(std::lround(amplitude * full * std::sin(2.0 * std::numbers::pi * cycles * i / n)));
    return codes;
}

}  // namespace test
}  // namespace vrlgui
