// The binding's listeners: requests by sequence number, external timers by timer id, and the
// one acquisition-release listener. UI thread only.
#pragma once

#include <QMap>
#include <functional>
#include <memory>
#include <optional>

#include "gui/backend/binding/sample_buffer.h"

namespace vrlgui {

// A listener of (first value, second value), called on the UI thread.
using NativeListener = std::function<void(int, int)>;

class ListenerRegistry {
public:
    // An accepted request. A request that writes into a sample block keeps that block alive
    // until its completion arrives, even when its listener was closed before.
    void addRequest(int sequence, NativeListener listener, std::shared_ptr<SampleBlock> block = {}, bool chunk = false);
    // The completion of a request arrived: the entry goes, with its hold on the block; answers
    // the listener when it was still open.
    std::optional<NativeListener> completeRequest(int sequence);
    // Closes the request's listener; a later completion finds nothing to call.
    void closeRequest(int sequence);
    bool hasOpenRequest(int sequence) const;
    int openRequestCount() const;
    int pendingRequestCount() const;
    // A chunk request that writes into that block has not completed yet.
    bool chunkPendingOn(const SampleBlock* block) const;
    // A chunk analysis (one that writes no block) has not completed yet: until its completion is
    // handled, the program may still be copying out the results that the next one rewrites.
    bool analysisChunkPending() const { return chunkPendingOn(nullptr); }
    // Any request that writes into that block has not completed yet: the library may be
    // writing it now.
    bool writePendingOn(const SampleBlock* block) const;

    void addTimer(int timerId, NativeListener listener);
    const NativeListener* timer(int timerId) const;
    int timerCount() const { return static_cast<int>(timers_.size()); }

    void setRelease(NativeListener listener) { release_ = std::move(listener); }
    void closeRelease() { release_.reset(); }
    const NativeListener* release() const { return release_ ? &*release_ : nullptr; }

    // Forgets every request (and its holds on blocks) and closes every listener.
    void clear();

private:
    struct Request {
        std::optional<NativeListener> listener;
        std::shared_ptr<SampleBlock> block;
        bool chunk = false;
    };
    QMap<int, Request> requests_;
    QMap<int, NativeListener> timers_;
    std::optional<NativeListener> release_;
};

}  // namespace vrlgui
