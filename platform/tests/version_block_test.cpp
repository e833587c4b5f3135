// Version blocks read from module files by path: libraries built with one, files without
// one, a 32-bit file made by binutils, and truncated or damaged files.
#include "platform/version_block.h"

#include "platform/dynload.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <sys/stat.h>

#include <cstddef>
#include <filesystem>

using platform::VersionBlock;
using platform_test::ReadFile;
using platform_test::TempDir;
using platform_test::WriteFile;

namespace {

using Translation = std::pair<std::uint16_t, std::uint16_t>;

// Query paths start with one of these prefixes. The eight hex digits after StringFileInfo are the
// two numbers of one Translations pair, so 040904e4 matches {0x0409, 0x04E4}, as the parse test
// below shows.
const std::string kUs = "\\StringFileInfo\\040904e4\\";
const std::string kIt = "\\StringFileInfo\\041004e4\\";

TEST(VersionBlockTest, ReadsTheBlockBuiltIntoALibrary) {
    const auto block = VersionBlock::ReadFromFile(PLATFORM_TESTLIB);
    ASSERT_TRUE(block);
    // EXPECT_EQ compares the vectors element by element, so the order of the pairs is checked as
    // well as the pairs themselves.
    EXPECT_EQ(block->Translations(),
              (std::vector<Translation>{{0x0409, 0x04E4}, {0x0410, 0x04E4}}));
    // Both translations carry the same strings, so each key is checked under each prefix; the
    // streamed prefix shows which translation failed.
    for (const std::string& p : {kUs, kIt}) {
        EXPECT_EQ(block->Query(p + "FileVersion"), "12,12,2026,7") << p;
        EXPECT_EQ(block->Query(p + "ProductVersion"), "1,2,0,0") << p;
        EXPECT_EQ(block->Query(p + "FileDescription"), "Platform test library") << p;
        EXPECT_EQ(block->Query(p + "CompanyName"), "Velmora Group") << p;
        EXPECT_EQ(block->Query(p + "InternalName"), "platform-testlib") << p;
    }
    // Look-ups ignore case, as the resource functions do.
    EXPECT_EQ(block->Query("\\stringfileinfo\\040904E4\\PRODUCTVERSION"), "1,2,0,0");
    // A translation the block does not list gives nothing, not the same key from a listed
    // translation.
    EXPECT_FALSE(block->Query("\\StringFileInfo\\040704b0\\FileVersion"));
    // Size ends at the block's closing NUL, as the parse test shows, and the header "PTVERSION1\n"
    // alone is 11 bytes, so a larger size means entries follow the header.
    EXPECT_GT(block->Size(), 11u);
}

TEST(VersionBlockTest, AStringNotGivenIsAbsent) {
    // This library's block lacks FileVersion but keeps ProductVersion, so one missing key leaves
    // the others readable.
    const auto block = VersionBlock::ReadFromFile(PLATFORM_TESTLIB_NOFILEVERSION);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->Translations(), (std::vector<Translation>{{0x0409, 0x04E4}}));
    EXPECT_FALSE(block->Query(kUs + "FileVersion"));
    EXPECT_EQ(block->Query(kUs + "ProductVersion"), "1,2,0,0");
}

TEST(VersionBlockTest, ReadsA32BitFile) {
    // The key below writes the second number in lower case (04b0) while the pair holds 0x04B0,
    // because look-ups ignore case.
    const auto block = VersionBlock::ReadFromFile(PLATFORM_BLOCK32);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->Translations(), (std::vector<Translation>{{0x0407, 0x04B0}}));
    EXPECT_EQ(block->Query("\\StringFileInfo\\040704b0\\FileVersion"), "1,2,3,4");
}

TEST(VersionBlockTest, FilesWithoutABlockHaveNoVersionInfo) {
    TempDir dir;
    WriteFile(dir.File("empty"), "");
    // Even text that begins with the block's header gives nothing when read as a file by path.
    WriteFile(dir.File("text"), "PTVERSION1\n\\VarFileInfo\\Translation\t040904e4\n");
    std::filesystem::create_directory(dir.File("folder"));
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0); // must not block the reader
    // A library built without a block, the running test program, and paths that are empty,
    // textual, a folder, a FIFO, absent and an endless device must each give no block.
    for (const std::string& path :
         {std::string(PLATFORM_TESTLIB_PLAIN), platform::ProgramPath(), dir.File("empty"),
          dir.File("text"), dir.File("folder"), dir.File("fifo"), dir.File("missing"),
          std::string("/dev/zero")}) {
        EXPECT_FALSE(VersionBlock::ReadFromFile(path)) << path;
    }
}

