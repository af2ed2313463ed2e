#include "platform/interrupted_files.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>

#include "platform/files.h"
#include "platform/never_destroyed.h"

namespace vrl::platform {
namespace {

enum class EntryState { kFree, kListed, kEnded };
constexpr int kEntries = 32;

struct Entry {
    std::mutex lock;  // held for each act of the owner and for the end's work on the file
    // Changed under the lock; read without it only to pass over an entry that is not free, whose
    // lock its owner may hold for a slow write.
    std::atomic<EntryState> state{EntryState::kFree};
    int fd = -1;
    int64_t wholeBytes = -1;
    std::string temporary;  // empty: written in place
    std::string target;
};

struct FileList {
    std::mutex lock;  // the states' changes from free and the ending flag
    bool ending = false;
    Entry entries[kEntries];
};

FileList& Files() {
    // Never destroyed: an end that a signal starts while the program returns from main finds it.
    static NeverDestroyed<FileList> files;
    return files.Get();
}

Entry* EntryAt(int entry) { return entry >= 0 && entry < kEntries ? &Files().entries[entry] : nullptr; }

// Under the list's lock.
int ListLocked(int fd, const std::string& temporaryPath, const std::string& target) {
    FileList& files = Files();
    if (files.ending) return -1;
    for (int i = 0; i < kEntries; ++i) {
        Entry& entry = files.entries[i];
        if (entry.state.load() != EntryState::kFree) continue;
        std::lock_guard<std::mutex> guard(entry.lock);
        if (entry.state.load() != EntryState::kFree) continue;
        entry.fd = fd;
        entry.wholeBytes = -1;
        entry.temporary = temporaryPath;
        entry.target = target;
        entry.state.store(EntryState::kListed);
        return i;
    }
    return -1;
}

// Under the entry's lock. False when a temporary file with whole records stays under its own name.
bool KeepOrRemove(Entry& entry) {
    const bool temporary = !entry.temporary.empty();
    // A file written in place whose first bytes went out holds no earlier content any more: with no
    // whole record yet it is cut to nothing rather than left with a cut record over old bytes.
    if (entry.wholeBytes < 0 || (temporary && entry.wholeBytes == 0)) {
        if (temporary) ::unlink(entry.temporary.c_str());
        return true;
    }
    // A pass half written goes; what is left is whole records, on the storage before the name shows
    // it. Without a descriptor the owner closed the file whole.
    if (entry.fd >= 0) {
        if (::ftruncate(entry.fd, static_cast<off_t>(entry.wholeBytes)) != 0) return !temporary;
        ::fsync(entry.fd);
    }
    if (!temporary) return true;
    if (::rename(entry.temporary.c_str(), entry.target.c_str()) != 0) return false;
    std::filesystem::path folder = std::filesystem::path(entry.target).parent_path();
    SyncFolderToStorage(folder.empty() ? std::string(".") : folder.string());
    return true;
}

}  // namespace

int ListInterruptedFile(int fd, const std::string& temporaryPath, const std::string& target) {
    std::lock_guard<std::mutex> guard(Files().lock);
    return ListLocked(fd, temporaryPath, target);
}

int CreateListedFile(const std::function<int()>& create, const std::function<void(int fd)>& remove,
                     const std::string& temporaryPath, const std::string& target, int* fd) {
    std::lock_guard<std::mutex> guard(Files().lock);
    *fd = create();
    if (*fd < 0) return -1;
    const int entry = ListLocked(*fd, temporaryPath, target);
    if (entry < 0) {
        remove(*fd);
        *fd = -1;
    }
    return entry;
}

void SetInterruptedFileWholeBytes(int entry, int64_t bytes) {
    Entry* listed = EntryAt(entry);
    if (listed == nullptr) return;
    std::lock_guard<std::mutex> guard(listed->lock);
    if (listed->state == EntryState::kListed) listed->wholeBytes = bytes;
}

InterruptedFileHold::InterruptedFileHold(int entry) : entry_(entry), owned_(true) {
    Entry* listed = EntryAt(entry_);
    if (listed == nullptr) return;
    listed->lock.lock();
    owned_ = listed->state == EntryState::kListed;
}

InterruptedFileHold::~InterruptedFileHold() {
    if (Entry* listed = EntryAt(entry_)) listed->lock.unlock();
}

void InterruptedFileHold::MarkClosed(int64_t wholeBytes) {
    Entry* listed = EntryAt(entry_);
    if (listed == nullptr || !owned_) return;
    listed->fd = -1;
    listed->wholeBytes = wholeBytes;
}

void InterruptedFileHold::SetWholeBytes(int64_t bytes) {
    Entry* listed = EntryAt(entry_);
    if (listed == nullptr || !owned_) return;
    listed->wholeBytes = bytes;
}

void InterruptedFileHold::Unlist() {
    Entry* listed = EntryAt(entry_);
    if (listed == nullptr || !owned_) return;
    listed->fd = -1;
    listed->temporary.clear();
    listed->target.clear();
    listed->state.store(EntryState::kFree);
    owned_ = false;
}

std::vector<FileKeptAside> EndInterruptedFiles() {
    FileList& files = Files();
    {
        std::lock_guard<std::mutex> guard(files.lock);
        files.ending = true;
    }
    std::vector<FileKeptAside> keptAside;
    for (Entry& entry : files.entries) {
        std::lock_guard<std::mutex> guard(entry.lock);
        if (entry.state != EntryState::kListed) continue;
        entry.state.store(EntryState::kEnded);
        if (!KeepOrRemove(entry)) keptAside.push_back({entry.target, entry.temporary});
    }
    return keptAside;
}

}  // namespace vrl::platform
