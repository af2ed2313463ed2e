#include "platform/interrupted_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "platform/files.h"
#include "platform/in_place_file.h"
#include "platform/temporary_file.h"

namespace vrl::platform {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
    std::stringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

// What the end of the process leaves of a file written in place over an old one and of a new
// temporary file, by how far their owners had come. The end runs in a child process: once it has
// run, no file of that process is looked after any more.
TEST(InterruptedFilesTest, EndKeepsWholeRecordsOnlyAndNeverACutRecordOverOldBytes) {
    struct Case {
        const char* name;
        const char* written;  // nullptr: nothing written
        int64_t wholeBytes;   // as the owner marked it; -1: not marked
        const char* inPlaceAfter;
        const char* temporaryAfter;  // nullptr: no file under the name
    };
    const Case cases[] = {
        {"nothing written", nullptr, -1, "OLD1\nOLD2\nOLD3\n", nullptr},
        {"a cut first record", "12", 0, "", nullptr},
        {"a first write not yet marked", "12", -1, "", nullptr},
        {"one whole record and a cut one", "1\n2", 2, "1\n", "1\n"},
    };
    const fs::path dir = fs::temp_directory_path() / ("vrl_interrupted_" + std::to_string(std::random_device{}()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        const std::string inPlace = (dir / "old.csv").string();
        const std::string fresh = (dir / "new.csv").string();
        std::ofstream(inPlace, std::ios::binary) << "OLD1\nOLD2\nOLD3\n";
        EXPECT_EXIT(
            {
                const std::optional<FileIdentity> checked = IdentityAt(inPlace);
                std::unique_ptr<InPlaceFile> over = InPlaceFile::Open(inPlace, *checked, nullptr);
                std::unique_ptr<TemporaryFile> aside = TemporaryFile::CreateFor(fresh);
                if (!over || !aside) std::_Exit(2);
                if (c.written != nullptr) {
                    const std::string bytes = c.written;
                    over->Write(bytes.data(), bytes.size());
                    aside->Write(bytes.data(), bytes.size());
                }
                if (c.wholeBytes >= 0) {
                    over->KeepWholeBytesOnInterrupt(static_cast<uint64_t>(c.wholeBytes));
                    aside->KeepWholeBytesOnInterrupt(static_cast<uint64_t>(c.wholeBytes));
                }
                EndInterruptedFiles();
                std::_Exit(0);
            },
            testing::ExitedWithCode(0), "");
        EXPECT_EQ(Read(inPlace), c.inPlaceAfter);
        if (c.temporaryAfter == nullptr) {
            EXPECT_FALSE(fs::exists(fresh));
        } else {
            EXPECT_EQ(Read(fresh), c.temporaryAfter);
        }
        size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++entries;
        EXPECT_EQ(entries, c.temporaryAfter == nullptr ? 1u : 2u) << "no temporary file is left";
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vrl::platform
