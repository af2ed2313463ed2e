/*
 * Loads the system math library by name, binds and calls one of its exports, checks that a missing
 * library fails with the loader's text naming the file, and checks that the running executable's
 * path is absolute.
 */
#include "platform/shared_library.h"

#include <gtest/gtest.h>

#include <string>

namespace vrl::platform {
namespace {

TEST(SharedLibraryTest, BindsExportsOfALoadedLibrary) {
    std::string error;
    auto library = SharedLibrary::Open("libm.so.6", &error);
    ASSERT_NE(library, nullptr) << error;
    auto cosine = library->Bind<double (*)(double)>("cos");
    ASSERT_NE(cosine, nullptr);
    // cos(0.0) is exactly 1.0, so exact equality holds.
    EXPECT_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(library->Symbol("no_such_export"), nullptr);
    EXPECT_EQ(library->Symbol(nullptr), nullptr);
}

TEST(SharedLibraryTest, AMissingLibraryGivesTheLoaderText) {
    std::string error;
    EXPECT_EQ(SharedLibrary::Open("/nonexistent/libqvtr_dal.so", &error), nullptr);
    // The loader's message must name the file, so that a failed open can be traced.
    EXPECT_NE(error.find("libqvtr_dal.so"), std::string::npos) << error;
}

TEST(SharedLibraryTest, KnowsTheRunningProgram) {
    std::string path = ExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_NE(path.find("platform_tests"), std::string::npos) << path;
}

}  // namespace
}  // namespace vrl::platform
