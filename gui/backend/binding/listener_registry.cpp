/*
 * Tracks requests in a map keyed by sequence number. Each entry holds an optional listener, an
 * optional hold on a sample block, and a chunk flag. Closing a request that holds a block keeps
 * the entry but drops its listener, so the pending-write queries go on seeing the write until the
 * completion removes it. Timers sit in their own map by id, and the release listener is a single
 * optional.
 */
#include "gui/backend/binding/listener_registry.h"

#include <utility>

namespace vrlgui {

void ListenerRegistry::addRequest(int sequence, NativeListener listener, std::shared_ptr<SampleBlock> block,
                                  bool chunk) {
    // An entry with the same sequence number is replaced.
    requests_.insert(sequence, Request{std::move(listener), std::move(block), chunk});
}

std::optional<NativeListener> ListenerRegistry::completeRequest(int sequence) {
    auto it = requests_.find(sequence);
    if (it == requests_.end()) return std::nullopt;
    // For a request whose listener was closed, this moves out an empty optional, so the caller
    // calls nothing.
    std::optional<NativeListener> listener = std::move(it->listener);
    requests_.erase(it);
    return listener;
}

void ListenerRegistry::closeRequest(int sequence) {
    auto it = requests_.find(sequence);
    if (it == requests_.end()) return;
    // The entry stays so that chunkPendingOn and writePendingOn keep reporting the pending write.
    if (it->block) {
        it->listener.reset();  // the hold on the block stays until the completion
    } else {
        requests_.erase(it);
    }
}

bool ListenerRegistry::hasOpenRequest(int sequence) const {
    auto it = requests_.constFind(sequence);
    return it != requests_.constEnd() && it->listener.has_value();
}

// Open requests are those with a listener, while the pending count also includes closed entries
// still holding a block.
int ListenerRegistry::openRequestCount() const {
    int open = 0;
    for (const Request& request : requests_)
        if (request.listener) ++open;
    return open;
}

int ListenerRegistry::pendingRequestCount() const { return static_cast<int>(requests_.size()); }

// A null block matches the analysis requests, which hold none.
bool ListenerRegistry::chunkPendingOn(const SampleBlock* block) const {
    for (const Request& request : requests_)
        if (request.chunk && request.block.get() == block) return true;
    return false;
}

bool ListenerRegistry::writePendingOn(const SampleBlock* block) const {
    for (const Request& request : requests_)
        if (request.block.get() == block) return true;
    return false;
}

void ListenerRegistry::addTimer(int timerId, NativeListener listener) { timers_.insert(timerId, std::move(listener)); }

const NativeListener* ListenerRegistry::timer(int timerId) const {
    auto it = timers_.constFind(timerId);
    // The returned pointer stays valid only until the timer map changes.
    return it == timers_.constEnd() ? nullptr : &*it;
}

// Dropping the entries releases their holds, so a block no one else holds is freed.
void ListenerRegistry::clear() {
    requests_.clear();
    timers_.clear();
    release_.reset();
}

}  // namespace vrlgui
