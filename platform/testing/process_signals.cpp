#include "platform/testing/process_signals.h"

#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <string>

namespace vrl::platform {

int SignalNumber(TestSignal signal) {
    switch (signal) {
        case TestSignal::kInterrupt: return SIGINT;
        case TestSignal::kTerminate: return SIGTERM;
        case TestSignal::kHangUp: return SIGHUP;
    }
    return 0;
}

bool SendSignal(long pid, TestSignal signal) {
    return pid > 0 && ::kill(static_cast<pid_t>(pid), SignalNumber(signal)) == 0;
}

bool ProcessRuns(long pid) {
    ::waitpid(static_cast<pid_t>(pid), nullptr, WNOHANG);
    // An orphan whose new parent never reaps it stays a zombie: it has ended all the same.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

}  // namespace vrl::platform
