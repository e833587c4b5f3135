// Loading a real shared library by path, binding its exports, and the dlerror texts.
#include "platform/dynload.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/Fifo.h"
#include "testsupport/Files.h"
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

// The libraries a library needs from its own folder are mapped by the system's loader with it:
// one cut short would kill the program, a FIFO in its place would hold it for ever. Such a library
// refuses the one that needs it, directly or through another library of the folder, with the
// name of the file at fault, and the program goes on. Each library below the top of a chain in
// turn, cut in its header, its tables, its segments and its section table, or a FIFO that no
// writer opens; in a chain where each library names the folder (DT_RUNPATH), and in one where
// only the top does (DT_RPATH, which the loader searches for the middle's needs too).
TEST(DynLibraryTest, ALibraryItNeedsFromItsFolderThatCannotBeLoadedWholeRefusesIt) {
    const struct {
        const char* what;
        std::vector<std::string> chain; // top first
        const char* topFunction;
    } chains[] = {
        {"each names its folder",
         {PLATFORM_TESTLIB_TOP, PLATFORM_TESTLIB_MIDDLE, PLATFORM_TESTLIB_LEAF},
         "platform_testlib_top"},
        {"the top names its folder",
         {PLATFORM_TESTLIB_OLD_TOP, PLATFORM_TESTLIB_OLD_MIDDLE, PLATFORM_TESTLIB_LEAF},
         "platform_testlib_old_top"},
    };
    constexpr std::uintmax_t kFifo = UINTMAX_MAX;
    for (const auto& c : chains) {
        const auto copyChain = [&c](const testsupport::TempDir& dir, const std::string& except) {
            for (const std::string& library : c.chain) {
                if (library != except) {
                    fs::copy_file(library, dir.File(fs::path(library).filename()));
                }
            }
            return dir.File(fs::path(c.chain[0]).filename());
        };
        for (const std::string& damaged : {c.chain[1], c.chain[2]}) {
            const std::uintmax_t whole = fs::file_size(damaged);
            for (const std::uintmax_t size :
                 {std::uintmax_t{0}, std::uintmax_t{200}, whole / 3, whole / 2, whole - 1, kFifo}) {
                SCOPED_TRACE(std::string(c.what) + ": " + damaged + " to " + std::to_string(size));
                testsupport::TempDir dir;
                const std::string top = copyChain(dir, size == kFifo ? damaged : std::string());
                const std::string damagedCopy = dir.File(fs::path(damaged).filename());
                if (size == kFifo) {
                    ASSERT_TRUE(testsupport::MakeFifo(damagedCopy));
                } else {
                    fs::resize_file(damagedCopy, size);
                }
                DynLibrary lib;
                bool loaded = true;
                if (size == kFifo) {
                    EXPECT_TRUE(testsupport::ReturnsWithoutAWriter(
                        damagedCopy, [&] { loaded = lib.Load(top); }));
                } else {
                    loaded = lib.Load(top);
                }
                EXPECT_FALSE(loaded);
                EXPECT_FALSE(lib.IsLoaded());
                EXPECT_THAT(lib.LastError(), HasSubstr(top + ": cannot be loaded: "));
                EXPECT_THAT(lib.LastError(), HasSubstr(damagedCopy + ": "));
                EXPECT_EQ(lib.FailedFile(), damagedCopy);
                EXPECT_EQ(lib.Failure(), size == kFifo ? platform::LoadFailure::NotRegularFile
                                                       : platform::LoadFailure::Incomplete);
            }
        }
        // Whole copies load, and the top reaches the leaf through the middle.
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        DynLibrary lib;
        ASSERT_TRUE(lib.Load(copyChain(dir, {}))) << lib.LastError();
        const auto top = lib.Function<AnswerFn>(c.topFunction);
        ASSERT_NE(top, nullptr) << lib.LastError();
        EXPECT_EQ(top(), 3);
        lib.Unload();
    }
}

// A library that names itself among what it needs (a file renamed over the one it needs) is
// looked at once: the check ends, and the system's loader gives its own verdict.
TEST(DynLibraryTest, ALibraryThatNeedsItselfIsCheckedOnce) {
    testsupport::TempDir dir;
    const std::string renamed = dir.File(fs::path(PLATFORM_TESTLIB_MIDDLE).filename());
    fs::copy_file(PLATFORM_TESTLIB_TOP, renamed);
    DynLibrary lib;
    EXPECT_FALSE(lib.Load(renamed));
    EXPECT_THAT(lib.LastError(), HasSubstr("undefined symbol: platform_testlib_middle"));
}

// A library whose section table is whole but whose last loadable segment is declared to reach
// past the end of the file: mapped, its end lies past the file. Only the check of each segment
// sees it.
TEST(DynLibraryTest, ALoadableSegmentPastTheEndIsRefusedThoughTheSectionTableIsWhole) {
    testsupport::TempDir dir;
    const std::string copy = dir.File("platform-testlib.so");
    std::string bytes = testsupport::ReadWholeFile(PLATFORM_TESTLIB);
    const auto field = [&bytes](std::size_t at, std::size_t width) {
        std::uint64_t v = 0;
        for (std::size_t i = width; i > 0; --i) {
            v = (v << 8) | static_cast<std::uint8_t>(bytes[at + i - 1]);
        }
        return v;
    };
    const auto setField = [&bytes](std::size_t at, std::uint64_t v) {
        for (std::size_t i = 0; i < 8; ++i) {
            bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        }
    };
    const std::uint64_t phOff = field(32, 8);
    const std::uint64_t phNum = field(56, 2);
    std::optional<std::size_t> lastLoadable;
    for (std::uint64_t i = 0; i < phNum; ++i) {
        const std::size_t at = phOff + i * 56;
        if (field(at, 4) == 1) {
            lastLoadable = at;
        }
    }
    ASSERT_TRUE(lastLoadable.has_value());
    // Two pages past the end, in the file and in memory alike.
    const std::uint64_t pastTheEnd = bytes.size() - field(*lastLoadable + 8, 8) + 0x2000;
    setField(*lastLoadable + 32, pastTheEnd);
    setField(*lastLoadable + 40, pastTheEnd);
    testsupport::WriteWholeFile(copy, bytes);

    DynLibrary lib;
    EXPECT_FALSE(lib.Load(copy));
    EXPECT_FALSE(lib.IsLoaded());
    EXPECT_THAT(lib.LastError(),
                HasSubstr(copy + ": cannot be loaded: a segment of the library ends past the end "
                                 "of the file"));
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
