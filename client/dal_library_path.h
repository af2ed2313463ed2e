// Where a program finds the library file: by absolute path only, never through the loader's search
// order and never in the current folder, so a file dropped beside the user's work is never loaded.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vrl::client {

inline constexpr const char* kDalLibraryFileName = "libqvtr_dal.so";

// An environment variable's value; nullopt when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> ProcessEnvironment(const char* name);

// The install folder fixed at build time.
std::string BuiltInInstallPrefix();

// $VARNELLO_HOME when set and not empty, else the built-in folder given.
std::string InstallPrefix(const EnvironmentLookup& environment, const std::string& builtInPrefix);

// Where the library is looked for, in order: the program's own folder, the lib folder beside it,
// the install folder's lib folder. Relative folders are left out; duplicates are listed once.
std::vector<std::string> DalLibraryCandidates(const std::string& executableDir, const std::string& installPrefix);

// The first candidate that exists, or empty. A candidate that exists but does not load is the
// caller's failure, never a reason to take a file from further down the list.
std::string FindDalLibrary(const std::string& executableDir, const std::string& installPrefix);

// The search for the running program: its own folder, then the install folder of the process
// environment and the build.
std::string FindDalLibraryForThisProgram();

}  // namespace vrl::client
