// File operations that the standard library does not offer: a second name for a file that never
// replaces what stands under that name, flushing a file's bytes or a folder's entries to their
// storage, and asking whether a file may be written, a link followed or a name replaced, without
// making or changing anything.
#pragma once

#include <sys/types.h>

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

// Opens `path`, a name already resolved to one without links, following no link in any part of
// it: a link there now was put there since it was resolved, and the open fails with ELOOP.
// `mode` is that of a file the open creates. A descriptor, or -1 with errno set.
int OpenFollowingNoLink(const std::string& path, int flags, mode_t mode = 0);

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

// The folder that holds `path`: "." for a bare name, "/" for a name at the top.
std::string FolderOf(const std::string& path);

// Which file a name or a descriptor stands for: device, inode and file type; a name checked
// before it is opened, or a file opened earlier, is then asked whether it is still that file.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint32_t type = 0;  // the S_IFMT bits of its mode
    bool operator==(const FileIdentity&) const = default;
};
// The identity of what stands at `path` itself (a link is not followed); none when nothing does.
std::optional<FileIdentity> IdentityAt(const std::string& path);

// Whether a link at `path` may be followed by the rule the kernel applies to links
// (fs.protected_symlinks): in a folder that others may write and that keeps its entries to their
// owners (sticky and world-writable, such as /tmp), only a link of this process's user or of the
// folder's owner is followed, so that no other user can point this process's writes elsewhere.
// True for a link elsewhere and for a name that is no link.
bool LinkMayBeFollowed(const std::string& path);

// Whether the entry at `path` (a link is not followed) belongs to another user in a folder that
// others may write: sticky and world-writable, and neither this process's user nor the folder's
// owner owns it. Such a file is not written, as the kernel refuses to open it for a create
// there (fs.protected_regular): its owner would read what this process writes. False when
// nothing stands there.
bool OwnedByAnotherUserInSharedFolder(const std::string& path);

// Whether a file renamed over `path` can take its name: not when the file there is a mount point
// (a file bind-mounted over the name), nor in a sticky folder when it belongs to another user than
// this one and the folder's owner. True when nothing stands there.
bool MayRenameOver(const std::string& path);

// Which file an open descriptor stands for, so that a name can later be asked whether it still
// holds that file.
std::optional<FileIdentity> IdentityOfOpenFile(int fileDescriptor);

// Whether `path` names that very file now (a link to it does not count): not once the file was
// removed, moved away (with its folder, say) or another file took the name.
bool NameHoldsFile(const std::string& path, const FileIdentity& file);

}  // namespace vrl::platform
