#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vrl::platform {

RegularFileReader::~RegularFileReader() { Close(); }

bool RegularFileReader::Open(const std::string& path) {
    Close();
    // O_NONBLOCK: opening a named pipe for reading would otherwise wait for its writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    // Plain blocking reads from here on: a regular file has no writer to wait for.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    descriptor_ = fd;
    size_ = static_cast<uint64_t>(info.st_size);
    return true;
}

bool RegularFileReader::ReadExactly(void* buffer, size_t length) {
    if (descriptor_ < 0) return false;
    auto* bytes = static_cast<char*>(buffer);
    while (length > 0) {
        const ssize_t n = ::read(descriptor_, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

void RegularFileReader::Close() {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
    size_ = 0;
}

}  // namespace vrl::platform
