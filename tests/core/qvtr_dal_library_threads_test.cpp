// The real shared library, loaded with dlopen as its callers load it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "dal/core/qvtr_dal.h"
#include "platform/process.h"
#include "platform/shared_library.h"
#include "platform/threads.h"
#include "thread_test_support.h"

namespace {

using qvtr::BaselineThreadCount;
using qvtr::ThreadCountSettlesAt;
using vrl::platform::SharedLibrary;

// Opens the built library at VRL_QVTR_DAL_PATH. On failure it records the loader's error text and
// returns null.
std::unique_ptr<SharedLibrary> Load() {
    std::string error;
    auto library = SharedLibrary::Open(VRL_QVTR_DAL_PATH, &error);
    EXPECT_NE(library, nullptr) << error;
    return library;
}

// Looks up an export as function type F and records a failure naming the symbol if it is absent.
template <typename F>
F Bind(const SharedLibrary& library, const char* name) {
    F f = library.Bind<F>(name);
    EXPECT_NE(f, nullptr) << name;
    return f;
}

TEST(QvtrDalLibraryTest, OnlyTheCExportsAreVisible) {
    vrl::platform::ProgramOptions options;
    options.captureOutput = true;
    // Lists the dynamic symbols the library defines. The last space-separated field of each line
    // is the name, and every name must carry the QVTR_DAL_ prefix.
    vrl::platform::ProgramResult nm =
        vrl::platform::RunProgram("nm", {"-D", "--defined-only", VRL_QVTR_DAL_PATH}, options);
    ASSERT_TRUE(nm.started) << nm.error;
    ASSERT_EQ(nm.exitCode, 0);
    std::istringstream lines(nm.output);
    int exports = 0;
    for (std::string line; std::getline(lines, line);) {
        std::string name = line.substr(line.rfind(' ') + 1);
        EXPECT_EQ(name.rfind("QVTR_DAL_", 0), 0u) << line;
        ++exports;
    }
    // Requiring at least nine exports keeps an empty listing from passing the loop vacuously.
    EXPECT_GE(exports, 9);

    auto library = Load();
    ASSERT_NE(library, nullptr);
    // Internal classes and functions stay inside, so a program's own copies never mix with them.
    EXPECT_EQ(library->Symbol("_ZN4qvtr10LogMessageEiPKcz"), nullptr);
    EXPECT_EQ(library->Symbol("_ZN4qvtr11SetLogLevelEi"), nullptr);
    EXPECT_EQ(library->Symbol("_ZN4qvtr7DalInitEv"), nullptr);
    // This lookup succeeding shows that Symbol works, so the null results above mean the internal
    // names are hidden.
    EXPECT_NE(library->Symbol("QVTR_DAL_Cleanup"), nullptr);
}

TEST(QvtrDalLibraryTest, ModuleExportsAnswerWithTheirConstants) {
    auto library = Load();
    ASSERT_NE(library, nullptr);
    auto version = Bind<decltype(&QVTR_DAL_GetModuleVersion)>(*library, "QVTR_DAL_GetModuleVersion");
    auto name = Bind<decltype(&QVTR_DAL_GetModuleName)>(*library, "QVTR_DAL_GetModuleName");
    auto description = Bind<decltype(&QVTR_DAL_GetModuleDescription)>(*library, "QVTR_DAL_GetModuleDescription");
    auto api = Bind<decltype(&QVTR_DAL_GetAPIVersion)>(*library, "QVTR_DAL_GetAPIVersion");
    auto devel = Bind<decltype(&QVTR_DAL_GetAPIDevelVersion)>(*library, "QVTR_DAL_GetAPIDevelVersion");
    auto text = Bind<decltype(&QVTR_DAL_GetErrorMessage)>(*library, "QVTR_DAL_GetErrorMessage");
    auto cleanup = Bind<decltype(&QVTR_DAL_Cleanup)>(*library, "QVTR_DAL_Cleanup");
    ASSERT_TRUE(version && name && description && api && devel && text && cleanup);

    // Before and after cleanup alike: version gates must be able to report.
    for (int round = 0; round < 2; ++round) {
        const char* s = nullptr;
        // Each getter writes a pointer to a constant string through its out-parameter and returns
        // 0.
        ASSERT_EQ(version(&s), 0);
        EXPECT_STREQ(s, "1.0.0");
        EXPECT_STREQ(s, QVTR_DAL_MODULE_VERSION);
        ASSERT_EQ(name(&s), 0);
        EXPECT_STREQ(s, "QVTR DAL: Quelmor Device Access Layer module");
        ASSERT_EQ(description(&s), 0);
        EXPECT_STREQ(s,
                     "Quelmor Device Access Layer is a backend software library used to acquire data from a wide "
                     "range of Quelmor Mixed-Signal devices.");
        // patch starts at 9, so a getter that left it untouched would be caught.
        uint8_t major = 0, minor = 0, patch = 9, dev = 0;
        ASSERT_EQ(api(&major, &minor, &patch), 0);
        EXPECT_EQ(major, 1);
        EXPECT_EQ(minor, 4);
        EXPECT_EQ(patch, 0);
        ASSERT_EQ(devel(&dev), 0);
        EXPECT_EQ(dev, 5);
        // The header's version macros tell the same.
        EXPECT_EQ(major, QVTR_DAL_API_VERSION_MAJOR);
        EXPECT_EQ(minor, QVTR_DAL_API_VERSION_MINOR);
        EXPECT_EQ(patch, QVTR_DAL_API_VERSION_PATCH);
        EXPECT_EQ(dev, QVTR_DAL_API_DEVEL_VERSION);
        ASSERT_EQ(text(QVTR_API_ERR_DEVICE_CONNECTED, &s), 0);
        EXPECT_STREQ(s, "Connected to Device");
        ASSERT_EQ(text(QVTR_API_ERR_DAC_READBACK_MISMATCH, &s), 0);
        // A code without a message of its own still succeeds and yields the generic text.
        EXPECT_STREQ(s, "Unknown error");

        // Any null out-parameter returns the invalid-input status instead of being written
        // through.
        EXPECT_EQ(version(nullptr), QVTR_API_ERR_INVALID_INPUT);
        EXPECT_EQ(api(&major, nullptr, &patch), QVTR_API_ERR_INVALID_INPUT);
        EXPECT_EQ(devel(nullptr), QVTR_API_ERR_INVALID_INPUT);
        EXPECT_EQ(text(0, nullptr), QVTR_API_ERR_INVALID_INPUT);
        EXPECT_EQ(cleanup(), 0);  // a second cleanup finds nothing left and is harmless
    }
}

TEST(QvtrDalLibraryTest, LoadCleanupAndUnloadLeaveNoThreadBehind) {
    // Threads counted before any load, so each cycle can be compared against this figure.
    const int before = BaselineThreadCount();
    for (int cycle = 0; cycle < 50; ++cycle) {
        auto library = Load();
        ASSERT_NE(library, nullptr);
        EXPECT_GT(vrl::platform::CountProcessThreads(), before) << "the root starts its threads when loaded";
        // Even cycles clean up explicitly before unloading, and odd ones rely on unload alone, so
        // each teardown path runs 25 times.
        if (cycle % 2 == 0) {
            auto cleanup = Bind<decltype(&QVTR_DAL_Cleanup)>(*library, "QVTR_DAL_Cleanup");
            ASSERT_NE(cleanup, nullptr);
            ASSERT_EQ(cleanup(), 0);
            EXPECT_TRUE(ThreadCountSettlesAt(before)) << cycle;
        }
        library.reset();  // odd cycles: the unload hook tears the root down
        EXPECT_TRUE(ThreadCountSettlesAt(before)) << cycle;
    }
}

TEST(QvtrDalLibraryTest, LoadingWritesNothingAtTheDefaultLevel) {
    auto path = std::filesystem::temp_directory_path() /
                ("qvtr_dal_debug_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    // The unique name from the steady clock keeps runs apart, and the variable is set before Load
    // so the library's log output goes to that file.
    ASSERT_EQ(setenv("QVTR_DAL_DEBUG_OUTPUT", path.c_str(), 1), 0);
    {
        auto library = Load();
        ASSERT_NE(library, nullptr);
        auto setLevel = Bind<decltype(&QVTR_DAL_SetLogLevel)>(*library, "QVTR_DAL_SetLogLevel");
        auto cleanup = Bind<decltype(&QVTR_DAL_Cleanup)>(*library, "QVTR_DAL_Cleanup");
        ASSERT_TRUE(setLevel && cleanup);
        // At the default level nothing is written during load, so the file is either absent or
        // empty.
        EXPECT_FALSE(std::filesystem::exists(path) && std::filesystem::file_size(path) > 0);
        ASSERT_EQ(setLevel(3), 0);  // the lines of the load are not replayed
        ASSERT_EQ(cleanup(), 0);
    }
    // Unset before reading, so later loads in this process are not redirected.
    unsetenv("QVTR_DAL_DEBUG_OUTPUT");
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string written = text.str();
    std::filesystem::remove(path);
    // After the level is raised, cleanup must log its three INFO lines in order, while the load
    // message from before the raise stays absent.
    EXPECT_EQ(written.find("Enter QVTR DAL library"), std::string::npos) << written;
    auto cleaning = written.find("INFO: Cleaning up the QVTR DAL library\n");
    auto done = written.find("INFO: Cleanup of QVTR DAL library is done\n");
    auto exit = written.find("INFO: Exit QVTR DAL library\n");
    ASSERT_NE(cleaning, std::string::npos) << written;
    ASSERT_NE(done, std::string::npos) << written;
    ASSERT_NE(exit, std::string::npos) << written;
    EXPECT_LT(cleaning, done);
    EXPECT_LT(done, exit);
}

}  // namespace
