/*
 * Locates the device access library. The install prefix comes from the environment, or else from
 * the build-time default. Candidates are the program's folder, its sibling lib folder, then the
 * prefix's lib folder, and the first that exists on disk is used.
 */
#include "gui/backend/binding/library_location.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/shared_library.h"

#ifndef VRL_DEFAULT_HOME
#define VRL_DEFAULT_HOME ""
#endif

namespace vrlgui {

std::string InstallPrefix() {
    const char* home = std::getenv("VARNELLO_HOME");
    // A set but empty variable counts as unset.
    if (home != nullptr && *home != '\0') return home;
    return VRL_DEFAULT_HOME;
}

std::vector<std::string> DalLibraryCandidates(const std::string& programFolder, const std::string& installPrefix) {
    namespace fs = std::filesystem;
    std::vector<std::string> candidates;
    // Relative paths are skipped. Normalising lets equal paths compare equal: for a program in
    // /opt/x/bin with prefix /opt/x, both routes give /opt/x/lib/libqvtr_dal.so, which is kept
    // once.
    auto add = [&](const fs::path& path) {
        if (!path.is_absolute()) return;
        std::string text = path.lexically_normal().string();
        for (const std::string& known : candidates)
            if (known == text) return;
        candidates.push_back(text);
    };
    if (!programFolder.empty()) {
        add(fs::path(programFolder) / kDalLibraryFileName);
        add(fs::path(programFolder) / ".." / "lib" / kDalLibraryFileName);
    }
    if (!installPrefix.empty()) add(fs::path(installPrefix) / "lib" / kDalLibraryFileName);
    return candidates;
}

std::string FindDalLibrary() {
    std::string program = vrl::platform::ExecutablePath();
    // An unknown executable path gives an empty folder, which skips the program-folder candidates.
    std::string folder = program.empty() ? std::string() : std::filesystem::path(program).parent_path().string();
    for (const std::string& path : DalLibraryCandidates(folder, InstallPrefix())) {
        // With the error-code overload, a path that cannot be checked counts as absent instead of
        // throwing.
        std::error_code error;
        if (std::filesystem::exists(path, error)) return path;
    }
    return {};
}

}  // namespace vrlgui
