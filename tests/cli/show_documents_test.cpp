// `show` where the desktop's opener is missing or fails: the console says so and prints where the
// document is, so that it can be opened by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/command_interpreter_dal.h"
#include "tests/cli/fake_dal.h"
#include "tests/cli/temp_folder.h"
#include "tests/support/environment_scope.h"

namespace qvtr {
namespace {

namespace fs = std::filesystem;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

class ShowDocumentsTest : public testing::Test {
protected:
    void SetUp() override {
        // Resets the fake library and hands the interpreter its table before any command runs; the
        // guide file exists so that show ug has a document to name.
        test::ResetFake();
        api_ = test::FakeDalTable();
        interpreter_.SetDalInterface(&api_);
        fs::create_directories(dir_.Path() / "home" / "doc");
        fs::create_directories(dir_.Path() / "bin");
        test::WriteFileBytes((dir_.Path() / "home" / "doc" / "Varnello-CLI-User-Guide.pdf").string(), "%PDF-1.4\n");
    }

    // The opener the console finds: none, or one that ends with the exit code.
    void UseOpener(int exitCode) {
        // A negative code writes no script, so with PATH set to the bin folder alone the console
        // finds no xdg-open; a script from an earlier call stays until a later call overwrites it.
        if (exitCode >= 0) {
            const fs::path opener = dir_.Path() / "bin" / "xdg-open";
            test::WriteFileBytes(opener.string(), "#!/bin/sh\nexit " + std::to_string(exitCode) + "\n");
            // Without the execute right the script could not be run as the opener.
            fs::permissions(opener, fs::perms::owner_all);
        }
        environment_.Set("PATH", (dir_.Path() / "bin").string());
    }

    std::string Run(const std::string& line) {
        CaptureStdout();
        // Every show must end with CLI_RESULT_DONE, even when the opener is missing or fails.
        EXPECT_EQ(interpreter_.ExecuteLine(line), CLI_RESULT_DONE) << line;
        return GetCapturedStdout();
    }

    test::TempFolder dir_;
    test::EnvironmentScope environment_;
    CommandLineInterface console_;
    // dir_ is declared before interpreter_, so its path exists when the interpreter's home folder
    // is built from it.
    CommandInterpreter_dal interpreter_{console_, ConsoleFolderSettings{(dir_.Path() / "home").string(), ""}};
    DalApiTable api_;
};

TEST_F(ShowDocumentsTest, MissingOrFailingOpenerIsNamedWithTheDocumentsPlace) {
    const std::string guide = (dir_.Path() / "home" / "doc" / "Varnello-CLI-User-Guide.pdf").string();
    const std::string folder = (dir_.Path() / "home" / "doc").string();
    const std::string listing =
        "  The following user documentation is available in local path:\n"
        "     ADC CLI User Guide\n"
        "     ADC CLI Quick Reference Guide\n";
    struct Case {
        int opener;  // -1: none
        const char* reason;
    };
    const Case cases[] = {
        {-1, "  There is no program to open documents (xdg-open was not found).\n"},
        {3, "  The program to open documents (xdg-open) could not open it.\n"},
    };
    // Cases run in order: the missing opener first, while bin is still empty, then the one that
    // exits with 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener);
        UseOpener(c.opener);
        const std::string reason = c.reason;
        EXPECT_EQ(Run("show ug"), reason + "  Document: " + guide + "\n");
        // show docs prints the listing before the reason and then names the folder instead of a
        // single document.
        EXPECT_EQ(Run("show docs"), listing + reason + "  Folder: " + folder + "\n");
        // A web page is reported by its address instead of a file path.
        EXPECT_EQ(Run("show dcb"), reason + "  Page: https://www.quelmor.com/data-capture-board\n");
    }
    // An opener that works: nothing more is said.
    UseOpener(0);
    EXPECT_EQ(Run("show ug"), "");
    EXPECT_EQ(Run("show dcb"), "");
}

}  // namespace
}  // namespace qvtr
