#include "platform/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace vrl::platform {

LinkResult LinkUnderFreeName(const std::string& existing, const std::string& newName) {
    if (::link(existing.c_str(), newName.c_str()) == 0) return LinkResult::linked;
    return errno == EEXIST ? LinkResult::nameTaken : LinkResult::failed;
}

bool SyncToStorage(int fileDescriptor) { return ::fsync(fileDescriptor) == 0; }

bool MayWriteFile(const std::string& path) {
    if (path.empty()) return false;
    // The effective ids, as the open will use them.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return true;
    // Only a missing name can still be made; a name too long for its folder, a path through a file
    // or a file without write rights can not.
    if (errno != ENOENT) return false;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) folder = ".";
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool MayReplaceFile(const std::string& path) {
    if (path.empty()) return false;
    // A name too long for its folder, or a path through a file, fails here already.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) return false;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) folder = ".";
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

}  // namespace vrl::platform
