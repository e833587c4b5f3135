// Loading a real shared library by path, binding its exports, and the dlerror texts.
#include "platform/dynload.h"

#include <gtest/gtest.h>

#include <filesystem>

using platform::DynLibrary;

namespace {

using AnswerFn = int (*)();

int FunctionInTheProgram() {
    return 1;
}

TEST(DynLibraryTest, LoadsALibraryAndBindsItsExport) {
    DynLibrary lib;
    ASSERT_TRUE(lib.Load(PLATFORM_TESTLIB)) << lib.LastError();
    EXPECT_TRUE(lib.IsLoaded());
    const auto answer = lib.Function<AnswerFn>("platform_testlib_answer");
    ASSERT_NE(answer, nullptr) << lib.LastError();
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(lib.LastError(), "");
    // The module that holds the function is the library file.
    EXPECT_EQ(platform::ModulePathOf(reinterpret_cast<const void*>(answer)),
              std::filesystem::canonical(PLATFORM_TESTLIB).string());

    DynLibrary moved(std::move(lib));
    EXPECT_FALSE(lib.IsLoaded());
    EXPECT_TRUE(moved.IsLoaded());
    moved.Unload();
    EXPECT_FALSE(moved.IsLoaded());
}

TEST(DynLibraryTest, MissingSymbolGivesNullAndTheDlerrorText) {
    DynLibrary lib;
    ASSERT_TRUE(lib.Load(PLATFORM_TESTLIB)) << lib.LastError();
    EXPECT_EQ(lib.Symbol("Device_NoSuchExport"), nullptr);
    EXPECT_NE(lib.LastError().find("undefined symbol: Device_NoSuchExport"), std::string::npos)
        << lib.LastError();
}

TEST(DynLibraryTest, FailedLoadsKeepTheDlerrorText) {
    struct Case {
        std::string path;
        std::string expected; // part of the error text
    };
    const Case cases[] = {
        {"/nonexistent/PanTegra-None.so", "No such file or directory"},
        {"/proc/self/cmdline", "/proc/self/cmdline"}, // exists, not a shared library
        {"", "no library path given"},                // never the program itself
    };
    for (const Case& c : cases) {
        DynLibrary lib;
        EXPECT_FALSE(lib.Load(c.path)) << c.path;
        EXPECT_FALSE(lib.IsLoaded());
        EXPECT_NE(lib.LastError().find(c.expected), std::string::npos) << lib.LastError();
        EXPECT_EQ(lib.Symbol("anything"), nullptr);
    }
}

TEST(DynLibraryTest, ProgramPathIsTheRunningProgram) {
    const std::string program = platform::ProgramPath();
    EXPECT_EQ(program, std::filesystem::read_symlink("/proc/self/exe").string());
    EXPECT_EQ(platform::ModulePathOf(reinterpret_cast<const void*>(&FunctionInTheProgram)),
              program);
}

} // namespace
