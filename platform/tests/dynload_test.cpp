// Loading a real shared library by path, binding its exports, and the dlerror texts.
#include "platform/dynload.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "testsupport/Fifo.h"
#include "testsupport/TempDir.h"

namespace fs = std::filesystem;
using platform::DynLibrary;
using testing::HasSubstr;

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

// A library cut short (a copy interrupted, a disk full during an update) is refused before the
// system maps it: mapped, the end of a segment lies past the end of the file and touching it
// kills the process. The cuts fall in the header, the segment table, the segments and the section
// table at the end; the whole copy still loads, so the copying is not what is refused.
TEST(DynLibraryTest, ALibraryCutShortIsRefusedAndTheProgramGoesOn) {
    const std::uintmax_t whole = fs::file_size(PLATFORM_TESTLIB);
    const std::uintmax_t sizes[] = {0, 40, 200, 1000, whole / 3, whole / 2, whole - 1};
    for (const std::uintmax_t size : sizes) {
        SCOPED_TRACE(size);
        testsupport::TempDir dir;
        const std::string copy = dir.File("platform-testlib.so");
        fs::copy_file(PLATFORM_TESTLIB, copy);
        fs::resize_file(copy, size);
        DynLibrary lib;
        EXPECT_FALSE(lib.Load(copy));
        EXPECT_FALSE(lib.IsLoaded());
        EXPECT_THAT(lib.LastError(), HasSubstr(copy + ": cannot be loaded: "));
    }
    testsupport::TempDir dir;
    const std::string copy = dir.File("platform-testlib.so");
    fs::copy_file(PLATFORM_TESTLIB, copy);
    DynLibrary lib;
    ASSERT_TRUE(lib.Load(copy)) << lib.LastError();
    lib.Unload();
}

// A FIFO, a folder or a device named as a library is no library: refused at once, without
// waiting for a writer or reading the device.
TEST(DynLibraryTest, WhatIsNoRegularFileIsRefusedAtOnce) {
    testsupport::TempDir dir;
    const std::string fifo = dir.File("PanTegra-FifoITA.so");
    ASSERT_TRUE(testsupport::MakeFifo(fifo));
    for (const std::string& path : {fifo, dir.Path(), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        DynLibrary lib;
        bool loaded = true;
        EXPECT_TRUE(testsupport::ReturnsWithoutAWriter(fifo, [&] { loaded = lib.Load(path); }));
        EXPECT_FALSE(loaded);
        EXPECT_THAT(lib.LastError(), HasSubstr(path + ": cannot be loaded: not a regular file"));
    }
}

TEST(DynLibraryTest, ProgramPathIsTheRunningProgram) {
    const std::string program = platform::ProgramPath();
    EXPECT_EQ(program, std::filesystem::read_symlink("/proc/self/exe").string());
    EXPECT_EQ(platform::ModulePathOf(reinterpret_cast<const void*>(&FunctionInTheProgram)),
              program);
}

} // namespace
