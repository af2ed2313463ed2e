#include "platform/threads.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/never_destroyed.h"

namespace vrl::platform {
namespace {

// Never destroyed: module threads may still end while the process exits. A registry rather than
// a thread_local, because a library's threads may start while the loader still holds its locks.
struct ModuleThreads {
    std::mutex lock;
    std::vector<std::thread::id> ids;
};

ModuleThreads& Registry() {
    static NeverDestroyed<ModuleThreads> registry;
    return registry.Get();
}

}  // namespace

void SleepMilliseconds(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void SetCurrentThreadName(const char* name) {
    if (name == nullptr) return;
    std::string cut(name, 0, 15);
    pthread_setname_np(pthread_self(), cut.c_str());
}

int CountProcessThreads() {
    std::error_code error;
    std::filesystem::directory_iterator it("/proc/self/task", error);
    if (error) return -1;
    int count = 0;
    for (const auto& entry : it) {
        (void)entry;
        ++count;
    }
    return count;
}

ModuleThreadScope::ModuleThreadScope() {
    ModuleThreads& r = Registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.ids.push_back(std::this_thread::get_id());
}

ModuleThreadScope::~ModuleThreadScope() {
    ModuleThreads& r = Registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = std::find(r.ids.begin(), r.ids.end(), std::this_thread::get_id());
    if (it != r.ids.end()) r.ids.erase(it);
    // Once no module thread is left the list gives its memory back, so an unloaded library
    // leaves nothing behind.
    if (r.ids.empty()) std::vector<std::thread::id>().swap(r.ids);
}

bool IsModuleThread() {
    ModuleThreads& r = Registry();
    std::lock_guard<std::mutex> guard(r.lock);
    return std::find(r.ids.begin(), r.ids.end(), std::this_thread::get_id()) != r.ids.end();
}

}  // namespace vrl::platform
