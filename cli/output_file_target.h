// The file a name given to a command stands for, as the console's output files resolve it.
#pragma once

#include <optional>
#include <string>

#include "platform/files.h"

namespace qvtr {

struct OutputFileTarget {
    std::string path;     // absolute, no link in any part
    std::string refusal;  // not empty: the name is refused, and this says why
    // What stood at `path` when it was resolved; none when nothing did. A file written in place
    // must still be this one when it is opened.
    std::optional<vrl::platform::FileIdentity> existing;
};

// Absolute, so that a later change of the current folder (setcli wkdir while a continuous
// acquisition runs) still saves where the command was told to. Every link in the name is followed,
// as writing through the name would have followed it (a link in the last place names the file that
// gets replaced); but in a folder that others may write, at any part of the name, only a link of
// this user or of the folder's owner (the kernel's rule for links there), and an existing file
// there only when it is this user's or the folder's owner's, so that no other user points the
// file elsewhere or receives the data.
OutputFileTarget ResolveOutputFileTarget(const std::string& path);

// The refusal of a name whose link or file belongs to another user in a folder that others may
// write, or that such a link or file took after the check.
std::string SharedFolderLinkRefusal(const std::string& path);

}  // namespace qvtr
