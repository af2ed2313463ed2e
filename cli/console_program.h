// The console program from banner to teardown.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace qvtr {

inline constexpr const char* kDalLibraryFileName = "libqvtr_dal.so";

// Where the library is looked for, in order: the program's own folder, the lib folder beside it,
// the install folder's lib folder. Never the current folder.
std::vector<std::string> DalLibraryCandidates(const std::string& executableDir, const std::string& installHome);

// Prints the banner, loads and binds the library, checks its version and runs the command loop
// over the input until quit or the end of input. Returns the process exit code: 1 when the
// library can not be loaded, else 0.
int RunConsoleProgram(std::istream& input);

}  // namespace qvtr
