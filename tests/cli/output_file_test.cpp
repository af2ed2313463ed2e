#include "cli/output_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/file_size_limit.h"
#include "platform/process.h"
#include "tests/cli/temp_folder.h"

namespace qvtr {
namespace {

namespace fs = std::filesystem;
using test::FolderTakingNoNewFiles;
using test::ReadFileBytes;
using test::SameBytes;
using test::Shell;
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

// A folder that takes no new files and an existing writable file in it: the file is written in
// place.
TEST(ReservedOutputFileTest, FolderThatTakesNoNewFilesWritesAnExistingFileInPlace) {
    TempFolder dir;
    fs::create_directory(dir / "locked");
    WriteFileBytes(dir / "locked/kept.csv", "older and longer content\r\n");
    std::unique_ptr<OutputFile> file;
    std::string output;
    bool saved = false;
    {
        FolderTakingNoNewFiles locked(dir / "locked");
        if (!locked.Locked()) GTEST_SKIP() << "no immutable folders here (chattr)";
        CaptureStdout();
        file = OpenOutputFile(dir / "locked/kept.csv", kNotice, 1);
        output = GetCapturedStdout();
        if (file) {
            file->WriteText("new\r\n");
            saved = file->Save();
        }
        // A new name in the folder is still refused before anything is acquired.
        CaptureStdout();
        EXPECT_EQ(ReservedOutputFile::Reserve(dir / "locked/new.csv", kNotice, 1), nullptr);
        EXPECT_EQ(GetCapturedStdout(), "Error: Unable to create file '" + (dir / "locked/new.csv") + "'\n");
    }
    ASSERT_NE(file, nullptr) << output;
    EXPECT_TRUE(saved);
    EXPECT_EQ(file->SavedName(), dir / "locked/kept.csv");
    EXPECT_EQ(ReadFileBytes(dir / "locked/kept.csv"), "new\r\n");
    EXPECT_EQ(Names(dir / "locked"), std::vector<std::string>{"kept.csv"});
}

// An older file written in place, longer than anything the tests below write into it.
std::string OldLines(size_t bytes) {
    std::string old;
    while (old.size() < bytes) old += "-OLD\r\n";
    return old;
}

std::string NewLines(size_t bytes) {
    std::string lines;
    while (lines.size() < bytes) lines += "-00042\r\n";
    return lines;
}

// A file written in place whose writing ends early keeps whole records of the new data only, from
// its start: never a cut record, never old bytes after new ones, however it ends. A failed write
// (a full disk), a stop while a shot is written (an interrupt, once the writer has stopped) and a
// file abandoned by its command all cut it after the last whole record it took.
TEST(OutputFileTest, FileWrittenInPlaceThatEndsEarlyHoldsOnlyWholeNewRecords) {
    enum class Ending { failedWrite, stoppedMidWrite, abandoned };
    const struct {
        const char* name;
        Ending ending;
        OutputRecords records;
    } cases[] = {
        {"full disk", Ending::failedWrite, OutputRecords::kSampleLines},
        {"stopped mid-write", Ending::stoppedMidWrite, OutputRecords::kSampleLines},
        {"stopped mid-write, 16-bit samples", Ending::stoppedMidWrite, OutputRecords::kSampleWords},
        {"abandoned", Ending::abandoned, OutputRecords::kSampleLines},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        fs::create_directory(dir / "locked");
        const std::string path = dir / "locked/shot.csv";
        WriteFileBytes(path, OldLines(3 << 20));
        FolderTakingNoNewFiles locked(dir / "locked");
        if (!locked.Locked()) GTEST_SKIP() << "no immutable folders here (chattr)";
        auto file = OutputFile::Create(path, c.records);
        ASSERT_NE(file, nullptr);
        // The first piece reaches the file when the second comes; it ends on a cut record.
        const std::string first = NewLines(600 * 1024) + "-00";
        const std::string second = "042\r\n" + NewLines(600 * 1024);
        if (c.ending == Ending::failedWrite) {
            vrl::platform::FileSizeLimit disk(kDiskBytes);
            ASSERT_TRUE(disk.Active());
            EXPECT_FALSE(file->WriteText(first) && file->WriteText(second) && file->Checkpoint());
        } else {
            ASSERT_TRUE(file->WriteText(first) && file->WriteText(second));
        }
        if (c.ending == Ending::abandoned) {
            file.reset();
        } else {
            EXPECT_TRUE(file->SaveWholeRecords());
            EXPECT_TRUE(file->ReplacedEarlierContent());
        }
        const std::string held = ReadFileBytes(path);
        ASSERT_FALSE(held.empty());
        EXPECT_TRUE(SameBytes(held, first.substr(0, held.size())));
        EXPECT_EQ(held.find("OLD"), std::string::npos);
        if (c.records == OutputRecords::kSampleWords) {
            EXPECT_EQ(held.size() % 2, 0u);
        } else {
            EXPECT_EQ(held.substr(held.size() - 2), "\r\n");
        }
        if (file) {
            const uint64_t records = c.records == OutputRecords::kSampleWords
                                         ? held.size() / 2
                                         : static_cast<uint64_t>(std::count(held.begin(), held.end(), '\n'));
            EXPECT_EQ(file->WholeRecordsKept(), records);
            CaptureStdout();
            PrintWriteFailure(*file, 1);
            EXPECT_EQ(GetCapturedStdout(), "Error: Unable to write file '" + path +
                                               "'\n  The earlier content of the file was replaced: it holds the " +
                                               std::to_string(records) +
                                               " whole samples written before the failure.\n");
        }
        EXPECT_EQ(Names(dir / "locked"), std::vector<std::string>{"shot.csv"});
    }
}

// A single shot or a result written in place reserves its room before its first byte: a storage
// without room (a small file system that fills, or a file size limit) fails the save with the
// file's earlier content untouched, and the failure line says so. The file system needs the right
// to mount (the superuser); the limit is met everywhere.
TEST(OutputFileTest, WholeContentWrittenInPlaceWithoutRoomLeavesTheEarlierFileUntouched) {
    const std::string old = OldLines(20 * 1024);
    const std::string content = NewLines(4 * kDiskBytes);
    const auto write = [&](OutputFile& out) { return out.WriteText(content); };
    for (const bool smallDisk : {false, true}) {
        SCOPED_TRACE(smallDisk ? "small file system" : "file size limit");
        TempFolder dir;
        const std::string disk = dir / "disk";
        fs::create_directory(disk);
        std::unique_ptr<FolderTakingNoNewFiles> locked;
        if (smallDisk) {
            // Room for a few blocks, and for no file but the old one: no temporary file fits beside it.
            if (!Shell("mount -t tmpfs -o size=" + std::to_string(kDiskBytes) + ",nr_inodes=2 tmpfs '" + disk + "'"))
                GTEST_SKIP() << "no file systems can be mounted here";
            WriteFileBytes(disk + "/shot.csv", old);
        } else {
            WriteFileBytes(disk + "/shot.csv", old);
            locked = std::make_unique<FolderTakingNoNewFiles>(disk);
            if (!locked->Locked()) GTEST_SKIP() << "no immutable folders here (chattr)";
        }
        auto file = OutputFile::Create(disk + "/shot.csv", OutputRecords::kSampleLines);
        bool saved = true;
        std::string failure;
        if (file) {
            std::optional<vrl::platform::FileSizeLimit> limit;
            if (!smallDisk) limit.emplace(kDiskBytes);
            saved = file->SaveWhole(write);
            CaptureStdout();
            PrintWriteFailure(*file, 1);
            failure = GetCapturedStdout();
        }
        const std::string held = ReadFileBytes(disk + "/shot.csv");
        const std::vector<std::string> names = Names(disk);
        locked.reset();
        if (smallDisk) Shell("umount '" + disk + "'");
        ASSERT_NE(file, nullptr);
        EXPECT_FALSE(saved);
        EXPECT_TRUE(file->LackedRoom());
        EXPECT_FALSE(file->ReplacedEarlierContent());
        EXPECT_TRUE(SameBytes(held, old));
        EXPECT_EQ(names, std::vector<std::string>{"shot.csv"});
        EXPECT_EQ(failure, "Error: Unable to write file '" + disk + "/shot.csv'\n  Its storage has no room for the " +
                               std::to_string(content.size()) +
                               " bytes of the new content; the file keeps its earlier content.\n");
    }
}

// The file that a command writes in place is the file its check saw: a link put under the name
// since then, or another file moved there, is not written and the name is refused with the
// shared-folder line; neither the file the link points at nor the file moved there changes.
TEST(ReservedOutputFileTest, FileReplacedBetweenTheCheckAndTheOpenIsNotWritten) {
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "a link" : "another file");
        TempFolder dir;
        fs::create_directory(dir / "locked");
        const std::string path = dir / "locked/kept.csv";
        WriteFileBytes(path, "checked\n");
        WriteFileBytes(dir / "victim.csv", "victim\n");
        WriteFileBytes(dir / "locked/other.csv", "other\n");
        FolderTakingNoNewFiles locked(dir / "locked");
        if (!locked.Locked()) GTEST_SKIP() << "no immutable folders here (chattr)";
        CaptureStdout();
        auto reserved = ReservedOutputFile::Reserve(path, kNotice, 1);
        GetCapturedStdout();
        ASSERT_NE(reserved, nullptr);
        locked.Unlock();
        fs::remove(path);
        if (link) {
            fs::create_symlink(dir / "victim.csv", path);
        } else {
            fs::rename(dir / "locked/other.csv", path);
        }
        locked.Lock();
        CaptureStdout();
        EXPECT_EQ(reserved->Open(), nullptr);
        EXPECT_EQ(GetCapturedStdout(), "Error: '" + path +
                                           "' is a link of another user in a folder that others may write; it is not "
                                           "followed, so nothing is written where it points\n");
        EXPECT_EQ(ReadFileBytes(dir / "victim.csv"), "victim\n");
        EXPECT_EQ(ReadFileBytes(path), link ? "victim\n" : "other\n");
    }
}

