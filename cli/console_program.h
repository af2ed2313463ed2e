// The console program from banner to teardown.
#pragma once

#include <istream>

#include "client/dal_library_path.h"

namespace qvtr {

// The library's file and where it is looked for are shared with the desktop program.
using vrl::client::DalLibraryCandidates;
using vrl::client::kDalLibraryFileName;

// Prints the banner, loads and binds the library, checks its version and runs the command loop
// over the input until quit or the end of input. Returns the process exit code: 1 when the
// library can not be loaded, else 0. With lineEditing, when standard input and output are a
// terminal, the lines are read there with line editing and a history instead.
int RunConsoleProgram(std::istream& input, bool lineEditing = false);

}  // namespace qvtr
