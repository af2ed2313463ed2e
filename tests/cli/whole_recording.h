// What a signalled recording of the stand-in's stream must have left: one file under its name
// in the data folder, of whole lines of the codes 1 and -2 in turn, and no NUL byte.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/temp_folder.h"

namespace qvtr::test {

// The names in the folder, in no particular order.
inline std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    return names;
}

// True when the folder holds only `name`, whole; says what it found otherwise.
inline testing::AssertionResult HoldsWholeRecording(const std::filesystem::path& folder, const std::string& name) {
    const std::vector<std::string> names = NamesIn(folder);
    if (names != std::vector<std::string>{name}) {
        std::string found;
        for (const std::string& n : names) found += " " + n;
        return testing::AssertionFailure() << "the folder holds:" << found;
    }
    const std::string bytes = ReadFileBytes((folder / name).string());
    if (bytes.find('\0') != std::string::npos)
        return testing::AssertionFailure() << "a NUL byte at " << bytes.find('\0') << " of " << bytes.size();
    static const std::string kPair = "1\r\n-2\r\n";
    if (bytes.empty() || bytes.size() % kPair.size() != 0)
        return testing::AssertionFailure() << bytes.size() << " bytes are no whole pairs of lines";
    for (size_t at = 0; at < bytes.size(); at += kPair.size()) {
        if (bytes.compare(at, kPair.size(), kPair) != 0)
            return testing::AssertionFailure() << "a cut or mixed line at byte " << at;
    }
    return testing::AssertionSuccess();
}

// The size of the temporary file of a recording under way (0 while there is none).
inline uintmax_t PartFileBytes(const std::filesystem::path& folder) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        if (entry.path().extension() == ".part") return entry.file_size(ignored);
    }
    return 0;
}

}  // namespace qvtr::test
