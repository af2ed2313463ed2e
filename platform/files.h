// File operations that the standard library does not offer: a second name for a file that never
// replaces what stands under that name, flushing a file's bytes or a folder's entries to their
// storage, and asking whether a file may be written, a link followed or a name replaced, without
// making or changing anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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

// Writes `size` bytes to an open file, again after an interrupted call; answers how many it took
// (fewer when the file takes no more).
size_t WriteAll(int fileDescriptor, const void* data, size_t size);

// Whether this process may open `path` for writing: the file there takes writes, or nothing stands
// there, the name is one its folder can hold and the folder takes new files. Asks the system's own
// rights check and creates, opens and changes nothing.
bool MayWriteFile(const std::string& path);

// Writes a folder's entries (a file just renamed into it) to its storage; false on failure. A file
// system that can not sync a folder (it says so) counts as done.
bool SyncFolderToStorage(const std::string& folder);

// Whether a link at `path` may be followed by the rule the kernel applies to links
// (fs.protected_symlinks): in a folder that others may write and that keeps its entries to their
// owners (sticky and world-writable, such as /tmp), only a link of this process's user or of the
// folder's owner is followed, so that no other user can point this process's writes elsewhere.
// True for a link elsewhere and for a name that is no link.
bool LinkMayBeFollowed(const std::string& path);

// Whether a file renamed over `path` can take its name: not when the file there is a mount point
// (a file bind-mounted over the name), nor in a sticky folder when it belongs to another user than
// this one and the folder's owner. True when nothing stands there.
bool MayRenameOver(const std::string& path);

// Which file an open descriptor stands for, so that a name can later be asked whether it still
// holds that file.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
};
std::optional<FileIdentity> IdentityOfOpenFile(int fileDescriptor);

// Whether `path` names that very file now (a link to it does not count): not once the file was
// removed, moved away (with its folder, say) or another file took the name.
bool NameHoldsFile(const std::string& path, const FileIdentity& file);

}  // namespace vrl::platform
