// The way library threads reach the UI thread. The library gets plain C functions; each only
// posts (kind, first value, second value) to a dispatcher object that lives until the process
// ends, and the values are handed to the channel's receiver on the UI thread. A closed channel,
// or one that was closed and reopened since the call was posted, drops the call.
#pragma once

#include <functional>
#include <memory>

#include "dal/core/qvtr_dal.h"

namespace vrlgui {

enum class NativeCallKind { Request = 0, Release = 1, Timer = 2 };

class NativeChannel {
public:
    using Receiver = std::function<void(NativeCallKind, int, int)>;

    // A channel of its own for one binding; null when every channel is taken. Must be made on
    // the UI thread, whose event loop then delivers the calls.
    static std::unique_ptr<NativeChannel> Open(Receiver receiver);
    ~NativeChannel();  // closes it

    NativeChannel(const NativeChannel&) = delete;
    NativeChannel& operator=(const NativeChannel&) = delete;

    ResultCallback requestFunction() const;
    ReleaseDoneCallback releaseFunction() const;
    ExternalTimerCallback timerFunction() const;

    // From now on every call, also one already posted, is dropped.
    void close();
    bool isOpen() const { return open_; }

    static constexpr int kChannels = 8;

private:
    explicit NativeChannel(int slot) : slot_(slot) {}
    int slot_;
    bool open_ = true;
};

}  // namespace vrlgui
