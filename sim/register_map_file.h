// The chips' registers as the part's register-map file describes them, the same
// <install folder>/devices/<part>.xml the desktop program shows: for each register its address,
// its size, whether it can be written and its reset value. The file is read by element
// position as the desktop program reads it (root -> its last child holds the groups -> a
// group's last child holds the registers -> a register's children are address, name, size,
// access, then the reset value when a field list follows it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvtr::sim {

struct MappedRegister {
    uint32_t address = 0;
    uint32_t sizeBits = 8;
    bool writable = false;
    uint64_t resetValue = 0;
};

inline constexpr size_t kMaxRegisterMapBytes = 4u << 20;

// The registers of a map text; none when the text is no well-formed map of sound registers
// (addresses and values as decimal or 0x hexadecimal, sizes 1 to 32 bits), with the reason.
std::optional<std::vector<MappedRegister>> ParseRegisterMap(std::string_view text, std::string& error);

// The install folder: VARNELLO_HOME when set, else the folder the build staged.
std::string SimInstallFolder();

// The part's map under <folder>/devices; none when the part name is not a plain file name, or
// the file is missing, larger than the cap or malformed.
std::optional<std::vector<MappedRegister>> LoadRegisterMap(const std::string& folder, const std::string& part,
                                                           std::string& error);

}  // namespace qvtr::sim
