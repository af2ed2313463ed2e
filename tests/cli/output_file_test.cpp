#include "cli/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/cli/temp_folder.h"

namespace qvtr {
namespace {

using test::ReadFileBytes;
using test::TempFolder;
using test::WriteFileBytes;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

constexpr const char* kNotice = "         This file will be overwritten";

TEST(OpenOutputFileTest, NewFileOpensSilently) {
    TempFolder dir;
    CaptureStdout();
    auto file = OpenOutputFile(dir / "new.csv", kNotice, 1);
    EXPECT_EQ(GetCapturedStdout(), "");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->WriteText("1\r\n"));
    EXPECT_TRUE(file->Close());
    EXPECT_EQ(ReadFileBytes(dir / "new.csv"), "1\r\n");
}

TEST(OpenOutputFileTest, ExistingFileIsAnnouncedThenTruncated) {
    TempFolder dir;
    const std::string path = dir / "old.csv";
    WriteFileBytes(path, "old content that is longer\r\n");
    CaptureStdout();
    auto file = OpenOutputFile(path, kNotice, 1);
    EXPECT_EQ(GetCapturedStdout(),
              "  Warning: A file with the specified name '" + path + "' already exists.\n" + "  " + kNotice + "\n");
    ASSERT_NE(file, nullptr);
    file->WriteText("2\r\n");
    EXPECT_TRUE(file->Close());
    EXPECT_EQ(ReadFileBytes(path), "2\r\n");
}

TEST(OpenOutputFileTest, DirectoriesAndUncreatableFilesAreRefused) {
    TempFolder dir;
    std::filesystem::create_directory(dir / "folder");
    CaptureStdout();
    EXPECT_EQ(OpenOutputFile(dir / "folder", kNotice, 1), nullptr);
    EXPECT_EQ(GetCapturedStdout(), "Error: '" + (dir / "folder") + "' is a directory\n");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));

    const std::string missing = dir / "no/such/folder/x.csv";
    CaptureStdout();
    EXPECT_EQ(OpenOutputFile(missing, kNotice, 1), nullptr);
    EXPECT_EQ(GetCapturedStdout(), "Error: Unable to create file '" + missing + "'\n");
}

// The check makes nothing: a command that ends before Open, however it ends, leaves no file.
TEST(ReservedOutputFileTest, OnlyOpenMakesTheFile) {
    TempFolder dir;
    CaptureStdout();
    auto reserved = ReservedOutputFile::Reserve(dir / "new.bin", kNotice, 1);
    EXPECT_EQ(GetCapturedStdout(), "");
    ASSERT_NE(reserved, nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir / "new.bin"));
    auto file = reserved->Open();
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->Close());
    EXPECT_TRUE(std::filesystem::exists(dir / "new.bin"));
}

// Names that no file can take are refused by the check, before anything is acquired for them.
TEST(ReservedOutputFileTest, NamesThatCanNotBeCreatedAreRefused) {
    TempFolder dir;
    WriteFileBytes(dir / "plain.csv", "1\r\n");
    const std::string names[] = {
        dir / (std::string(300, 'n') + ".csv"),  // longer than a folder entry may be
        dir / "plain.csv/x.csv",                 // under a file
        dir / "missing/x.csv",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        CaptureStdout();
        EXPECT_EQ(ReservedOutputFile::Reserve(name, kNotice, 1), nullptr);
        EXPECT_EQ(GetCapturedStdout(), "Error: Unable to create file '" + name + "'\n");
    }
    EXPECT_EQ(ReadFileBytes(dir / "plain.csv"), "1\r\n");
}

// A device that takes no data: the failure shows at the latest when the file is closed.
TEST(OutputFileTest, FailedWritesAreReportedByClose) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    auto file = OutputFile::Create("/dev/full");
    ASSERT_NE(file, nullptr);
    const std::string block(4u << 20, 'x');  // more than the file's buffer holds
    file->WriteText(block);
    EXPECT_FALSE(file->Close());
    EXPECT_TRUE(file->Failed());
    EXPECT_FALSE(file->Close());
    EXPECT_FALSE(file->WriteText("more"));
}

}  // namespace
}  // namespace qvtr
