/*
 * Starts an outside program through RunProgram from an argument list with a time limit, then sorts
 * the outcome: success means it started, did not time out and exited with 0.
 */
#include "cli/external_programs.h"

#include <chrono>

#include "dal/core/log/log.h"
#include "platform/process.h"

namespace qvtr {
namespace {

vrl::platform::ProgramResult Run(const std::string& program, const std::vector<std::string>& arguments,
                                 std::chrono::milliseconds timeout) {
    vrl::platform::ProgramOptions options;
    options.timeout = timeout;
    vrl::platform::ProgramResult result = vrl::platform::RunProgram(program, arguments, options);
    // Only a failure to start is logged here, at debug level; a timeout or a non-zero exit is left
    // to the caller's verdict.
    if (!result.started) LogMessage(LOG_DEBUG, "Unable to run %s: %s", program.c_str(), result.error.c_str());
    return result;
}

bool Succeeded(const vrl::platform::ProgramResult& result) {
    return result.started && !result.timedOut && result.exitCode == 0;
}

}  // namespace

OpenResult OpenWithDefaultApplication(const std::string& target) {
    vrl::platform::ProgramResult result = Run("xdg-open", {target}, std::chrono::seconds(10));
    // Not starting at all is kept apart from running and failing, so a caller can say that no
    // opener exists.
    if (!result.started) return OpenResult::kNoOpener;
    return Succeeded(result) ? OpenResult::kOpened : OpenResult::kFailed;
}

bool PingHost(const std::string& address) {
    // Four echoes within ping's own 10 s deadline; the wait leaves it room to end by itself.
    return Succeeded(Run("ping", {"-c", "4", "-w", "10", address}, std::chrono::seconds(15)));
}

}  // namespace qvtr
