#include "cli/output_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/file_size_limit.h"
#include "platform/process.h"
#include "tests/cli/temp_folder.h"

namespace qvtr {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::TempFolder;
using test::WriteFileBytes;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

constexpr const char* kNotice = "         This file will be overwritten";
// Writes past this fail in the tests of a full disk; every captured output stays far below it.
constexpr uint64_t kDiskBytes = 64 * 1024;

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(OpenOutputFileTest, NewFileOpensSilently) {
    TempFolder dir;
    CaptureStdout();
    auto file = OpenOutputFile(dir / "new.csv", kNotice, 1);
    EXPECT_EQ(GetCapturedStdout(), "");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->WriteText("1\r\n"));
    EXPECT_TRUE(file->Save());
    EXPECT_EQ(ReadFileBytes(dir / "new.csv"), "1\r\n");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"new.csv"});
}

// The old file keeps its bytes until the new one is whole, and is then replaced in one step.
TEST(OpenOutputFileTest, ExistingFileIsAnnouncedThenReplacedWhenTheNewOneIsWhole) {
    TempFolder dir;
    const std::string path = dir / "old.csv";
    WriteFileBytes(path, "old content that is longer\r\n");
    CaptureStdout();
    auto file = OpenOutputFile(path, kNotice, 1);
    EXPECT_EQ(GetCapturedStdout(),
              "  Warning: A file with the specified name '" + path + "' already exists.\n" + "  " + kNotice + "\n");
    ASSERT_NE(file, nullptr);
    file->WriteText("2\r\n");
    ASSERT_TRUE(file->Checkpoint());
    EXPECT_EQ(ReadFileBytes(path), "old content that is longer\r\n");
    EXPECT_TRUE(file->Save());
    EXPECT_EQ(ReadFileBytes(path), "2\r\n");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"old.csv"});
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
    EXPECT_TRUE(fs::is_empty(dir.Path()));
    auto file = reserved->Open();
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->Save());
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

// The new file is made beside the old one and renamed over it, so a folder that takes no new
// files refuses even a writable file in it. Rights do not bind the superuser.
TEST(ReservedOutputFileTest, FolderThatTakesNoNewFilesIsRefused) {
    if (vrl::platform::CurrentUserId() == 0) GTEST_SKIP() << "rights do not bind the superuser";
    TempFolder dir;
    fs::create_directory(dir / "locked");
    WriteFileBytes(dir / "locked/kept.csv", "1\r\n");
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    CaptureStdout();
    EXPECT_EQ(ReservedOutputFile::Reserve(dir / "locked/kept.csv", kNotice, 1), nullptr);
    EXPECT_EQ(GetCapturedStdout(), "Error: Unable to create file '" + (dir / "locked/kept.csv") + "'\n");
    fs::permissions(dir / "locked", fs::perms::owner_all);
}

// A disk that fills up halfway: the write fails, nothing is saved, the temporary file goes and an
// existing file keeps every byte.
TEST(OutputFileTest, WriteThatFailsHalfwaySavesNothing) {
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "over a file" : "new name");
        TempFolder dir;
        const std::string old = "earlier samples\r\n";
        if (existing) WriteFileBytes(dir / "big.csv", old);
        auto file = OutputFile::Create(dir / "big.csv");
        ASSERT_NE(file, nullptr);
        const std::string block(4 * kDiskBytes, 'x');  // more than the disk and than one buffer
        {
            vrl::platform::FileSizeLimit disk(kDiskBytes);
            ASSERT_TRUE(disk.Active());
            EXPECT_FALSE(file->WriteText("1\r\n") && file->WriteText(block) && file->Checkpoint());
        }
        EXPECT_TRUE(file->Failed());
        EXPECT_FALSE(file->WriteText("more"));
        EXPECT_FALSE(file->Save());
        EXPECT_FALSE(file->Save());  // the first answer again
        EXPECT_EQ(Names(dir.Path()), existing ? std::vector<std::string>{"big.csv"} : std::vector<std::string>{});
        if (existing) {
            EXPECT_EQ(ReadFileBytes(dir / "big.csv"), old);
        }
    }
}

