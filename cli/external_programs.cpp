#include "cli/external_programs.h"

#include <chrono>

#include "dal/core/log/log.h"
#include "platform/process.h"

namespace qvtr {
namespace {

bool RunAndSucceed(const std::string& program, const std::vector<std::string>& arguments,
                   std::chrono::milliseconds timeout) {
    vrl::platform::ProgramOptions options;
    options.timeout = timeout;
    vrl::platform::ProgramResult result = vrl::platform::RunProgram(program, arguments, options);
    if (!result.started) LogMessage(LOG_DEBUG, "Unable to run %s: %s", program.c_str(), result.error.c_str());
    return result.started && !result.timedOut && result.exitCode == 0;
}

}  // namespace

bool OpenWithDefaultApplication(const std::string& target) {
    return RunAndSucceed("xdg-open", {target}, std::chrono::seconds(10));
}

bool PingHost(const std::string& address) {
    // Four echoes within ping's own 10 s deadline; the wait leaves it room to end by itself.
    return RunAndSucceed("ping", {"-c", "4", "-w", "10", address}, std::chrono::seconds(15));
}

}  // namespace qvtr