// A folder of the name that a link replaced between the check and the open (as another user
// could swap a folder of theirs in a shared folder) gets no file: the new file is not made where
// the link points, and the name is refused with the shared-folder line.
TEST(ReservedOutputFileTest, FolderReplacedByALinkBetweenTheCheckAndTheOpenGetsNoFile) {
    TempFolder dir;
    fs::create_directory(dir / "sub");
    fs::create_directory(dir / "victim");
    const std::string path = dir / "sub/new.csv";
    auto reserved = ReservedOutputFile::Reserve(path, kNotice, 1);
    ASSERT_NE(reserved, nullptr);
    fs::remove(dir / "sub");
    fs::create_symlink("victim", dir / "sub");
    CaptureStdout();
    EXPECT_EQ(reserved->Open(), nullptr);
    EXPECT_EQ(GetCapturedStdout(), "Error: '" + path +
                                       "' is a link of another user in a folder that others may write; it is not "
                                       "followed, so nothing is written where it points\n");
    EXPECT_TRUE(fs::is_empty(dir / "victim"));
}

// In a folder that others may write (sticky, world-writable), a link that another user planted
// at any part of the name is not followed, whether it points at a file or nowhere, in the last
// place or a level up (shared/sub -> ../victim, the name shared/sub/out.csv): the name is refused
// before anything is acquired, saying why, and the victim's private file is untouched. The user's
// own links there are followed as anywhere else. Needs the superuser, who can give the links to
// a second user.
TEST(ReservedOutputFileTest, LinkOfAnotherUserInASharedFolderIsRefusedAtAnyPartOfTheName) {
    if (vrl::platform::CurrentUserId() != 0) GTEST_SKIP() << "only the superuser can make another user's link";
    TempFolder dir;
    fs::create_directory(dir / "shared");
    fs::create_directory(dir / "victim");
    fs::permissions(dir / "shared", fs::perms::all | fs::perms::sticky_bit);
    WriteFileBytes(dir / "victim/precious.txt", "precious\n");
    fs::permissions(dir / "victim/precious.txt", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("../victim/precious.txt", dir / "shared/out.csv");
    fs::create_symlink("../victim/new.txt", dir / "shared/dangling.csv");
    fs::create_symlink("../victim", dir / "shared/sub");
    fs::create_symlink("../victim/precious.txt", dir / "shared/mine.csv");
    fs::create_symlink("../victim", dir / "shared/mine");
    if (!Shell("chown -h 65534:65534 '" + (dir / "shared/out.csv") + "' '" + (dir / "shared/dangling.csv") + "' '" +
               (dir / "shared/sub") + "'"))
        GTEST_SKIP() << "links can not be given to a second user here (chown -h)";
    for (const char* name : {"shared/out.csv", "shared/dangling.csv", "shared/sub/precious.txt",
                             "shared/sub/../victim/precious.txt", "shared/sub/new.csv"}) {
        SCOPED_TRACE(name);
        const std::string path = dir / name;
        CaptureStdout();
        EXPECT_EQ(ReservedOutputFile::Reserve(path, kNotice, 1), nullptr);
        EXPECT_EQ(GetCapturedStdout(), "Error: '" + path +
                                           "' is a link of another user in a folder that others may write; it is not "
                                           "followed, so nothing is written where it points\n");
        EXPECT_EQ(OutputFile::Create(path), nullptr);
    }
    EXPECT_EQ(ReadFileBytes(dir / "victim/precious.txt"), "precious\n");
    EXPECT_EQ(Names(dir / "victim"), std::vector<std::string>{"precious.txt"});
    for (const char* name : {"shared/mine.csv", "shared/mine/precious.txt"}) {
        SCOPED_TRACE(name);
        CaptureStdout();
        auto own = OpenOutputFile(dir / name, kNotice, 1);
        GetCapturedStdout();
        ASSERT_NE(own, nullptr);
        own->WriteText(std::string(name) + "\n");
        EXPECT_TRUE(own->Save());
        EXPECT_EQ(ReadFileBytes(dir / "victim/precious.txt"), std::string(name) + "\n");
    }
}

// In a folder that others may write, an existing file is written only when it is the user's own
// or the folder owner's: another user's file, even one that anybody may write, is refused before
// anything is acquired, saying why, and keeps its bytes, so that its owner never receives the data.
TEST(ReservedOutputFileTest, FileOfAnotherUserInASharedFolderIsRefused) {
    if (vrl::platform::CurrentUserId() != 0) GTEST_SKIP() << "only the superuser can give a file to another user";
    constexpr const char* kRoot = "0";
    constexpr const char* kOther = "65534";
    const struct {
        const char* folderOwner;
        const char* fileOwner;
        bool refused;
    } cases[] = {
        {kRoot, kOther, true},    // another user's
        {kOther, kOther, false},  // the folder owner's
        {kRoot, kRoot, false},    // the user's own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("folder of ") + c.folderOwner + ", file of " + c.fileOwner);
        TempFolder dir;
        const std::string path = dir / "shared/out.csv";
        fs::create_directory(dir / "shared");
        fs::permissions(dir / "shared", fs::perms::all | fs::perms::sticky_bit);
        WriteFileBytes(path, "theirs\n");
        fs::permissions(path,
                        fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));
        if (!Shell(std::string("chown ") + c.folderOwner + " '" + (dir / "shared") + "'") ||
            !Shell(std::string("chown ") + c.fileOwner + " '" + path + "'"))
            GTEST_SKIP() << "files can not be given to a second user here (chown)";
        CaptureStdout();
        auto file = OpenOutputFile(path, kNotice, 1);
        const std::string output = GetCapturedStdout();
        if (c.refused) {
            EXPECT_EQ(file, nullptr);
            EXPECT_EQ(output, "Error: '" + path +
                                  "' is a file of another user in a folder that others may write; it is not written, "
                                  "so that its owner does not receive the data\n");
            EXPECT_EQ(OutputFile::Create(path), nullptr);
            EXPECT_EQ(ReadFileBytes(path), "theirs\n");
        } else {
            ASSERT_NE(file, nullptr) << output;
            file->WriteText("new\n");
            EXPECT_TRUE(file->Save());
            EXPECT_EQ(ReadFileBytes(path), "new\n");
        }
    }
    // One that takes the name after the check gets neither the data nor its rights on the file:
    // the data stays whole under the temporary name.
    TempFolder dir;
    const std::string path = dir / "shared/late.csv";
    fs::create_directory(dir / "shared");
    fs::permissions(dir / "shared", fs::perms::all | fs::perms::sticky_bit);
    CaptureStdout();
    auto file = OpenOutputFile(path, kNotice, 1);
    GetCapturedStdout();
    ASSERT_NE(file, nullptr);
    file->WriteText("new\n");
    WriteFileBytes(path, "theirs\n");
    fs::permissions(path, fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));
    ASSERT_TRUE(Shell(std::string("chown ") + kOther + " '" + path + "'"));
    EXPECT_TRUE(file->Save());
    EXPECT_FALSE(file->SavedUnderItsName());
    EXPECT_EQ(ReadFileBytes(path), "theirs\n");
    EXPECT_EQ(ReadFileBytes(file->SavedName()), "new\n");
    EXPECT_EQ(fs::status(file->SavedName()).permissions() & fs::perms::others_write, fs::perms::none);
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
