/*
 * Checks how the DAL library file is located. InstallPrefix picks the install folder from an
 * environment lookup. DalLibraryCandidates turns the program's folder and that prefix into an
 * ordered list of absolute paths. FindDalLibrary returns the first candidate that exists, or an
 * empty string. The fixture builds a throwaway folder tree so the search order can be watched as
 * files appear one by one.
 */
#include "client/dal_library_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>

namespace vrl::client {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

// The lambda captures the map by value, so the lookup outlives this call; a name missing from the
// map yields nullopt, as an unset variable would.
EnvironmentLookup Environment(std::map<std::string, std::string> values) {
    return [values](const char* name) -> std::optional<std::string> {
        auto found = values.find(name);
        if (found == values.end()) return std::nullopt;
        return found->second;
    };
}

// A set, non-empty VARNELLO_HOME wins; an empty value and a null lookup both fall back to the
// built-in folder.
TEST(InstallPrefixTest, VarnelloHomeOverridesTheBuiltInFolderUnlessEmpty) {
    EXPECT_EQ(InstallPrefix(Environment({}), "/usr/local"), "/usr/local");
    EXPECT_EQ(InstallPrefix(Environment({{"VARNELLO_HOME", "/opt/v"}}), "/usr/local"), "/opt/v");
    EXPECT_EQ(InstallPrefix(Environment({{"VARNELLO_HOME", ""}}), "/usr/local"), "/usr/local");
    EXPECT_EQ(InstallPrefix(nullptr, "/usr/local"), "/usr/local");
}

TEST(DalLibraryCandidatesTest, OwnFolderThenLibBesideItThenInstallFolderNeverRelative) {
    EXPECT_EQ(DalLibraryCandidates("/opt/v/bin", "/usr/local"),
              (Paths{"/opt/v/bin/libqvtr_dal.so", "/opt/v/lib/libqvtr_dal.so", "/usr/local/lib/libqvtr_dal.so"}));
    // Trailing slashes are normalised. The lib folder beside "/opt/v/bin/" is then the same path
    // as the prefix's lib folder, so the duplicate is dropped and only two candidates remain.
    EXPECT_EQ(DalLibraryCandidates("/opt/v/bin/", "/opt/v/"),
              (Paths{"/opt/v/bin/libqvtr_dal.so", "/opt/v/lib/libqvtr_dal.so"}));
    EXPECT_EQ(DalLibraryCandidates("", "/opt/v"), (Paths{"/opt/v/lib/libqvtr_dal.so"}));
    EXPECT_EQ(DalLibraryCandidates("", ""), Paths{});
    // Relative folders produce no candidates at all; "." and "./" at the next line count as
    // relative too.
    EXPECT_EQ(DalLibraryCandidates("bin", "relative"), Paths{});
    EXPECT_EQ(DalLibraryCandidates(".", "./"), Paths{});
}

class FindDalLibraryTest : public testing::Test {
protected:
    void SetUp() override {
        std::random_device seed;
        // Two random numbers in the folder name keep concurrent runs of this fixture from sharing
        // one tree.
        root_ = fs::temp_directory_path() / ("vrl_client_" + std::to_string(seed()) + std::to_string(seed()));
        for (const char* folder : {"app/bin", "app/lib", "prefix/lib"}) fs::create_directories(root_ / folder);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    std::string Place(const std::string& folder) {
        fs::path file = root_ / folder / kDalLibraryFileName;
        // One byte is enough for the file to exist and be found by the search.
        std::ofstream(file) << "x";
        return file.string();
    }
    std::string Find() { return FindDalLibrary((root_ / "app/bin").string(), (root_ / "prefix").string()); }

    fs::path root_;
};

// Each file placed sits earlier in the candidate order than the one before, so every Find returns
// the file just placed.
TEST_F(FindDalLibraryTest, FirstExistingCandidateWins) {
    EXPECT_EQ(Find(), "");
    const std::string inPrefix = Place("prefix/lib");
    EXPECT_EQ(Find(), inPrefix);
    const std::string besideProgram = Place("app/lib");
    EXPECT_EQ(Find(), besideProgram);
    const std::string inOwnFolder = Place("app/bin");
    EXPECT_EQ(Find(), inOwnFolder);
}

TEST_F(FindDalLibraryTest, CurrentFolderIsNeverSearched) {
    const fs::path before = fs::current_path();
    fs::create_directories(root_ / "work");
    Place("work");
    // The library now exists only in the current folder; the checks use EXPECT, so the restore
    // below still runs when one fails.
    fs::current_path(root_ / "work");
    EXPECT_EQ(FindDalLibrary((root_ / "app/bin").string(), (root_ / "prefix").string()), "");
    EXPECT_EQ(FindDalLibrary("", ""), "");
    EXPECT_EQ(FindDalLibrary(".", "."), "");
    fs::current_path(before);
}

}  // namespace
}  // namespace vrl::client