// What the last checkpoint marked is kept after a failed write; nothing written after it.
TEST(OutputFileTest, SaveUpToCheckpointKeepsTheRecordsBeforeTheFailure) {
    TempFolder dir;
    WriteFileBytes(dir / "run.csv", "old\r\n");
    auto file = OutputFile::Create(dir / "run.csv");
    ASSERT_NE(file, nullptr);
    const std::string records(kDiskBytes * 3 / 4, '7');
    {
        vrl::platform::FileSizeLimit disk(kDiskBytes);
        ASSERT_TRUE(disk.Active());
        ASSERT_TRUE(file->WriteText(records) && file->Checkpoint());
        EXPECT_FALSE(file->WriteText(records) && file->Checkpoint());
    }
    EXPECT_TRUE(file->SaveUpToCheckpoint());
    EXPECT_EQ(ReadFileBytes(dir / "run.csv"), records);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"run.csv"});
}

// The file goes where the name pointed when it was made, also after the current folder changed
// (setcli wkdir while a continuous acquisition runs).
TEST(OutputFileTest, RelativeNameIsTheFolderOfItsCreation) {
    TempFolder first;
    TempFolder second;
    const fs::path previous = fs::current_path();
    fs::current_path(first.Path());
    auto file = OutputFile::Create("run.csv");
    fs::current_path(second.Path());
    ASSERT_NE(file, nullptr);
    file->WriteText("5\r\n");
    EXPECT_TRUE(file->Save());
    fs::current_path(previous);
    EXPECT_EQ(ReadFileBytes(first / "run.csv"), "5\r\n");
    EXPECT_TRUE(fs::is_empty(second.Path()));
    EXPECT_EQ(file->Path(), "run.csv");
}

// What writing through the old name did: a link keeps pointing at its file, which gets the new
// data and keeps its permission bits.
TEST(OutputFileTest, ReplacedFileKeepsItsLinkAndItsRights) {
    TempFolder dir;
    fs::create_directory(dir / "data");
    WriteFileBytes(dir / "data/real.csv", "old\r\n");
    fs::permissions(dir / "data/real.csv", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink("data/real.csv", dir / "link.csv");
    auto file = OpenOutputFile(dir / "link.csv", kNotice, 0);
    ASSERT_NE(file, nullptr);
    file->WriteText("new\r\n");
    EXPECT_TRUE(file->Save());
    EXPECT_TRUE(fs::is_symlink(dir / "link.csv"));
    EXPECT_EQ(ReadFileBytes(dir / "data/real.csv"), "new\r\n");
    EXPECT_EQ(fs::status(dir / "data/real.csv").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Names(dir / "data"), std::vector<std::string>{"real.csv"});
}

// A named pipe (like a device) takes the data in place: it stays the pipe it is, and its reader
// gets the bytes.
TEST(OutputFileTest, NamedPipeIsWrittenInPlace) {
    TempFolder dir;
    const std::string pipe = dir / "pipe";
    ASSERT_EQ(std::system(("mkfifo '" + pipe + "'").c_str()), 0);
    // Open for reading and writing, so that neither this open nor the file's own one waits.
    std::fstream reader(pipe, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(reader.is_open());
    CaptureStdout();
    auto file = OpenOutputFile(pipe, kNotice, 0);
    GetCapturedStdout();
    ASSERT_NE(file, nullptr);
    file->WriteText("through\r\n");
    EXPECT_TRUE(file->Save());
    ASSERT_TRUE(fs::is_fifo(pipe));
    std::string received(9, '\0');
    reader.read(received.data(), 9);
    EXPECT_EQ(received, "through\r\n");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"pipe"});
}

}  // namespace
}  // namespace qvtr
