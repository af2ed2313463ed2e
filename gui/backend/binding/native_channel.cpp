#include "gui/backend/binding/native_channel.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <array>
#include <atomic>
#include <utility>

namespace vrlgui {
namespace {

// A channel's slot. The dispatcher object is made once per slot and never destroyed, so a
// library thread that read its address can always post to it. The generation changes at every
// close, so calls posted before a close are recognised and dropped on delivery.
struct Slot {
    std::atomic<QObject*> dispatcher{nullptr};
    std::atomic<unsigned> generation{0};
    // UI thread only.
    bool taken = false;
    NativeChannel::Receiver receiver;
};

std::array<Slot, NativeChannel::kChannels>& Slots() {
    static auto* table = new std::array<Slot, NativeChannel::kChannels>();  // outlives every caller
    return *table;
}

void Deliver(int slot, unsigned generation, NativeCallKind kind, int first, int second) {
    Slot& s = Slots()[static_cast<std::size_t>(slot)];
    if (!s.taken || s.generation.load(std::memory_order_acquire) != generation || !s.receiver) return;
    NativeChannel::Receiver receiver = s.receiver;  // the receiver may close the channel
    receiver(kind, first, second);
}

// Runs on a library thread: reads two atomics and posts; never blocks.
void Post(int slot, NativeCallKind kind, std::int32_t first, std::int32_t second) {
    Slot& s = Slots()[static_cast<std::size_t>(slot)];
    QObject* dispatcher = s.dispatcher.load(std::memory_order_acquire);
    if (dispatcher == nullptr) return;
    unsigned generation = s.generation.load(std::memory_order_acquire);
    QMetaObject::invokeMethod(
        dispatcher, [slot, generation, kind, first, second] { Deliver(slot, generation, kind, first, second); },
        Qt::QueuedConnection);
}

template <int N>
void RequestTrampoline(std::int32_t userValue, std::int32_t result) {
    Post(N, NativeCallKind::Request, userValue, result);
}
template <int N>
void ReleaseTrampoline(std::int32_t userValue, std::int32_t stage) {
    Post(N, NativeCallKind::Release, userValue, stage);
}
template <int N>
void TimerTrampoline(std::int32_t timerId, std::int32_t userValue) {
    Post(N, NativeCallKind::Timer, timerId, userValue);
}

struct Trampolines {
    ResultCallback request;
    ReleaseDoneCallback release;
    ExternalTimerCallback timer;
};

template <std::size_t... I>
constexpr std::array<Trampolines, sizeof...(I)> MakeTrampolines(std::index_sequence<I...>) {
    return {Trampolines{&RequestTrampoline<static_cast<int>(I)>, &ReleaseTrampoline<static_cast<int>(I)>,
                        &TimerTrampoline<static_cast<int>(I)>}...};
}

constexpr auto kTrampolines = MakeTrampolines(std::make_index_sequence<NativeChannel::kChannels>{});

}  // namespace

std::unique_ptr<NativeChannel> NativeChannel::Open(Receiver receiver) {
    for (int i = 0; i < kChannels; ++i) {
        Slot& s = Slots()[static_cast<std::size_t>(i)];
        if (s.taken) continue;
        if (s.dispatcher.load(std::memory_order_acquire) == nullptr) {
            auto* dispatcher = new QObject();  // lives on this (the UI) thread until the process ends
            if (QCoreApplication* app = QCoreApplication::instance()) dispatcher->moveToThread(app->thread());
            s.dispatcher.store(dispatcher, std::memory_order_release);
        }
        s.taken = true;
        s.receiver = std::move(receiver);
        s.generation.fetch_add(1, std::memory_order_acq_rel);
        return std::unique_ptr<NativeChannel>(new NativeChannel(i));
    }
    return nullptr;
}

NativeChannel::~NativeChannel() {
    close();
    Slots()[static_cast<std::size_t>(slot_)].taken = false;
}

void NativeChannel::close() {
    if (!open_) return;
    open_ = false;
    Slot& s = Slots()[static_cast<std::size_t>(slot_)];
    s.generation.fetch_add(1, std::memory_order_acq_rel);
    s.receiver = nullptr;
}

ResultCallback NativeChannel::requestFunction() const { return kTrampolines[static_cast<std::size_t>(slot_)].request; }
ReleaseDoneCallback NativeChannel::releaseFunction() const {
    return kTrampolines[static_cast<std::size_t>(slot_)].release;
}
ExternalTimerCallback NativeChannel::timerFunction() const {
    return kTrampolines[static_cast<std::size_t>(slot_)].timer;
}

}  // namespace vrlgui