TEST(VersionBlockTest, ParsesOnlyWellFormedBlocks) {
    // An empty text, a header of another version and a header that is not at the very start are
    // each refused.
    EXPECT_FALSE(VersionBlock::Parse(""));
    EXPECT_FALSE(VersionBlock::Parse("PTVERSION2\n"));
    EXPECT_FALSE(VersionBlock::Parse(std::string("\0PTVERSION1\n", 12)));
    // Text that ends before its closing NUL is refused, even though its one entry looks complete.
    EXPECT_FALSE(VersionBlock::Parse("PTVERSION1\n\\A\tcut sho")); // no closing NUL

    // Only 040904e4 and 0c0a04E4 become pairs: the expectation drops "zz" and the four-digit
    // "0410", and it accepts digits in either case. The line without a tab is skipped. \A and \a
    // name the same key once case is ignored. The NUL ends the block before \After.
    const std::string text = std::string("PTVERSION1\n"
                                         "\\VarFileInfo\\Translation\t040904e4 zz 0410 0c0a04E4\n"
                                         "no tab on this line\n"
                                         "\\A\tfirst\n"
                                         "\\a\tsecond\n"
                                         "\\Empty\t\n") +
                             std::string("\0\\After\tthe end\n", 16);
    const auto block = VersionBlock::Parse(text);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->Translations(),
              (std::vector<Translation>{{0x0409, 0x04E4}, {0x0C0A, 0x04E4}}));
    // Of the two entries whose names differ only in case, the first is the one kept.
    EXPECT_EQ(block->Query("\\A"), "first");
    // A key with an empty value is present as an empty string, unlike an absent key.
    EXPECT_EQ(block->Query("\\Empty"), "");
    EXPECT_FALSE(block->Query("\\After"));
    // Size counts every byte up to and including the first NUL; the bytes after it are no part of
    // the block.
    EXPECT_EQ(block->Size(), text.find('\0') + 1);
}

std::uint64_t Le(const std::string& bytes, std::size_t at, std::size_t width) {
    std::uint64_t v = 0;
    for (std::size_t i = width; i > 0; --i) {
        v = (v << 8) | static_cast<std::uint8_t>(bytes.at(at + i - 1));
    }
    return v;
}

// A damaged file gives no block or the true one, never a crash or another value.
void ExpectNothingOrTheTruth(const std::string& path, const std::string& what) {
    // Getting no block passes. A block that is read must hold the library's true values, so values
    // taken from damaged offsets fail.
    const auto block = VersionBlock::ReadFromFile(path);
    if (block) {
        EXPECT_EQ(block->Query(kUs + "FileVersion"), "12,12,2026,7") << what;
        EXPECT_EQ(block->Translations().size(), 2u) << what;
    }
}

TEST(VersionBlockTest, TruncatedFilesGiveNothingOrTheTrueBlock) {
    TempDir dir;
    const std::string bytes = ReadFile(PLATFORM_TESTLIB);
    ASSERT_GT(bytes.size(), sizeof(Elf64_Ehdr));
    // e_shoff is where the section header table begins. The cuts around it leave that table
    // missing, begun by one byte, or, since an Elf64_Shdr is 64 bytes, three headers plus five
    // bytes of a fourth.
    const std::size_t shoff = Le(bytes, offsetof(Elf64_Ehdr, e_shoff), 8);
    const std::vector<std::size_t> lengths = {
        0, 4, 16, 63, 64, bytes.size() / 2, shoff, shoff + 1, shoff + 64 * 3 + 5, bytes.size() - 1};
    std::size_t nothing = 0;
    for (std::size_t n : lengths) {
        const std::string path = dir.File("cut");
        // Every cut rewrites the same file, so one path serves all ten lengths.
        WriteFile(path, bytes.substr(0, std::min(n, bytes.size())));
        ExpectNothingOrTheTruth(path, "cut at " + std::to_string(n));
        nothing += VersionBlock::ReadFromFile(path) ? 0 : 1;
    }
    // At least 8 of the 10 cuts must give nothing, so at most two may still give the true block.
    EXPECT_GE(nothing, 8u);
}

TEST(VersionBlockTest, DamagedHeadersGiveNothingOrTheTrueBlock) {
    TempDir dir;
    const std::string bytes = ReadFile(PLATFORM_TESTLIB);
    const std::size_t shoff = Le(bytes, offsetof(Elf64_Ehdr, e_shoff), 8);
    // e_shnum is a 2-byte count of section headers, read the same little-endian way.
    const std::size_t shnum = Le(bytes, offsetof(Elf64_Ehdr, e_shnum), 2);
    // The whole table must lie inside the file so that every position below indexes within the
    // string.
    ASSERT_LE(shoff + shnum * sizeof(Elf64_Shdr), bytes.size());
    // Every byte of the file header and of the section header table, flipped in turn.
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < sizeof(Elf64_Ehdr); ++i) {
        positions.push_back(i);
    }
    for (std::size_t i = 0; i < shnum * sizeof(Elf64_Shdr); ++i) {
        positions.push_back(shoff + i);
    }
    const std::string path = dir.File("damaged");
    for (std::size_t at : positions) {
        // Each flip starts from a fresh copy, so the file differs from the true one in one byte
        // only.
        std::string damaged = bytes;
        // XOR with 0xFF inverts all eight bits, so the byte always changes.
        damaged[at] = static_cast<char>(damaged[at] ^ 0xFF);
        WriteFile(path, damaged);
        ExpectNothingOrTheTruth(path, "byte " + std::to_string(at));
    }
}

} // namespace
