/*
 * Lists absolute places for the library in order and returns the first that exists. The running
 * program's folder comes from its executable path, and the install folder comes from VARNELLO_HOME
 * or the build's VRL_DEFAULT_HOME.
 */
#include "client/dal_library_path.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/shared_library.h"

#ifndef VRL_DEFAULT_HOME
// Empty by default, which leaves the install folder out of the candidates unless VARNELLO_HOME is
// set.
#define VRL_DEFAULT_HOME ""
#endif

namespace vrl::client {

namespace fs = std::filesystem;

std::optional<std::string> ProcessEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::string BuiltInInstallPrefix() { return VRL_DEFAULT_HOME; }

std::string InstallPrefix(const EnvironmentLookup& environment, const std::string& builtInPrefix) {
    // A missing lookup function counts as an unset variable.
    std::optional<std::string> home = environment ? environment("VARNELLO_HOME") : std::nullopt;
    if (home && !home->empty()) return *home;
    return builtInPrefix;
}

std::vector<std::string> DalLibraryCandidates(const std::string& executableDir, const std::string& installPrefix) {
    std::vector<std::string> candidates;
    auto add = [&](const fs::path& path) {
        if (!path.is_absolute()) return;
        // Normalized before comparing, so "/opt/v/bin/../lib" and an install prefix "/opt/v" give
        // the same candidate, and it is listed once.
        std::string text = path.lexically_normal().string();
        for (const std::string& known : candidates)
            if (known == text) return;
        candidates.push_back(text);
    };
    if (!executableDir.empty()) {
        add(fs::path(executableDir) / kDalLibraryFileName);
        add(fs::path(executableDir) / ".." / "lib" / kDalLibraryFileName);
    }
    if (!installPrefix.empty()) add(fs::path(installPrefix) / "lib" / kDalLibraryFileName);
    return candidates;
}

std::string FindDalLibrary(const std::string& executableDir, const std::string& installPrefix) {
    for (const std::string& path : DalLibraryCandidates(executableDir, installPrefix)) {
        std::error_code error;
        // The error_code form does not throw; an error reads as not existing, and the next
        // candidate is tried.
        if (fs::exists(path, error)) return path;
    }
    return {};
}

std::string FindDalLibraryForThisProgram() {
    std::string executable = vrl::platform::ExecutablePath();
    // An unknown executable path leaves only the install folder's candidate.
    std::string executableDir = executable.empty() ? std::string() : fs::path(executable).parent_path().string();
    return FindDalLibrary(executableDir, InstallPrefix(ProcessEnvironment, BuiltInInstallPrefix()));
}

}  // namespace vrl::client
