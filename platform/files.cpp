/*
 * Wraps POSIX calls for hard links, fsync of files and folders, and rights checks with the
 * effective ids ahead of a write, a link follow or a rename; the functions share no state. A
 * file's identity is its device and inode, read from an open descriptor and later compared with
 * what a name holds.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace vrl::platform {

LinkResult LinkUnderFreeName(const std::string& existing, const std::string& newName) {
    if (::link(existing.c_str(), newName.c_str()) == 0) return LinkResult::linked;
    // errno still holds the reason link failed; only EEXIST means the name was taken.
    return errno == EEXIST ? LinkResult::nameTaken : LinkResult::failed;
}

bool SyncToStorage(int fileDescriptor) { return ::fsync(fileDescriptor) == 0; }

size_t WriteAll(int fileDescriptor, const void* data, size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fileDescriptor, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        // A zero-byte write or a failure other than an interrupt ends the loop, so the count
        // returned is short.
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

bool MayWriteFile(const std::string& path) {
    if (path.empty()) return false;
    // The effective ids, as the open will use them.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return true;
    // Only a missing name can still be made; a name too long for its folder, a path through a file
    // or a file without write rights can not.
    if (errno != ENOENT) return false;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare name such as out.bin has an empty parent, so its folder is the current one.
    if (folder.empty()) folder = ".";
    // Making an entry needs both write and search rights on the folder.
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool SyncFolderToStorage(const std::string& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // EINVAL and EROFS count as done: the file system can not sync a folder.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    ::close(fd);
    return synced;
}

namespace {

std::string FolderOf(const std::string& path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

bool SharedStickyFolder(const struct stat& folder) {
    // Both bits are needed: mode 1777 qualifies, 1755 and 0777 do not.
    return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
}

}  // namespace

bool LinkMayBeFollowed(const std::string& path) {
    struct stat link {};
    // lstat looks at the link itself; a missing name or anything that is no link gives true.
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return true;
    struct stat folder {};
    // When the folder can not be read, the link is not followed.
    if (::stat(FolderOf(path).c_str(), &folder) != 0) return false;
    if (!SharedStickyFolder(folder)) return true;
    return link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

bool MayRenameOver(const std::string& path) {
    struct statx file {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_UID | STATX_MNT_ID, &file) != 0)
        return errno == ENOENT;
    struct statx folder {};
    if (::statx(AT_FDCWD, FolderOf(path).c_str(), 0, STATX_UID | STATX_MODE | STATX_MNT_ID, &folder) != 0) return false;
    // A mount point shows as another device or another mount than its folder.
    if (file.stx_dev_major != folder.stx_dev_major || file.stx_dev_minor != folder.stx_dev_minor) return false;
    // Mount ids are compared only when both calls report them in their masks.
    if ((file.stx_mask & folder.stx_mask & STATX_MNT_ID) != 0 && file.stx_mnt_id != folder.stx_mnt_id) return false;
    const uid_t user = ::geteuid();
    // The superuser may rename over anyone's file.
    if ((folder.stx_mode & S_ISVTX) != 0 && user != 0 && file.stx_uid != user && folder.stx_uid != user) return false;
    return true;
}

std::optional<FileIdentity> IdentityOfOpenFile(int fileDescriptor) {
    struct stat info {};
    if (::fstat(fileDescriptor, &info) != 0) return std::nullopt;
    return FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

bool NameHoldsFile(const std::string& path, const FileIdentity& file) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return false;
    // lstat, so a link to the file has its own inode and does not match.
    return static_cast<uint64_t>(info.st_dev) == file.device && static_cast<uint64_t>(info.st_ino) == file.inode;
}

}  // namespace vrl::platform
