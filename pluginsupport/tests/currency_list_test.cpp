/*
 * Tests ParseCurrencyList on raw bytes, and the file readers ReadCurrencyList and ReadTextLine.
 * The table fixes how lines split. Only LF ends a line, and a CR right before it is dropped while
 * a lone CR stays. Blanks are kept, and a blank line gives an empty name. A last line needs no
 * ending. The byte 0x80 comes out as the UTF-8 euro sign.
 */
#include "pluginsupport/CurrencyList.h"

#include "testsupport/Files.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// name only labels the generated test; bytes is the input and names the expected list.
struct ListCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> names;
};

class CurrencyListParse : public ::testing::TestWithParam<ListCase> {};

TEST_P(CurrencyListParse, GivesOneNamePerLine) {
    EXPECT_EQ(ParseCurrencyList(GetParam().bytes), GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CurrencyListParse,
    ::testing::Values(ListCase{"CrLf", "EUR\r\nUSD\r\n\r\n", {"EUR", "USD", ""}},
                      ListCase{"Lf", "EUR\nUSD\n", {"EUR", "USD"}},
                      ListCase{"LastLineWithoutEnd", "EUR\r\nUSD", {"EUR", "USD"}},
                      ListCase{"BlanksKept", " EUR\nEUR \nEUR\n", {" EUR", "EUR ", "EUR"}},
                      ListCase{"LoneCrKept", "E\rUR\nUSD\r", {"E\rUR", "USD\r"}},
                      ListCase{"EuroSign", "\x80\n", {"\xE2\x82\xAC"}}, ListCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CurrencyList, ReadsTheFileAndReportsAMissingOne) {
    testsupport::TempDir dir;
    const std::string path = dir.File("currencies.txt");
    // Before the file is written, the result tests false.
    EXPECT_FALSE(ReadCurrencyList(path));
    testsupport::WriteWholeFile(path, "EUR\r\nUSD\r\nGBP\r\nEURO");
    const auto names = ReadCurrencyList(path);
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, (std::vector<std::string>{"EUR", "USD", "GBP", "EURO"}));
    // Lines count from 0. An index past the last line and a missing file both give an empty
    // string.
    EXPECT_EQ(ReadTextLine(path, 3), "EURO");
    EXPECT_EQ(ReadTextLine(path, 4), "") << "past the last line";
    EXPECT_EQ(ReadTextLine(dir.File("none.txt"), 0), "");
}

} // namespace
