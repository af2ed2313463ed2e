// The file a name given to a command stands for, as the console's output files resolve it.
#pragma once

#include <string>

namespace qvtr {

struct OutputFileTarget {
    std::string path;     // absolute, links followed
    std::string refusal;  // not empty: the name is refused, and this says why
};

// Absolute, so that a later change of the current folder (setcli wkdir while a continuous
// acquisition runs) still saves where the command was told to. A link in the last place is
// followed to the file it names, which is the file that gets replaced, as writing through the link
// would have changed it; but in a folder that others may write, only a link of this user or of the
// folder's owner (the kernel's rule for links there), so that no other user points the file
// elsewhere.
OutputFileTarget ResolveOutputFileTarget(const std::string& path);

}  // namespace qvtr
