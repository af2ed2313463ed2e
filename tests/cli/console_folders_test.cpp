/*
 * Tests how the console picks and makes its folders. The work folder's base comes from
 * LOCALAPPDATA, then XDG_DATA_HOME, then HOME, and the install folder comes from VARNELLO_HOME or
 * a built-in path. The folder chain is made under the base, and the interpreter enters its work
 * folder and stores it as its setting. Lookups go through a fake environment built from a map, so
 * no real variable is read.
 */
#include "cli/console_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "cli/command_interpreter_dal.h"
#include "tests/cli/temp_folder.h"

namespace qvtr {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Wraps a fixed map as an EnvironmentLookup; the lambda captures its own copy, so it stays usable
// after the caller's map is gone.
EnvironmentLookup Environment(std::map<std::string, std::string> values) {
    return [values](const char* name) -> std::optional<std::string> {
        auto found = values.find(name);
        // An unset name gives nullopt, but a name set to "" returns the empty string, which the
        // cases below treat as unset.
        if (found == values.end()) return std::nullopt;
        return found->second;
    };
}

TEST(WorkFolderBaseTest, FallsBackFromLocalAppDataToXdgToHome) {
    struct Case {
        std::map<std::string, std::string> environment;
        std::string base;
    };
    // An empty value falls through to the next source. HOME gains "/.local/share", so "/h" gives
    // "/h/.local/share". With no usable source the base is "".
    const Case cases[] = {
        {{{"LOCALAPPDATA", "/a"}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/a"},
        {{{"LOCALAPPDATA", ""}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/x"},
        {{{"XDG_DATA_HOME", ""}, {"HOME", "/h"}}, "/h/.local/share"},
        {{{"HOME", ""}}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(WorkFolderBase(Environment(c.environment)), c.base);
}

TEST(InstallFolderTest, EnvironmentOverridesTheBuiltInFolder) {
    EXPECT_EQ(InstallFolder(Environment({{"VARNELLO_HOME", "/opt/v"}}), "/usr/local"), "/opt/v");
    // An empty override falls back to the built-in folder, as an unset one does.
    EXPECT_EQ(InstallFolder(Environment({{"VARNELLO_HOME", ""}}), "/usr/local"), "/usr/local");
    EXPECT_EQ(DocumentFolder("/opt/v"), "/opt/v/doc");
}

TEST(PrepareWorkFolderTest, MakesTheChainOfFoldersUnderAFreshBase) {
    TempFolder dir;
    const std::string base = dir / "data";  // not there yet, as on a fresh account
    CaptureStdout();
    std::optional<std::string> folder = PrepareWorkFolder(base);
    // A successful run prints nothing.
    EXPECT_EQ(GetCapturedStdout(), "");
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(*folder, base + "/Quelmor/Varnello/Data");
    EXPECT_TRUE(fs::is_directory(*folder));
    // A second call over folders that already exist returns the same path.
    EXPECT_EQ(PrepareWorkFolder(base), folder);  // existing folders are fine
}

TEST(PrepareWorkFolderTest, StopsAtTheFirstFolderThatCanNotBeMade) {
    TempFolder dir;
    fs::create_directories(dir.Path() / "Quelmor");
    // A regular file where the middle folder belongs makes that step fail.
    test::WriteFileBytes(dir / "Quelmor/Varnello", "a file in the way");
    CaptureStdout();
    EXPECT_EQ(PrepareWorkFolder(dir.Path().string()), std::nullopt);
    const std::string output = GetCapturedStdout();
    // The report starts with the exact path that failed and ends with a blank line.
    EXPECT_EQ(output.rfind("trying to create folder: " + (dir / "Quelmor/Varnello") + ", failed with error: ", 0), 0u)
        << output;
    EXPECT_EQ(output.substr(output.size() - 2), "\n\n");
    EXPECT_FALSE(fs::exists(dir / "Quelmor/Varnello/Data"));
}

// The interpreter enters its work folder and keeps it as "wkdir" only once it is there.
TEST(InterpreterWorkFolderTest, EnteredFolderBecomesTheSetting) {
    // The interpreter changes the process's current folder, so it is restored before the second
    // case.
    const fs::path before = fs::current_path();
    TempFolder dir;
    {
        CommandLineInterface console;
        CommandInterpreter_dal interpreter(console, {"", dir.Path().string()});
        const std::string* wkdir = interpreter.GetAppSettings().Find("wkdir");
        ASSERT_NE(wkdir, nullptr);
        EXPECT_EQ(fs::path(*wkdir), fs::canonical(dir.Path() / "Quelmor/Varnello/Data"));
        EXPECT_EQ(fs::current_path(), fs::path(*wkdir));
    }
    fs::current_path(before);
    {
        test::WriteFileBytes(dir / "blocked", "");
        CaptureStdout();
        CommandLineInterface console;
        CommandInterpreter_dal interpreter(console, {"", dir / "blocked"});
        GetCapturedStdout();
        EXPECT_FALSE(interpreter.GetAppSettings().Has("wkdir"));
        EXPECT_EQ(fs::current_path(), before);
    }
}

}  // namespace
}  // namespace qvtr
