// The black-list text file: its bytes, a round trip, and the loader's refusals.
#include "files/BlackListFile.h"

#include "testsupport/Files.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

namespace {

using tolvane::BlackListFileError;
using tolvane::FormatBlackListFile;
using tolvane::LoadBlackListFile;
using tolvane::ParseBlackListFile;
using tolvane::SaveBlackListFile;

// FormatBlackListFile writes the count line first and then each serial in the given order as
// unsigned decimal, every line ending in CR LF. An empty list is the single line "0\r\n".
TEST(BlackListFile, WritesCountThenOneSerialPerLineWithCrLf) {
    EXPECT_EQ(FormatBlackListFile({7, 4294967294u, 123456}), "3\r\n7\r\n4294967294\r\n123456\r\n");
    EXPECT_EQ(FormatBlackListFile({}), "0\r\n");
}

TEST(BlackListFile, SavedFileLoadsBackWithTopBitSerials) {
    testsupport::TempDir dir;
    const std::string path = dir.File("BlackList.txt");
    // Top-bit serials must survive as unsigned decimal: 0x80000001 is written as 2147483649, not
    // as a negative number.
    const std::vector<std::uint32_t> serials = {0x80000001u, 5, 0xFFFFFFFEu};
    std::string error;
    ASSERT_TRUE(SaveBlackListFile(path, serials, &error)) << error;
    EXPECT_EQ(testsupport::ReadWholeFile(path), "3\r\n2147483649\r\n5\r\n4294967294\r\n");
    // A capacity of 100 holds all three serials, so leftOut stays 0. Under the end mark
    // 0xFFFFFFFF, 0xFFFFFFFE is an ordinary serial.
    const auto loaded = LoadBlackListFile(path, 100, 0xFFFFFFFFu);
    ASSERT_TRUE(loaded.Ok());
    EXPECT_EQ(loaded.serials, serials);
    EXPECT_EQ(loaded.leftOut, 0u);
}

TEST(BlackListFile, SaveIntoMissingFolderFailsAndSaysWhy) {
    testsupport::TempDir dir;
    std::string error;
    // The folder does not exist, so the save fails and must still fill the error text for the
    // caller to show.
    EXPECT_FALSE(SaveBlackListFile(dir.File("no/such/folder.txt"), {1}, &error));
    EXPECT_FALSE(error.empty());
}

TEST(BlackListFile, LoaderCases) {
    // Each case gives the text, the capacity and the expected outcome: the error, the 1-based line
    // it names (0 when there is none), the serials kept, and how many counted serials did not fit.
    struct Case {
        const char* name;
        std::string text;
        std::size_t capacity;
        BlackListFileError error;
        std::size_t line;
        std::vector<std::uint32_t> serials;
        std::size_t leftOut;
        std::uint32_t endMark = 0xFFFFFFFFu; // the list end mark of the reader loaded for
    };
    const Case cases[] = {
        {"plain", "2\r\n11\r\n22\r\n", 20, BlackListFileError::None, 0, {11, 22}, 0},
        {"LF only and blanks",
         " 2 entries\n 11 \n22\n",
         20,
         BlackListFileError::None,
         0,
         {11, 22},
         0},
        {"lines after the count ignored",
         "1\r\n11\r\n22\r\n",
         20,
         BlackListFileError::None,
         0,
         {11},
         0},
        {"empty list", "0\r\n", 20, BlackListFileError::None, 0, {}, 0},
        // 300 is no longer taken modulo 256: 20 load, 280 are said to be left out.
        {"count above capacity",
         "300\r\n" +
             [] {
                 // Serial i sits on line i + 1, so the kept serials 1 to 20 can be checked at a
                 // glance.
                 std::string s;
                 for (int i = 1; i <= 300; ++i) {
                     s += std::to_string(i) + "\r\n";
                 }
                 return s;
             }(),
         20,
         BlackListFileError::None,
         0,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
         280},
        {"no count", "\r\n11\r\n", 20, BlackListFileError::BadCount, 1, {}, 0},
        {"empty file", "", 20, BlackListFileError::BadCount, 1, {}, 0},
        {"count too large", "99999999999\r\n", 20, BlackListFileError::BadCount, 1, {}, 0},
        {"missing serial line", "3\r\n11\r\n22\r\n", 20, BlackListFileError::BadSerial, 4, {}, 0},
        {"not a number", "2\r\n11\r\nabc\r\n", 20, BlackListFileError::BadSerial, 3, {}, 0},
        {"trailing text", "2\r\n11x\r\n22\r\n", 20, BlackListFileError::BadSerial, 2, {}, 0},
        {"empty serial line", "2\r\n\r\n22\r\n", 20, BlackListFileError::BadSerial, 2, {}, 0},
        {"serial beyond 32 bits",
         "1\r\n4294967296\r\n",
         20,
         BlackListFileError::BadSerial,
         2,
         {},
         0},
        {"legacy end mark", "2\r\n11\r\n0\r\n", 20, BlackListFileError::BadSerial, 3, {}, 0},
        {"ModBus end mark", "1\r\n4294967295\r\n", 20, BlackListFileError::BadSerial, 2, {}, 0},
        {"ModBus end mark for a legacy reader",
         "1\r\n4294967295\r\n",
         20,
         BlackListFileError::None,
         0,
         {4294967295u},
         0,
         0u},
        {"no serial for a legacy reader",
         "1\r\n0\r\n",
         20,
         BlackListFileError::BadSerial,
         2,
         {},
         0,
         0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In these cases 0 is refused under either end mark. 0xFFFFFFFF is refused only when it is
        // the mark, and it loads as a serial when the mark is 0.
        const auto content = ParseBlackListFile(c.text, c.capacity, c.endMark);
        EXPECT_EQ(content.error, c.error);
        EXPECT_EQ(content.line, c.line);
        EXPECT_EQ(content.serials, c.serials);
        EXPECT_EQ(content.leftOut, c.leftOut);
    }
}

TEST(BlackListFile, UnreadableFileCannotOpen) {
    testsupport::TempDir dir;
    // A missing file fails as CannotOpen before any parsing. It never reaches BadCount, which is
    // what empty text gives.
    EXPECT_EQ(LoadBlackListFile(dir.File("absent.txt"), 20, 0u).error,
              BlackListFileError::CannotOpen);
}

} // namespace
