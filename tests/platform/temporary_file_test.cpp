#include "platform/temporary_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "platform/file_size_limit.h"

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

TEST_F(TemporaryFileTest, FreshHiddenNamesInTheFolderThatGoUnlessRenamed) {
    auto first = TemporaryFile::CreateIn(dir_.string());
    auto second = TemporaryFile::CreateIn(dir_.string());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first->Path(), second->Path());
    EXPECT_EQ(fs::path(first->Path()).parent_path(), dir_);
    EXPECT_EQ(fs::path(first->Path()).filename().string().front(), '.');
    EXPECT_EQ(Entries(), 2u);
    first.reset();
    second.reset();
    EXPECT_EQ(Entries(), 0u);
    EXPECT_EQ(TemporaryFile::CreateIn((dir_ / "missing").string()), nullptr);
}

TEST_F(TemporaryFileTest, RenameReplacesTheTargetInOneStepWithItsRights) {
    const fs::path target = dir_ / "result.csv";
    std::ofstream(target) << "old";
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    auto file = TemporaryFile::CreateIn(dir_.string());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Write("new data", 8), 8u);
    EXPECT_TRUE(file->TakePermissionsOf(target.string()));
    EXPECT_TRUE(file->SyncToStorage());
    EXPECT_EQ(Read(target), "old");
    EXPECT_TRUE(file->CloseAndRenameTo(target.string()));
    file.reset();
    EXPECT_EQ(Read(target), "new data");
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    EXPECT_EQ(Entries(), 1u);
    // No file under the name: nothing to take.
    auto other = TemporaryFile::CreateIn(dir_.string());
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->TakePermissionsOf((dir_ / "none").string()));
}

// On a full disk the file holds exactly the bytes it took, and cuts back to a size.
TEST_F(TemporaryFileTest, FailedWriteCountsTheBytesTheFileTookAndTruncateCutsBack) {
    auto file = TemporaryFile::CreateIn(dir_.string());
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
