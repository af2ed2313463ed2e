#include "platform/in_place_file.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/interrupted_files.h"

namespace vrl::platform {
namespace {

bool BeyondFileSizeLimit(uint64_t bytes) {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return false;
    return bytes > static_cast<uint64_t>(limit.rlim_cur);
}

}  // namespace

InPlaceFile::InPlaceFile(int fd, bool regular, int entry) : fd_(fd), regular_(regular), entry_(entry) {}

std::unique_ptr<InPlaceFile> InPlaceFile::Open(const std::string& path, const FileIdentity& checked, bool* replaced) {
    if (replaced != nullptr) *replaced = false;
    const int fd = OpenFollowingNoLink(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP && replaced != nullptr) *replaced = true;
        return nullptr;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        ::close(fd);
        return nullptr;
    }
    const FileIdentity opened{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino),
                              static_cast<uint32_t>(status.st_mode & S_IFMT)};
    if (!(opened == checked)) {
        ::close(fd);
        if (replaced != nullptr) *replaced = true;
        return nullptr;
    }
    const bool regular = S_ISREG(status.st_mode);
    const int entry = regular ? ListInterruptedFile(fd, "", path) : -1;
    return std::unique_ptr<InPlaceFile>(new InPlaceFile(fd, regular, entry));
}

InPlaceFile::~InPlaceFile() {
    InterruptedFileHold hold(entry_);
    if (!hold.Owned()) return;  // the end of the process has it
    if (fd_ >= 0) ::close(fd_);
    hold.Unlist();
}

InPlaceFile::Room InPlaceFile::Reserve(uint64_t bytes) {
    if (fd_ < 0) return Room::tooLittle;
    if (!regular_ || bytes == 0) return Room::notReserved;
    // A write past the limit would fail as on a full disk; the reservation does not meet it.
    if (BeyondFileSizeLimit(bytes)) return Room::tooLittle;
    int result = 0;
    do {
        // Blocks only: the file keeps its length, so an old file reads as it did until written.
        result = ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes));
    } while (result != 0 && errno == EINTR);
    if (result == 0) return Room::reserved;
    return errno == EOPNOTSUPP || errno == ENOSYS ? Room::notReserved : Room::tooLittle;
}

size_t InPlaceFile::Write(const void* data, size_t size) {
    // Never beside the end of the process's cut, nor after it.
    InterruptedFileHold hold(entry_);
    if (fd_ < 0 || !hold.Owned()) return 0;
    // The first byte ends the earlier content: from the same act on, an end of the process cuts the
    // file to its whole new records (none yet), never leaving new bytes over old ones.
    if (!markedWhole_ && size > 0) {
        hold.SetWholeBytes(0);
        markedWhole_ = true;
    }
    const size_t done = WriteAll(fd_, data, size);
    length_ += done;
    return done;
}

bool InPlaceFile::Truncate(uint64_t size) {
    InterruptedFileHold hold(entry_);
    if (fd_ < 0 || !hold.Owned()) return false;
    if (!regular_) return true;
    const auto length = static_cast<off_t>(size);
    if (::ftruncate(fd_, length) != 0 || ::lseek(fd_, length, SEEK_SET) != length) return false;
    length_ = size;
    return true;
}

void InPlaceFile::KeepWholeBytesOnInterrupt(uint64_t bytes) {
    markedWhole_ = true;
    SetInterruptedFileWholeBytes(entry_, static_cast<int64_t>(bytes));
}

bool InPlaceFile::Finish() {
    InterruptedFileHold hold(entry_);
    if (fd_ < 0 || !hold.Owned()) return false;  // the end of the process has it
    bool finished = true;
    if (regular_) finished = ::ftruncate(fd_, static_cast<off_t>(length_)) == 0 && ::fsync(fd_) == 0;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) finished = false;
    hold.Unlist();
    entry_ = -1;
    return finished;
}

}  // namespace vrl::platform
