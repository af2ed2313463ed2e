// A fresh folder under the system's temporary folder, removed with its content at the end.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "platform/process.h"

namespace qvtr::test {

class TempFolder {
public:
    TempFolder() {
        std::random_device seed;
        path_ = std::filesystem::temp_directory_path() / ("vrl_cli_" + std::to_string(seed()) + std::to_string(seed()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Two long byte strings compared without a line-by-line difference (which for files of megabytes
// would take more memory than a test should): their sizes and where they first differ.
inline testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
    if (actual == expected) return testing::AssertionSuccess();
    const auto differ = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    const auto at = static_cast<size_t>(differ.first - actual.begin());
    return testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                       << " were expected, first different at byte " << at << ": \""
                                       << actual.substr(at, 16) << "\" for \"" << expected.substr(at, 16) << "\"";
}

// Runs a shell command quietly; true when it succeeded.
inline bool Shell(const std::string& command) { return std::system((command + " > /dev/null 2>&1").c_str()) == 0; }

// A folder that takes no new files while this lives, so that an existing file in it is written in
// place: without the write right, or for the superuser, whom rights do not bind, immutable.
// Locked() is false when the system offers neither (the test then skips).
class FolderTakingNoNewFiles {
public:
    explicit FolderTakingNoNewFiles(std::filesystem::path folder) : folder_(std::move(folder)) { Lock(); }
    ~FolderTakingNoNewFiles() { Unlock(); }
    FolderTakingNoNewFiles(const FolderTakingNoNewFiles&) = delete;
    FolderTakingNoNewFiles& operator=(const FolderTakingNoNewFiles&) = delete;

    bool Locked() const { return locked_; }
    void Lock() {
        if (superuser_) {
            locked_ = Shell("chattr +i '" + folder_.string() + "'");
        } else {
            std::filesystem::permissions(folder_,
                                         std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
            locked_ = true;
        }
    }
    void Unlock() {
        if (!locked_) return;
        if (superuser_) {
            Shell("chattr -i '" + folder_.string() + "'");
        } else {
            std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
        }
        locked_ = false;
    }

private:
    std::filesystem::path folder_;
    bool superuser_ = vrl::platform::CurrentUserId() == 0;
    bool locked_ = false;
};

}  // namespace qvtr::test
