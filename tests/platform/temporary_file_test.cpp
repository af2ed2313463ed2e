#include "platform/temporary_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "platform/testing/file_size_limit.h"

namespace vrl::platform {
namespace {

namespace fs = std::filesystem;

class TemporaryFileTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("vrl_temporary_" + std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    size_t Entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {})); }
    std::string Read(const fs::path& path) const {
        std::stringstream text;
        text << std::ifstream(path, std::ios::binary).rdbuf();
        return text.str();
    }

    fs::path dir_;
};

// Named after the target, so that a file left by a crash shows what it was meant to become.
TEST_F(TemporaryFileTest, FreshVisibleNamesBesideTheTargetThatGoUnlessRenamedOrKept) {
    const std::string target = (dir_ / "rec.csv").string();
    auto first = TemporaryFile::CreateFor(target);
    auto second = TemporaryFile::CreateFor(target);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first->Path(), second->Path());
    EXPECT_EQ(fs::path(first->Path()).parent_path(), dir_);
    const std::string name = fs::path(first->Path()).filename().string();
    EXPECT_EQ(name.rfind("rec.csv.", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 5), ".part") << name;
    EXPECT_EQ(Entries(), 2u);
    second->Keep();
    const std::string kept = second->Path();
    first.reset();
    second.reset();
    EXPECT_EQ(Entries(), 1u);
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_EQ(TemporaryFile::CreateFor((dir_ / "missing" / "x.csv").string()), nullptr);
    // A name as long as a folder entry may be still gets a temporary file beside it.
    auto longest = TemporaryFile::CreateFor((dir_ / std::string(255, 'n')).string());
    ASSERT_NE(longest, nullptr);
    EXPECT_LE(fs::path(longest->Path()).filename().string().size(), 255u);
}

TEST_F(TemporaryFileTest, RenameReplacesTheTargetInOneStepWithItsRights) {
    const fs::path target = dir_ / "result.csv";
    std::ofstream(target) << "old";
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    auto file = TemporaryFile::CreateFor(target.string());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Write("new data", 8), 8u);
    EXPECT_TRUE(file->TakePermissionsOfTarget());
    EXPECT_TRUE(file->SyncToStorage());
    EXPECT_EQ(Read(target), "old");
    EXPECT_EQ(file->CloseAndRename(), TemporaryFile::RenameResult::renamed);
    file.reset();
    EXPECT_EQ(Read(target), "new data");
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    EXPECT_EQ(Entries(), 1u);
    // No file under the name: nothing to take.
    auto other = TemporaryFile::CreateFor((dir_ / "none").string());
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->TakePermissionsOfTarget());
}

// The temporary file of a private file is private from its first moment, and a new file gets the
// rights the process's mask leaves, as the finished file will have them.
TEST_F(TemporaryFileTest, RightsAreThoseOfTheFinishedFileFromTheStart) {
    const fs::path secret = dir_ / "secret.csv";
    std::ofstream(secret) << "private";
    fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
    auto file = TemporaryFile::CreateFor(secret.string());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(fs::status(file->Path()).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    const fs::path fresh = dir_ / "fresh.csv";
    auto created = TemporaryFile::CreateFor(fresh.string());
    ASSERT_NE(created, nullptr);
    ASSERT_EQ(created->CloseAndRename(), TemporaryFile::RenameResult::renamed);
    const fs::perms expected = fs::status(fresh).permissions();
    std::ofstream(dir_ / "plain") << "";  // what the mask makes of a file made the ordinary way
    EXPECT_EQ(expected, fs::status(dir_ / "plain").permissions());
}

// A name that can not be taken (a folder stands there now) leaves the whole file under its own name.
TEST_F(TemporaryFileTest, FailedRenameKeepsTheFileUnderItsOwnName) {
    const fs::path target = dir_ / "taken";
    auto file = TemporaryFile::CreateFor(target.string());
    ASSERT_NE(file, nullptr);
    fs::create_directories(target / "inside");
    EXPECT_EQ(file->Write("whole", 5), 5u);
    EXPECT_EQ(file->CloseAndRename(), TemporaryFile::RenameResult::renameFailed);
    const std::string path = file->Path();
    file->Keep();
    file.reset();
    EXPECT_EQ(Read(path), "whole");
    EXPECT_TRUE(fs::is_directory(target));
}

// Whether the file is still where its own name says, also after the close: not once it was
// removed, moved away with its folder, or another file took its name.
TEST_F(TemporaryFileTest, StandsUnderItsOwnNameOnlyWhileThatNameHoldsIt) {
    const struct {
        const char* what;
        void (*act)(const fs::path& folder, const fs::path& file);
        bool there;
    } cases[] = {
        {"left alone", [](const fs::path&, const fs::path&) {}, true},
        {"removed", [](const fs::path&, const fs::path& file) { fs::remove(file); }, false},
        {"folder renamed",
         [](const fs::path& folder, const fs::path&) { fs::rename(folder, folder.string() + "-moved"); }, false},
        {"replaced",
         [](const fs::path&, const fs::path& file) {
             fs::remove(file);
             std::ofstream(file) << "another";
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = dir_ / c.what;
        fs::create_directories(folder);
        auto file = TemporaryFile::CreateFor((folder / "rec.csv").string());
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(file->StandsUnderItsOwnName());
        c.act(folder, file->Path());
        EXPECT_EQ(file->StandsUnderItsOwnName(), c.there);
        fs::create_directories(folder / "rec.csv");  // the target's name can not be taken
        EXPECT_EQ(file->CloseAndRename(), TemporaryFile::RenameResult::renameFailed);
        EXPECT_EQ(file->StandsUnderItsOwnName(), c.there);
        file->Keep();
    }
}

// On a full disk the file holds exactly the bytes it took, and cuts back to a size.
TEST_F(TemporaryFileTest, FailedWriteCountsTheBytesTheFileTookAndTruncateCutsBack) {
    auto file = TemporaryFile::CreateFor((dir_ / "cut.bin").string());
    ASSERT_NE(file, nullptr);
    const std::string bytes(100000, 'b');
    size_t taken = 0;
    {
        FileSizeLimit disk(65536);
        ASSERT_TRUE(disk.Active());
        taken = file->Write(bytes.data(), bytes.size());
    }
    EXPECT_EQ(taken, 65536u);
    EXPECT_EQ(fs::file_size(file->Path()), 65536u);
    EXPECT_TRUE(file->Truncate(1000));
    EXPECT_EQ(file->Write("end", 3), 3u);
    EXPECT_EQ(fs::file_size(file->Path()), 1003u);
}

}  // namespace
}  // namespace vrl::platform
