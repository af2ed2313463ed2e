// For tests only, preloaded into a program (LD_PRELOAD) to hold its writes where a test needs them:
// - VRL_SLOW_PART_WRITES_MS: every write to a file whose name ends in ".part" waits that many
//   milliseconds before it is made, as on a storage that is slow to take data;
// - VRL_HOLD_WRITE_TEXT: the VRL_HOLD_WRITE_NTH (1 unless set) write that holds this text waits,
//   before it is made, until the file VRL_HOLD_WRITE_RELEASE exists (at most a minute), and makes
//   the file VRL_HOLD_WRITE_MARK once it waits. A stream's buffered text counts as a write when
//   the stream is flushed (the C library's own writes of its buffers can not be held).
// Other writes go at once.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

namespace {

using WriteFunction = ssize_t (*)(int, const void*, size_t);

using FlushFunction = int (*)(FILE*);

FlushFunction NextFlush() {
    static const auto next = reinterpret_cast<FlushFunction>(::dlsym(RTLD_NEXT, "fflush"));
    return next;
}

WriteFunction NextWrite() {
    static const auto next = reinterpret_cast<WriteFunction>(::dlsym(RTLD_NEXT, "write"));
    return next;
}

bool IsPartFile(int fd) {
    char name[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), name, sizeof name);
    return n > 0 && std::string_view(name, static_cast<size_t>(n)).ends_with(".part");
}

void SlowPartWrite(int fd) {
    const char* delay = std::getenv("VRL_SLOW_PART_WRITES_MS");
    if (delay != nullptr && IsPartFile(fd)) std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(delay)));
}

void HoldWrite(const void* data, size_t size) {
    const char* text = std::getenv("VRL_HOLD_WRITE_TEXT");
    if (text == nullptr || std::string_view(static_cast<const char*>(data), size).find(text) == std::string_view::npos)
        return;
    static std::atomic<int> seen{0};
    const char* nth = std::getenv("VRL_HOLD_WRITE_NTH");
    if (++seen != (nth != nullptr ? std::atoi(nth) : 1)) return;
    if (const char* mark = std::getenv("VRL_HOLD_WRITE_MARK")) {
        const int fd = ::open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
    }
    const char* release = std::getenv("VRL_HOLD_WRITE_RELEASE");
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (release != nullptr && ::access(release, F_OK) != 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    SlowPartWrite(fd);
    HoldWrite(data, size);
    return NextWrite()(fd, data, size);
}

extern "C" int fflush(FILE* stream) {
    // The C library's own stream layout: what is buffered and not yet written.
    if (stream != nullptr && stream->_IO_write_ptr > stream->_IO_write_base)
        HoldWrite(stream->_IO_write_base, static_cast<size_t>(stream->_IO_write_ptr - stream->_IO_write_base));
    return NextFlush()(stream);
}
