/*
 * Table tests for the number helpers. RoundHalfAwayFromZero and CountDecimals are checked on
 * doubles. DecimalTextToUnits turns a decimal text into whole int64 units at 0 to 19 decimals. Its
 * checks cover two rounding modes, accepted forms and signs, and the texts it refuses with
 * nullopt, including those whose value or scale overflows int64.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "pluginsupport/NumericHelpers.h"

namespace {

// Ties move away from zero, and -0.4 must give +0; EXPECT_EQ treats -0 and +0 as equal, hence the
// signbit check below. 4294967295.5 rounds past the 32-bit unsigned range.
TEST(RoundHalfAwayFromZero, Table) {
    const struct {
        double in, out;
    } cases[] = {{2.5, 3},         {-2.5, -3},      {2.4999, 2},
                 {-0.4, 0},        {0, 0},          {0.5, 1},
                 {-0.5, -1},       {1.49999999, 1}, {4294967295.5, 4294967296.0},
                 {12345.5, 12346}, {-7.0, -7}};
    for (const auto& c : cases) {
        EXPECT_EQ(RoundHalfAwayFromZero(c.in), c.out) << c.in;
    }
    EXPECT_FALSE(std::signbit(RoundHalfAwayFromZero(-0.4))) << "no negative zero";
}

// The result is capped at the maximum (1.125 at 2 gives 2), and digits beyond it do not count
// (0.0001 at 3 gives 0). Negative values give 0. Binary error is tolerated: 0.29, stored just
// below itself, still gives 2.
TEST(CountDecimals, Table) {
    const struct {
        double value;
        unsigned maximum;
        unsigned decimals;
    } cases[] = {
        {1.5, 2, 1},   {1.25, 2, 2},   {1.125, 2, 2}, {3, 2, 0},        {0.1, 2, 1},
        {1.25, 3, 2},  {0.1, 1, 1},    {7, 3, 0},     {-1.5, 3, 0},     {0, 3, 0},
        {0.05, 2, 2},  {0.29, 3, 2},   {0.57, 3, 2},  {1.15, 3, 2},     {65.536, 3, 3},
        {0.001, 3, 3}, {0.0001, 3, 0}, {2.675, 6, 3}, {0.123456, 6, 6}, {1e12, 3, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CountDecimals(c.value, c.maximum), c.decimals)
            << c.value << " at most " << c.maximum;
    }
}

// Typed amounts to device units at 0 to 3 decimals: exact decimal arithmetic, then the rule
// of the field. A double product would give 56 for 0.57 at 2 decimals truncated, and 100 for
// 1.005 rounded.
TEST(DecimalTextToUnits, MoneyTable) {
    // Each array is indexed by the number of decimals, 0 to 3. For example, "1.005" at 2 decimals
    // is 100.5 units: 101 rounded, 100 truncated.
    const struct {
        const char* text;
        std::int64_t rounded[4];
        std::int64_t truncated[4];
    } cases[] = {
        {"0.29", {0, 3, 29, 290}, {0, 2, 29, 290}},
        {"0.57", {1, 6, 57, 570}, {0, 5, 57, 570}},
        {"1.15", {1, 12, 115, 1150}, {1, 11, 115, 1150}},
        {"1.005", {1, 10, 101, 1005}, {1, 10, 100, 1005}},
        {"2.675", {3, 27, 268, 2675}, {2, 26, 267, 2675}},
        {"65.536", {66, 655, 6554, 65536}, {65, 655, 6553, 65536}},
    };
    for (const auto& c : cases) {
        for (unsigned d = 0; d < 4; ++d) {
            EXPECT_EQ(DecimalTextToUnits(c.text, d, MoneyRounding::HalfAwayFromZero), c.rounded[d])
                << c.text << " at " << d << " decimals, rounded";
            EXPECT_EQ(DecimalTextToUnits(c.text, d, MoneyRounding::TowardZero), c.truncated[d])
                << c.text << " at " << d << " decimals, truncated";
        }
    }
}

// "12." and ".5" are accepted. "-0.005" at 2 decimals is -0.5 units: -1 rounded, 0 truncated. The
// 20-decimal text rounds 199.99… up to exactly 200, which only exact digit arithmetic can do.
TEST(DecimalTextToUnits, FormsAndSigns) {
    const struct {
        const char* text;
        unsigned decimals;
        std::int64_t rounded;
        std::int64_t truncated;
    } cases[] = {
        {"12", 2, 1200, 1200},
        {"12.", 2, 1200, 1200},
        {".5", 0, 1, 0},
        {"0.4999", 0, 0, 0},
        {"-2.5", 0, -3, -2},
        {"-0.005", 2, -1, 0},
        {"+1.25", 1, 13, 12},
        {"007.10", 2, 710, 710},
        {"0", 3, 0, 0},
        {"9223372036854775807", 0, 9223372036854775807, 9223372036854775807},
        {"1.99999999999999999999", 2, 200, 199},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecimalTextToUnits(c.text, c.decimals, MoneyRounding::HalfAwayFromZero),
                  c.rounded)
            << c.text;
        EXPECT_EQ(DecimalTextToUnits(c.text, c.decimals, MoneyRounding::TowardZero), c.truncated)
            << c.text;
    }
}

TEST(DecimalTextToUnits, RefusesWhatIsNotAnAmount) {
    for (const char* text :
         {"", ".", "-", "+", "1.2.3", "1,5", "1 5", " 1", "1 ", "1e3", "abc", "0x10", "12..", "--1",
          "9223372036854775808", "92233720368547758.08"}) {
        EXPECT_EQ(DecimalTextToUnits(text, 2, MoneyRounding::HalfAwayFromZero), std::nullopt)
            << "\"" << text << "\"";
    }
    // Even "1" at 19 decimals is 10^19 units, which is above the int64 maximum of about 9.22 *
    // 10^18.
    EXPECT_EQ(DecimalTextToUnits("1", 19, MoneyRounding::TowardZero), std::nullopt);
    // Rounding the .5 up would give the maximum plus one; truncation keeps the maximum itself.
    EXPECT_EQ(DecimalTextToUnits("9223372036854775807.5", 0, MoneyRounding::HalfAwayFromZero),
              std::nullopt)
        << "rounding up past the largest value";
    EXPECT_EQ(DecimalTextToUnits("9223372036854775807.5", 0, MoneyRounding::TowardZero),
              9223372036854775807);
}

} // namespace
