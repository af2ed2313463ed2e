#include "platform/temporary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "platform/files.h"
#include "platform/interrupted_files.h"

namespace vrl::platform {
namespace {

constexpr int kCreateAttempts = 100;

std::string RandomPart() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device source;
    std::string part;
    for (int i = 0; i < 8; ++i) part += kLetters[source() % (sizeof kLetters - 1)];
    return part;
}

// A name of at most NAME_MAX bytes, as every folder takes: a long target's name is cut to fit.
std::string TemporaryBase(const std::string& target) {
    constexpr size_t kNameMax = 255;
    constexpr size_t kAdded = 1 + 8 + 5;  // ".<random>.part"
    const size_t slash = target.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (target.size() - nameStart + kAdded <= kNameMax) return target;
    return target.substr(0, nameStart + kNameMax - kAdded);
}

}  // namespace

TemporaryFile::TemporaryFile(int fd, std::string path, std::string target, int entry,
                             std::optional<FileIdentity> identity)
    : fd_(fd), path_(std::move(path)), target_(std::move(target)), entry_(entry), identity_(identity) {}

std::unique_ptr<TemporaryFile> TemporaryFile::CreateFor(const std::string& target, bool* linkInTheName) {
    if (linkInTheName != nullptr) *linkInTheName = false;
    if (target.empty() || target.back() == '/') return nullptr;
    // The bits of the file it replaces; a new file gets what the mask leaves of 0666.
    struct stat existing {};
    const bool replaces = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    const mode_t finalBits = existing.st_mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID | S_ISVTX);
    const mode_t createBits = replaces ? (finalBits & 0600) : 0666;
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        std::string path = TemporaryBase(target) + "." + RandomPart() + ".part";
        int openError = 0;
        // Made and listed in one step: an end of the process meanwhile finds it listed or not made.
        auto create = [&]() -> int {
            // O_EXCL also refuses a link under the name, so nothing is ever opened through one; and
            // none is followed above it, so the file is made in the folder the name was resolved to.
            const int fd = OpenFollowingNoLink(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createBits);
            if (fd < 0) {
                openError = errno;
                return -1;
            }
            if (replaces && ::fchmod(fd, finalBits) != 0) {
                ::close(fd);
                ::unlink(path.c_str());
                return -1;
            }
            return fd;
        };
        auto remove = [&](int fd) {
            ::close(fd);
            ::unlink(path.c_str());
        };
        int fd = -1;
        const int entry = CreateListedFile(create, remove, path, target, &fd);
        if (fd < 0) {
            if (openError == EEXIST || openError == EINTR) continue;
            if (openError == ELOOP && linkInTheName != nullptr) *linkInTheName = true;
            return nullptr;
        }
        return std::unique_ptr<TemporaryFile>(
            new TemporaryFile(fd, std::move(path), target, entry, IdentityOfOpenFile(fd)));
    }
    return nullptr;
}

TemporaryFile::~TemporaryFile() {
    // A file the end of the process already has is left to it: the process ends with that end.
    InterruptedFileHold hold(entry_);
    if (!hold.Owned()) return;
    if (fd_ >= 0) ::close(fd_);
    if (!renamed_ && !kept_) ::unlink(path_.c_str());
    hold.Unlist();
}

size_t TemporaryFile::Write(const void* data, size_t size) {
    // The end of the process cuts the file only between writes, and once it has cut it nothing
    // more is written: no write lands after the cut.
    InterruptedFileHold hold(entry_);
    if (fd_ < 0 || !hold.Owned()) return 0;
    const size_t done = WriteAll(fd_, data, size);
    length_ += done;
    return done;
}

bool TemporaryFile::Truncate(uint64_t size) {
    InterruptedFileHold hold(entry_);
    if (fd_ < 0 || !hold.Owned()) return false;
    const auto length = static_cast<off_t>(size);
    if (::ftruncate(fd_, length) != 0 || ::lseek(fd_, length, SEEK_SET) != length) return false;
    length_ = size;
    return true;
}

void TemporaryFile::KeepWholeBytesOnInterrupt(uint64_t bytes) {
    SetInterruptedFileWholeBytes(entry_, static_cast<int64_t>(bytes));
}

bool TemporaryFile::SyncToStorage() { return fd_ >= 0 && ::fsync(fd_) == 0; }

bool TemporaryFile::TakePermissionsOfTarget() {
    if (fd_ < 0) return false;
    struct stat existing {};
    if (::stat(target_.c_str(), &existing) != 0) return errno == ENOENT;
    return ::fchmod(fd_, existing.st_mode & 0777) == 0;
}

TemporaryFile::RenameResult TemporaryFile::CloseAndRename() {
    // Held to the end of the rename: the end of the process finds the file open and listed, or
    // under its name.
    InterruptedFileHold hold(entry_);
    if (fd_ < 0 || !hold.Owned()) return RenameResult::closeFailed;
    // From here the file is whole at its length, and its descriptor goes: while it stays listed
    // (a failed close or rename), an end of the process only gives it its name.
    hold.MarkClosed(static_cast<int64_t>(length_));
    const int fd = fd_;
    fd_ = -1;
    // A close can be the first to report a failed write (network file systems).
    if (::close(fd) != 0) return RenameResult::closeFailed;
    if (::rename(path_.c_str(), target_.c_str()) != 0) return RenameResult::renameFailed;
    renamed_ = true;
    hold.Unlist();
    entry_ = -1;
    // The new entry of the folder reaches the storage too, as the file's bytes did.
    SyncFolderToStorage(FolderOf(target_));
    return RenameResult::renamed;
}

bool TemporaryFile::StandsUnderItsOwnName() const { return identity_ && NameHoldsFile(path_, *identity_); }

}  // namespace vrl::platform
