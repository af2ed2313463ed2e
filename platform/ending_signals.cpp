#include "platform/ending_signals.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace vrl::platform {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The signal's default action, for this process alone (never its group): a copy of it that came
// meanwhile is taken too, and ends the process just the same.
[[noreturn]] void EndBySignal(int signal) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);  // a signal whose default is to go on: the shell's status all the same
}

}  // namespace

void BlockEndingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kEndingSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        sigaddset(&set, signal);
    }
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

EndingSignalThread::EndingSignalThread(std::function<void()> end) {
    sigset_t blocked;
    ::pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
    sigset_t taken;
    sigemptyset(&taken);
    for (int signal : kEndingSignals) {
        if (sigismember(&blocked, signal) == 1) sigaddset(&taken, signal);
    }
    signals_ = ::signalfd(-1, &taken, SFD_CLOEXEC);
    wake_ = ::eventfd(0, EFD_CLOEXEC);
    if (signals_ < 0 || wake_ < 0) {
        // Nothing could take them: they act as they would without this thread, rather than never.
        if (signals_ >= 0) ::close(signals_);
        if (wake_ >= 0) ::close(wake_);
        signals_ = wake_ = -1;
        ::pthread_sigmask(SIG_UNBLOCK, &taken, nullptr);
        return;
    }
    thread_ = std::thread(&EndingSignalThread::Run, this, std::move(end));
}

EndingSignalThread::~EndingSignalThread() {
    if (!thread_.joinable()) return;
    const uint64_t one = 1;
    while (::write(wake_, &one, sizeof one) < 0 && errno == EINTR) {}
    thread_.join();
    if (signals_ >= 0) ::close(signals_);
    if (wake_ >= 0) ::close(wake_);
}

void EndingSignalThread::Run(std::function<void()> end) {
    int signal = 0;
    while (signal == 0) {
        pollfd ready[2] = {{signals_, POLLIN, 0}, {wake_, POLLIN, 0}};
        if (::poll(ready, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if ((ready[1].revents & POLLIN) != 0) return;
        signalfd_siginfo info{};
        if ((ready[0].revents & POLLIN) != 0 && ::read(signals_, &info, sizeof info) == sizeof info)
            signal = static_cast<int>(info.ssi_signo);
    }
    // Whatever the end meets, the process still ends as the signal asks.
    try {
        if (end) end();
    } catch (...) {}
    EndBySignal(signal);
}

}  // namespace vrl::platform
