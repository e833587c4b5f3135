// Money entries and their display, against Python's decimal with ROUND_HALF_UP.
#include <sstream>

#include <gtest/gtest.h>

#include "cg_test_util.h"
#include "model/Money.h"
#include "testsupport/Files.h"
#include "testsupport/TempDir.h"

namespace {

using cambiora::FormatMoney;
using cambiora::LeadingNumber;
using cambiora::MoneyEntry16;
using cambiora::MoneyEntry32;

// One reference input line: the count of decimals the amount is entered at and the text typed,
// written out as "2 0.29".
struct Entry {
    unsigned decimals;
    const char* text;
};

// The cases straddle half-up rounding points, carry text after the number, hold no digit at all,
// round a negative to zero, and sit at or one past 32 bits: 42949672.95 at two decimals is
// 4294967295 units, the largest the field holds.
const Entry kEntries[] = {
    {2, "0.29"},        {2, "1.15"},
    {2, "1.155"},       {2, "2.675"},
    {2, "0.004"},       {2, "0.005"},
    {2, "0.57"},        {0, "2.5"},
    {0, "3.49999"},     {3, "1.0005"},
    {2, "12abc"},       {2, ""},
    {2, "abc"},         {2, "  7.1x"},
    {2, "+3.333"},      {2, "-1.00"},
    {2, "-0.004"},      {2, "."},
    {2, ".5"},          {2, "5."},
    {2, "1.2.3"},       {2, "42949672.95"},
    {2, "42949672.96"}, {0, "4294967295"},
    {0, "4294967296"},  {3, "99999999999999999999"},
    {1, "1e3"},
};

// All entries go to money.py in one file, and its output is read back in the same order, one line
// per entry, holding either the amount in smallest units or "none" for a refused entry.
TEST(Money, EntriesAgreeWithDecimalRoundHalfUp) {
    std::string input;
    for (const Entry& e : kEntries) {
        input += std::to_string(e.decimals) + " " + e.text + "\n";
    }
    testsupport::TempDir dir;
    const std::string path = dir.File("entries.txt");
    testsupport::WriteWholeFile(path, input);
    const auto out = cgtest::RunPython("money.py", {path});
    ASSERT_TRUE(out.has_value());
    std::istringstream lines(*out);
    for (const Entry& e : kEntries) {
        std::string expected;
        ASSERT_TRUE(std::getline(lines, expected)) << e.text;
        const auto got = MoneyEntry32(e.text, e.decimals);
        EXPECT_EQ(got ? std::to_string(*got) : "none", expected)
            << '"' << e.text << "\" at " << e.decimals;
    }
}

TEST(Money, SixteenBitFieldsRefuseWhatDoesNotFit) {
    EXPECT_EQ(MoneyEntry16("655.35", 2), 65535);
    EXPECT_FALSE(MoneyEntry16("655.36", 2));
    // A negative that is still nonzero after rounding is refused, unlike the zero below.
    EXPECT_FALSE(MoneyEntry16("-0.01", 2));
    EXPECT_EQ(MoneyEntry16("-0.004", 2), 0); // rounds to nothing at all
}

// Leading blanks and tabs are skipped, then a sign and digits with one point are taken; reading
// stops at a second point, a letter or an exponent, and a sign or point with no digit yields
// nothing.
TEST(Money, LeadingNumberReadsAsTheCLibraryDoes) {
    EXPECT_EQ(LeadingNumber("12abc"), "12");
    EXPECT_EQ(LeadingNumber(" \t-1.5.7"), "-1.5");
    EXPECT_EQ(LeadingNumber("+.5e3"), "+.5");
    EXPECT_EQ(LeadingNumber("-"), "");
    EXPECT_EQ(LeadingNumber("."), "");
    EXPECT_EQ(LeadingNumber(""), "");
}

// The count is in smallest units and is zero-padded to one digit before the point plus the
// decimals: 5 at two gives "0.05", and 0 decimals gives no point.
TEST(Money, DisplayPlacesThePointAmongTheDigits) {
    const struct {
        std::uint32_t count;
        unsigned decimals;
        std::string shown;
    } cases[] = {
        {150, 2, "1.50"},
        {150, 0, "150"},
        {1500, 3, "1.500"},
        {5, 2, "0.05"},
        {0, 2, "0.00"},
        {4294967295U, 2, "42949672.95"},
        {7, 12, "0.000000000007"},
        {1, 255, "0." + std::string(254, '0') + "1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatMoney(c.count, c.decimals), c.shown) << c.count << " at " << c.decimals;
    }
    // At 40 decimals only zero fits, since 1 would be 10^40 units, far beyond 32 bits.
    EXPECT_EQ(MoneyEntry32("0", 40), 0U);
    EXPECT_FALSE(MoneyEntry32("1", 40));
}

} // namespace
