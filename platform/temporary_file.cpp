#include "platform/temporary_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <random>

namespace vrl::platform {
namespace {

// The names an interrupt removes. A signal handler may read plain memory and call unlink, nothing
// more: each entry is a fixed buffer, and its state says whether it holds a listed name. Only the
// thread that moved an entry from free to filling writes its name.
enum EntryState : int { kFree, kFilling, kListed, kRemoving };
constexpr int kEntries = 32;
struct Entry {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free states");
Entry g_entries[kEntries];

constexpr int kCreateAttempts = 100;
constexpr int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

int List(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kEntries; ++i) {
        int expected = kFree;
        if (!g_entries[i].state.compare_exchange_strong(expected, kFilling)) continue;
        std::memcpy(g_entries[i].path, path.c_str(), path.size() + 1);
        g_entries[i].state.store(kListed);
        return i;
    }
    return -1;
}

void OnInterrupt(int signal) {
    for (Entry& entry : g_entries) {
        int expected = kListed;
        if (entry.state.compare_exchange_strong(expected, kRemoving)) ::unlink(entry.path);
    }
    // The handler was reset to the default action on entry; the signal raised again is held
    // until the handler returns, and then ends the process as it would have without us.
    ::raise(signal);
}

std::string RandomName() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device source;
    std::string name = ".vrl_";
    for (int i = 0; i < 12; ++i) name += kLetters[source() % (sizeof kLetters - 1)];
    return name + ".part";
}

}  // namespace

TemporaryFile::TemporaryFile(int fd, std::string path, int slot) : fd_(fd), path_(std::move(path)), slot_(slot) {}

std::unique_ptr<TemporaryFile> TemporaryFile::CreateIn(const std::string& folder) {
    const std::string base = folder.empty() ? std::string(".") : folder;
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        std::string path = base + (base.back() == '/' ? "" : "/") + RandomName();
        // O_EXCL also refuses a link under the name, so nothing is ever opened through one.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST || errno == EINTR) continue;
            return nullptr;
        }
        // An interrupt between the create and the listing (a few instructions) leaves the empty file.
        int slot = List(path);
        if (slot < 0) {
            ::close(fd);
            ::unlink(path.c_str());
            return nullptr;
        }
        return std::unique_ptr<TemporaryFile>(new TemporaryFile(fd, std::move(path), slot));
    }
    return nullptr;
}

TemporaryFile::~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!renamed_) ::unlink(path_.c_str());
    Unlist();
}

void TemporaryFile::Unlist() {
    if (slot_ < 0) return;
    int expected = kListed;
    // An entry the handler took stays taken: the process ends with the handler.
    g_entries[slot_].state.compare_exchange_strong(expected, kFree);
    slot_ = -1;
}

size_t TemporaryFile::Write(const void* data, size_t size) {
    if (fd_ < 0) return 0;
    const auto* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd_, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

bool TemporaryFile::Truncate(uint64_t size) {
    if (fd_ < 0) return false;
    const auto length = static_cast<off_t>(size);
    return ::ftruncate(fd_, length) == 0 && ::lseek(fd_, length, SEEK_SET) == length;
}

bool TemporaryFile::SyncToStorage() { return fd_ >= 0 && ::fsync(fd_) == 0; }

bool TemporaryFile::TakePermissionsOf(const std::string& path) {
    if (fd_ < 0) return false;
    struct stat existing {};
    if (::stat(path.c_str(), &existing) != 0) return errno == ENOENT;
    return ::fchmod(fd_, existing.st_mode & 0777) == 0;
}

bool TemporaryFile::CloseAndRenameTo(const std::string& target) {
    if (fd_ < 0) return false;
    const int fd = fd_;
    fd_ = -1;
    // A close can be the first to report a failed write (network file systems).
    if (::close(fd) != 0) return false;
    if (::rename(path_.c_str(), target.c_str()) != 0) return false;
    renamed_ = true;
    // Taken off the list only now: an interrupt just before the rename still removes the file.
    Unlist();
    return true;
}

void RemoveTemporaryFilesOnInterrupt() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        for (int signal : kInterruptSignals) sigaddset(&action.sa_mask, signal);
        for (int signal : kInterruptSignals) {
            // A request the process was started to ignore (nohup, a background job) stays ignored.
            struct sigaction current {};
            if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
            ::sigaction(signal, &action, nullptr);
        }
    });
}

}  // namespace vrl::platform
