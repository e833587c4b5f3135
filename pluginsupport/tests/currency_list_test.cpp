// The currency list: line ends, empty lines, a last line without end, Windows-1252 bytes.
#include "pluginsupport/CurrencyList.h"

#include "testsupport/Files.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

namespace {

TEST(CurrencyList, LinesOfEveryEnding) {
    testsupport::TempDir dir;
    const std::string path = dir.File("currencies.txt");
    testsupport::WriteWholeFile(path, "EUR\r\nCHF\n\r\nGBP \r\n\x80X\r\nUSD");
    const std::vector<std::string> expected{"EUR",
                                            "CHF",
                                            "",
                                            "GBP ",
                                            "\xE2\x82\xAC"
                                            "X",
                                            "USD"};
    EXPECT_EQ(ReadCurrencyList(path), expected);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(ReadTextLine(path, i), expected[i]) << i;
    }
    EXPECT_EQ(ReadTextLine(path, expected.size()), "");
}

TEST(CurrencyList, MissingFileGivesNothing) {
    testsupport::TempDir dir;
    EXPECT_TRUE(ReadCurrencyList(dir.File("none.txt")).empty());
    EXPECT_EQ(ReadTextLine(dir.File("none.txt"), 0), "");
}

} // namespace
