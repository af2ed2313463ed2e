// File operations that the standard library does not offer: a second name for a file that never
// replaces what stands under that name, flushing a file's bytes to its storage, and asking whether
// a file may be written, or put under a name, without making it.
#pragma once

#include <string>

namespace vrl::platform {

enum class LinkResult {
    linked,     // the file has its new name too
    nameTaken,  // something (a file, a folder, a link) stands under that name; it is left as it is
    failed,     // any other reason (no hard links on that file system, no rights, ...)
};

// Gives the file at `existing` the further name `newName` in one step (a hard link): the name is
// either free and taken, or left untouched.
LinkResult LinkUnderFreeName(const std::string& existing, const std::string& newName);

// Writes what the system still holds of an open file's bytes to its storage; false on failure.
bool SyncToStorage(int fileDescriptor);

// Whether this process may open `path` for writing: the file there takes writes, or nothing stands
// there, the name is one its folder can hold and the folder takes new files. Asks the system's own
// rights check and creates, opens and changes nothing.
bool MayWriteFile(const std::string& path);

// Whether this process may put a new file under `path` as TemporaryFile does it (made in the same
// folder, then renamed over the name): the name is one its folder can hold, the folder takes new
// files, and a file that already stands there takes writes (a write-protected file is not
// replaced behind its owner's back). Asks as MayWriteFile does and changes nothing.
bool MayReplaceFile(const std::string& path);

}  // namespace vrl::platform
