// Where the desktop program looks for the device access library: its own folder, then the
// install prefix's lib folder; only absolute paths, never the current folder.
#pragma once

#include <string>
#include <vector>

namespace vrlgui {

inline constexpr const char* kDalLibraryFileName = "libqvtr_dal.so";

// The install prefix: $VARNELLO_HOME when set and not empty, else the one fixed at build time.
std::string InstallPrefix();

// The candidates in search order, without repeats.
std::vector<std::string> DalLibraryCandidates(const std::string& programFolder, const std::string& installPrefix);

// The first candidate that exists, or "" when none does.
std::string FindDalLibrary();

}  // namespace vrlgui
