/*
 * Works out the install, document and work folders from environment variables and creates the work
 * folder tree. The variables are read through the EnvironmentLookup passed in; ProcessEnvironment
 * reads the real process environment. WorkFolderBase picks the per-user data base, and
 * PrepareWorkFolder creates that base if needed and then three fixed nested folders beneath it.
 * Each nested folder goes through CreateFolder, which prints and returns an error code on failure.
 */
#include "cli/console_folders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "cli/console_output.h"
#include "client/dal_library_path.h"

namespace qvtr {
namespace {

// Treats a variable that is set but empty as unset, so an empty LOCALAPPDATA falls through to the
// next choice.
std::optional<std::string> NonEmpty(const EnvironmentLookup& environment, const char* name) {
    std::optional<std::string> value = environment(name);
    if (value && value->empty()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::string> ProcessEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::string InstallFolder(const EnvironmentLookup& environment, const std::string& defaultHome) {
    return vrl::client::InstallPrefix(environment, defaultHome);
}

std::string DocumentFolder(const std::string& installFolder) {
    return (std::filesystem::path(installFolder) / "doc").string();
}

std::string WorkFolderBase(const EnvironmentLookup& environment) {
    if (auto local = NonEmpty(environment, "LOCALAPPDATA")) return *local;
    if (auto data = NonEmpty(environment, "XDG_DATA_HOME")) return *data;
    if (auto home = NonEmpty(environment, "HOME")) return (std::filesystem::path(*home) / ".local" / "share").string();
    // With none of the three set, the empty result makes PrepareWorkFolder give up.
    return {};
}

// Returns 0 when the path already is or becomes a folder; otherwise it prints the error code and
// returns it.
int CreateFolder(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::is_directory(path, error)) return 0;
    if (fs::create_directory(path, error) && !error) return 0;
    // Something other than a folder under that name also fails here.
    int code = error ? error.value() : static_cast<int>(std::errc::not_a_directory);
    ConsolePrint("trying to create folder: %s, failed with error: %d\n\n", path.c_str(), code);
    return code;
}

std::optional<std::string> PrepareWorkFolder(const std::string& base) {
    if (base.empty()) return std::nullopt;
    // The fallbacks of the data folder need not exist yet on a fresh account.
    std::error_code error;
    // A failure here is not checked; the first CreateFolder below then reports it.
    if (!std::filesystem::exists(base, error)) std::filesystem::create_directories(base, error);
    std::filesystem::path path(base);
    for (const char* folder : {"Quelmor", "Varnello", "Data"}) {
        path /= folder;
        if (CreateFolder(path.string()) != 0) return std::nullopt;
    }
    return path.string();
}

}  // namespace qvtr
