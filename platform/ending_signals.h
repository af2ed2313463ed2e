// The signals that end a program: an interrupt (SIGINT), a terminate request (SIGTERM), a closed
// terminal (SIGHUP) and the quit key (SIGQUIT). They are blocked in every thread and taken by one
// thread of the program's own, which ends the program in normal context: no work in an
// asynchronous handler while another thread writes, and the process ends as the signal asks only
// once that work is done.
#pragma once

#include <functional>
#include <thread>

namespace vrl::platform {

// Blocks the ending signals in the calling thread, and so in every thread it starts later: the
// first step of main, before any library or thread starts. A signal the process was started to
// ignore (nohup, a background job) stays ignored and is not blocked.
void BlockEndingSignals();

class EndingSignalThread {
public:
    // Starts the thread that takes the ending signals that the calling thread blocks. At the first
    // one it runs `end`, then ends the process by that signal's default action, raised in this
    // process alone. A second signal meanwhile changes nothing. When the system gives no means to
    // take them, the signals are unblocked again and act as they would without the thread.
    explicit EndingSignalThread(std::function<void()> end);
    // Stops the thread when no signal came; while an end runs, the process ends with it.
    ~EndingSignalThread();
    EndingSignalThread(const EndingSignalThread&) = delete;
    EndingSignalThread& operator=(const EndingSignalThread&) = delete;

private:
    void Run(std::function<void()> end);

    int signals_ = -1;  // the signals, read as they come
    int wake_ = -1;     // a stop request
    std::thread thread_;
};

}  // namespace vrl::platform
