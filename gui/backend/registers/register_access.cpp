#include "gui/backend/registers/register_access.h"

#include "gui/backend/facade/generic_comm.h"

namespace vrlgui {

std::optional<std::int64_t> FacadeRegisterAccess::read(int address) {
    const std::optional<int> value = comm_.getRegisterValue(address);
    if (!value) return std::nullopt;
    // The library's cell is unsigned 32-bit; the binding hands it over as int.
    return static_cast<std::int64_t>(static_cast<std::uint32_t>(*value));
}

bool FacadeRegisterAccess::write(int address, std::int64_t value) {
    const bool written = comm_.saveRegisterValue(address, static_cast<int>(static_cast<std::uint32_t>(value)));
    // The read-back also refreshes the library's copy of the register; a register that can no
    // longer be read means the write did not reach the chip either.
    const bool readBack = comm_.getRegisterValue(address).has_value();
    return written && readBack;
}

void FacadeRegisterAccess::pushOsr(int osr) { comm_.setOSRValueInBacked(osr); }

void FacadeRegisterAccess::pushAzmux(int azmux) { comm_.setAZMUXValueinBackend(azmux); }

std::pair<std::optional<int>, std::optional<int>> FacadeRegisterAccess::maxSampleRateRange() {
    return comm_.getMaxSampleRateFromComm();
}

}  // namespace vrlgui
