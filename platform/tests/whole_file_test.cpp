// Reading a file whole with a bound: files up to the bound come back whole, larger ones are
// refused from their size alone (a sparse file of gigabytes is refused at once, never read),
// and what is no regular file is refused without waiting.
#include "platform/whole_file.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using platform::ReadWholeFile;
using platform::WholeFileError;
using platform_test::TempDir;
using platform_test::WriteFile;

TEST(WholeFile, ReadsUpToItsBoundAndRefusesWhatLiesBeyond) {
    TempDir dir;
    struct Case {
        const char* name;
        std::uint64_t size;
        std::uint64_t bound;
        bool read;
    };
    const Case cases[] = {
        {"empty", 0, 16, true},
        {"below", 15, 16, true},
        {"at the bound", 16, 16, true},
        {"one beyond", 17, 16, false},
        // A sparse file of 8 GB: a whole read would take the memory; the size refuses it.
        {"huge", 8ULL << 30, 64ULL << 20, false},
    };
    for (const Case& c : cases) {
        const std::string path = dir.File(c.name);
        WriteFile(path, std::string(c.size < 1024 ? c.size : 0, 'x'));
        if (c.size >= 1024) {
            fs::resize_file(path, c.size);
        }
        const platform::WholeFileResult r = ReadWholeFile(path, c.bound);
        EXPECT_EQ(r.bytes.has_value(), c.read) << c.name;
        EXPECT_EQ(r.size, c.size) << c.name;
        if (c.read) {
            EXPECT_EQ(r.bytes->size(), c.size) << c.name;
        } else {
            EXPECT_EQ(r.error, WholeFileError::TooLarge) << c.name;
            EXPECT_EQ(r.errorNumber, EFBIG) << c.name;
        }
    }
}

TEST(WholeFile, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0); // no writer: a blocking open waits
    fs::create_directory(dir.File("folder"));
    const struct {
        std::string path;
        int errorNumber;
    } cases[] = {
        {dir.File("fifo"), EINVAL}, {dir.File("folder"), EISDIR}, {dir.File("missing"), ENOENT}};
    for (const auto& c : cases) {
        const platform::WholeFileResult r = ReadWholeFile(c.path, 1 << 20);
        EXPECT_FALSE(r.bytes) << c.path;
        EXPECT_EQ(r.error, WholeFileError::CannotOpen) << c.path;
        EXPECT_EQ(r.errorNumber, c.errorNumber) << c.path;
    }
}

TEST(WholeFile, BoundsAreSaidInMegabytesWhenWhole) {
    EXPECT_EQ(platform::SizeBoundText(4u << 20), "4 MB");
    EXPECT_EQ(platform::SizeBoundText(1000), "1000 bytes");
}

} // namespace
