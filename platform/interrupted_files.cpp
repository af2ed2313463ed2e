#include "platform/interrupted_files.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>

namespace vrl::platform {
namespace {

// Only the thread that moved an entry from free to filling writes its names and descriptor; the
// state is stored last, so a handler that sees an entry listed sees its fields.
enum EntryState : int { kFree, kFilling, kListed, kClosing, kOwned, kHandled };
constexpr int kEntries = 32;
struct Entry {
    std::atomic<int> state{kFree};
    std::atomic<int> fd{-1};
    std::atomic<int64_t> wholeBytes{-1};
    char temporary[PATH_MAX];  // empty: written in place
    char target[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free states");
static_assert(std::atomic<int64_t>::is_always_lock_free, "the signal handler needs lock-free lengths");
Entry g_entries[kEntries];

constexpr int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

void KeepOrRemove(Entry& entry, bool descriptorUsable) {
    const int64_t whole = entry.wholeBytes.load();
    const bool temporary = entry.temporary[0] != '\0';
    if (whole > 0) {
        const int fd = entry.fd.load();
        if (descriptorUsable && fd >= 0) {
            // A pass half written goes; what is left is whole records, put on the storage before
            // the name shows it.
            if (::ftruncate(fd, static_cast<off_t>(whole)) != 0) return;  // kept under its own name
            ::fsync(fd);
        }
        // When the name can not be taken the file stays under its own, visible name.
        if (temporary) ::rename(entry.temporary, entry.target);
        return;
    }
    if (temporary) ::unlink(entry.temporary);
}

void OnInterrupt(int signal) {
    for (Entry& entry : g_entries) {
        int expected = kListed;
        if (entry.state.compare_exchange_strong(expected, kHandled)) {
            KeepOrRemove(entry, true);
            continue;
        }
        expected = kClosing;
        // Its owner may be closing the descriptor right now: the file is whole, only the name is left.
        if (entry.state.compare_exchange_strong(expected, kHandled)) KeepOrRemove(entry, false);
    }
    // The handler was reset to the default action on entry; the signal raised again is held
    // until the handler returns, and then ends the process as it would have without us.
    ::raise(signal);
}

bool CopyName(char* out, const std::string& name) {
    if (name.size() >= PATH_MAX) return false;
    std::memcpy(out, name.c_str(), name.size() + 1);
    return true;
}

}  // namespace

int ListInterruptedFile(int fd, const std::string& temporaryPath, const std::string& target) {
    for (int i = 0; i < kEntries; ++i) {
        Entry& entry = g_entries[i];
        int expected = kFree;
        if (!entry.state.compare_exchange_strong(expected, kFilling)) continue;
        if (!CopyName(entry.temporary, temporaryPath) || !CopyName(entry.target, target)) {
            entry.state.store(kFree);
            return -1;
        }
        entry.fd.store(fd);
        entry.wholeBytes.store(-1);
        entry.state.store(kListed);
        return i;
    }
    return -1;
}

void SetInterruptedFileWholeBytes(int entry, int64_t bytes) {
    if (entry >= 0 && entry < kEntries) g_entries[entry].wholeBytes.store(bytes);
}

bool ClaimInterruptedFile(int entry) {
    if (entry < 0 || entry >= kEntries) return true;
    for (int from : {kListed, kClosing, kOwned}) {
        int expected = from;
        if (g_entries[entry].state.compare_exchange_strong(expected, kOwned)) return true;
    }
    return false;
}

bool MarkInterruptedFileClosing(int entry) {
    if (entry < 0 || entry >= kEntries) return true;
    int expected = kListed;
    return g_entries[entry].state.compare_exchange_strong(expected, kClosing);
}

void UnlistInterruptedFile(int entry) {
    if (entry < 0 || entry >= kEntries) return;
    // An entry the handler took stays taken: the process ends with the handler.
    for (int from : {kListed, kClosing, kOwned}) {
        int expected = from;
        if (g_entries[entry].state.compare_exchange_strong(expected, kFree)) return;
    }
}

void HandleInterruptsOfFiles() {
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
