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

// Runs a shell command quietly; true when it succeeded.
bool Shell(const std::string& command) { return std::system((command + " > /dev/null 2>&1").c_str()) == 0; }

// A folder that takes no new files (no write right; for the superuser, whom rights do not bind,
// an immutable folder) and an existing writable file in it: the file is written in place.
TEST(ReservedOutputFileTest, FolderThatTakesNoNewFilesWritesAnExistingFileInPlace) {
    TempFolder dir;
    fs::create_directory(dir / "locked");
    WriteFileBytes(dir / "locked/kept.csv", "older and longer content\r\n");
    const bool superuser = vrl::platform::CurrentUserId() == 0;
    if (superuser) {
        if (!Shell("chattr +i '" + (dir / "locked") + "'")) GTEST_SKIP() << "no immutable folders here (chattr)";
    } else {
        fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    }
    CaptureStdout();
    auto file = OpenOutputFile(dir / "locked/kept.csv", kNotice, 1);
    const std::string output = GetCapturedStdout();
    bool saved = false;
    if (file) {
        file->WriteText("new\r\n");
        saved = file->Save();
    }
    // A new name in the folder is still refused before anything is acquired.
    CaptureStdout();
    EXPECT_EQ(ReservedOutputFile::Reserve(dir / "locked/new.csv", kNotice, 1), nullptr);
    EXPECT_EQ(GetCapturedStdout(), "Error: Unable to create file '" + (dir / "locked/new.csv") + "'\n");
    if (superuser) {
        Shell("chattr -i '" + (dir / "locked") + "'");
    } else {
        fs::permissions(dir / "locked", fs::perms::owner_all);
    }
    ASSERT_NE(file, nullptr) << output;
    EXPECT_TRUE(saved);
    EXPECT_EQ(file->SavedName(), dir / "locked/kept.csv");
    EXPECT_EQ(ReadFileBytes(dir / "locked/kept.csv"), "new\r\n");
    EXPECT_EQ(Names(dir / "locked"), std::vector<std::string>{"kept.csv"});
}

// In a folder that others may write (sticky, world-writable), a link that another user planted
// under the name is not followed, whether it points at a file or nowhere: the name is refused
// before anything is acquired, saying why, and the file it points at is untouched. Needs the
// superuser, who can give the link to a second user.
TEST(ReservedOutputFileTest, LinkOfAnotherUserInASharedFolderIsRefused) {
    if (vrl::platform::CurrentUserId() != 0) GTEST_SKIP() << "only the superuser can make another user's link";
    TempFolder dir;
    fs::create_directory(dir / "shared");
    fs::create_directory(dir / "victim");
    fs::permissions(dir / "shared", fs::perms::all | fs::perms::sticky_bit);
    WriteFileBytes(dir / "victim/precious.txt", "precious\n");
    fs::create_symlink("../victim/precious.txt", dir / "shared/out.csv");
    fs::create_symlink("../victim/new.txt", dir / "shared/dangling.csv");
    fs::create_symlink("../victim/precious.txt", dir / "shared/mine.csv");
    if (!Shell("chown -h 65534:65534 '" + (dir / "shared/out.csv") + "' '" + (dir / "shared/dangling.csv") + "'"))
        GTEST_SKIP() << "links can not be given to a second user here (chown -h)";
    for (const char* name : {"out.csv", "dangling.csv"}) {
        SCOPED_TRACE(name);
        const std::string path = dir / (std::string("shared/") + name);
        CaptureStdout();
        EXPECT_EQ(ReservedOutputFile::Reserve(path, kNotice, 1), nullptr);
        EXPECT_EQ(GetCapturedStdout(), "Error: '" + path +
                                           "' is a link of another user in a folder that others may write; it is not "
                                           "followed, so nothing is written where it points\n");
        EXPECT_EQ(OutputFile::Create(path), nullptr);
    }
    EXPECT_EQ(ReadFileBytes(dir / "victim/precious.txt"), "precious\n");
    EXPECT_EQ(Names(dir / "victim"), std::vector<std::string>{"precious.txt"});
    // The user's own link there is followed as anywhere else.
    CaptureStdout();
    auto own = OpenOutputFile(dir / "shared/mine.csv", kNotice, 1);
    GetCapturedStdout();
    ASSERT_NE(own, nullptr);
    own->WriteText("mine\n");
    EXPECT_TRUE(own->Save());
    EXPECT_EQ(ReadFileBytes(dir / "victim/precious.txt"), "mine\n");
}

// A write that fails at once (/dev/full) is a failed save, never a saved file.
TEST(OutputFileTest, DeviceThatTakesNoDataFailsTheSave) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    CaptureStdout();
    auto file = OpenOutputFile("/dev/full", kNotice, 1);
    GetCapturedStdout();
    ASSERT_NE(file, nullptr);
    file->WriteText("1\r\n");
    EXPECT_FALSE(file->Save());
    EXPECT_TRUE(file->Failed());
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// A file bind-mounted over the name takes no rename: it is written in place, through the mount.
// Needs the right to mount.
TEST(OutputFileTest, MountPointIsWrittenInPlace) {
    TempFolder dir;
    WriteFileBytes(dir / "source.csv", "older and longer content\r\n");
    WriteFileBytes(dir / "mounted.csv", "");
    if (!Shell("mount --bind '" + (dir / "source.csv") + "' '" + (dir / "mounted.csv") + "'"))
        GTEST_SKIP() << "no bind mounts here";
    CaptureStdout();
    auto file = OpenOutputFile(dir / "mounted.csv", kNotice, 1);
    GetCapturedStdout();
    bool saved = false;
    if (file) {
        file->WriteText("through the mount\r\n");
        saved = file->Save();
    }
    const std::string names = [&] {
        std::string all;
        for (const std::string& name : Names(dir.Path())) all += name + " ";
        return all;
    }();
    Shell("umount '" + (dir / "mounted.csv") + "'");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(saved);
    EXPECT_EQ(file->SavedName(), dir / "mounted.csv");
    EXPECT_EQ(ReadFileBytes(dir / "source.csv"), "through the mount\r\n");
    EXPECT_EQ(names, "mounted.csv source.csv ");
}

// A name that can not be taken when the file is whole (a folder stands there now): the data stays
// whole under the temporary file's own name, which the file names, and the console says so.
TEST(OutputFileTest, NameThatCanNotBeTakenKeepsTheDataUnderItsTemporaryName) {
    TempFolder dir;
    auto file = OutputFile::Create(dir / "late.csv");
    ASSERT_NE(file, nullptr);
    file->WriteText("1\r\n2\r\n");
    fs::create_directories(dir / "late.csv/planted");
    EXPECT_TRUE(file->Save());
    EXPECT_FALSE(file->SavedUnderItsName());
    const std::string kept = file->SavedName();
    EXPECT_EQ(fs::path(kept).parent_path(), dir.Path());
    EXPECT_EQ(fs::path(kept).filename().string().rfind("late.csv.", 0), 0u) << kept;
    EXPECT_EQ(ReadFileBytes(kept), "1\r\n2\r\n");
    CaptureStdout();
    PrintSavedAside(*file, 1);
    EXPECT_EQ(GetCapturedStdout(), "  Warning: The file could not take the name '" + (dir / "late.csv") +
                                       "'; it keeps its temporary name.\n");
    file.reset();
    EXPECT_TRUE(fs::exists(kept));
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
TEST(OutputFileTest, SaveWholeRecordsKeepsTheCheckpointedRecordsBeforeTheFailure) {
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
    EXPECT_TRUE(file->SaveWholeRecords());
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
