// The Prices page's rules on an image: discounts in integers, "Set", the period and its texts.
#include <gtest/gtest.h>

#include "image_files.h"
#include "model/PricesModel.h"

namespace {

using namespace cambiora;
using namespace cambiora::image;

// Month names handed to MakePeriodTexts through MonthName.
const char* const kMonths[] = {"January",   "February", "March",    "April",
                               "May",       "June",     "July",     "August",
                               "September", "October",  "November", "December"};

// Takes months numbered 1 to 12.
std::string MonthName(int m) {
    return kMonths[m - 1];
}

// Cashless price r of a line: the line's base offset plus the price's offset within the line, read
// as 32 bits.
std::uint32_t Cashless(const CKGImage& image, PriceLine line, std::size_t r) {
    return image.U32(PriceLineOffset(line) + CashlessPrice(r));
}

// Cash prices 1.00, 0.20 and 1.99 on line A; the fixed discount is taken from each cash price, so
// 1.00 - 0.30 gives 70 and 0.20 - 0.30 stops at 0.
TEST(PricesModel, FixedDiscountIsNeverNegativeAndPercentTruncates) {
    CKGImage image = cgtest::MakeImage(1);
    const std::size_t a = kPriceLineA;
    image.SetU32(a + CashPrice(1), 100);
    image.SetU32(a + CashPrice(2), 20);
    image.SetU32(a + CashPrice(3), 199);
    // A copy taken before the discount, to show that line B's prices stay as they were.
    const CKGImage lineB = image;
    ASSERT_TRUE(ApplyFixedDiscount(image, PriceLine::A, "0.30"));
    EXPECT_EQ(Cashless(image, PriceLine::A, 1), 70u);
    EXPECT_EQ(Cashless(image, PriceLine::A, 2), 0u);
    EXPECT_EQ(Cashless(image, PriceLine::B, 1), Cashless(lineB, PriceLine::B, 1));
    // More decimals than the currency: 1.99 - 0.015 = 1.975, cut to 1.97.
    ASSERT_TRUE(ApplyFixedDiscount(image, PriceLine::A, "0.015"));
    EXPECT_EQ(Cashless(image, PriceLine::A, 3), 197u);

    // The discount works from cash 1.99, not from the earlier cashless price: 199 less 15% is
    // 169.15, cut to 169.
    ApplyPercentDiscount(image, PriceLine::A, 15);
    EXPECT_EQ(Cashless(image, PriceLine::A, 3), 169u);
    ApplyPercentDiscount(image, PriceLine::A, 100);
    EXPECT_EQ(Cashless(image, PriceLine::A, 3), 0u);
    // After 100%, a 0% or "0" discount writes nothing, so the cashless prices stay at 0 rather
    // than going back to the cash prices.
    const CKGImage before = image;
    ApplyPercentDiscount(image, PriceLine::A, 0);
    ASSERT_TRUE(ApplyFixedDiscount(image, PriceLine::A, "0"));
    EXPECT_EQ(image, before);
    // Negative and beyond-32-bit discounts are refused before any price changes.
    EXPECT_FALSE(ApplyFixedDiscount(image, PriceLine::A, "-0.10"));
    EXPECT_FALSE(ApplyFixedDiscount(image, PriceLine::A, "42949672.96"));
    EXPECT_EQ(image, before);
}

// "2.5" at two decimals is 250 units, written as both the cash and cashless price on line A,
// checked at the first and 100th price; line B keeps its 1.00.
TEST(PricesModel, SetGivesEveryPriceOfTheLineTheAmount) {
    CKGImage image = cgtest::MakeImage(1);
    ASSERT_TRUE(SetAllPrices(image, PriceLine::A, "2.5"));
    for (std::size_t r : {1u, 100u}) {
        EXPECT_EQ(image.U32(kPriceLineA + CashPrice(r)), 250u);
        EXPECT_EQ(image.U32(kPriceLineA + CashlessPrice(r)), 250u);
        EXPECT_EQ(image.U32(kPriceLineB + CashPrice(r)), 100u);
    }
    EXPECT_FALSE(SetAllPrices(image, PriceLine::B, "-1"));
    EXPECT_EQ(image.U32(kPriceLineB + CashPrice(1)), 100u);
}

TEST(PricesModel, DiscountModes) {
    CKGImage image = cgtest::MakeImage(1);
    EXPECT_EQ(DiscountModeOf(image, PriceLine::A), kModePercent); // 1.00 and 2.00 differ
    image.SetU32(kPriceLineA + CashlessPrice(1), 100);
    EXPECT_EQ(DiscountModeOf(image, PriceLine::A), kModeFixed); // equal prices, nothing set
    image.SetU32(kPriceLineA + kDiscountAmount, 30);
    image.SetU8(kPriceLineA + kDiscountPercent, 10);
    // With equal prices and both a 0.30 amount and a 10% percentage stored, the percentage mode is
    // reported.
    EXPECT_EQ(DiscountModeOf(image, PriceLine::A), kModePercent);
    image.SetU32(kPriceLineA + CashlessPrice(1), 70);
    // A cashless 0.70, which is 1.00 less the stored 0.30, reports the fixed mode even with the
    // percentage still set.
    EXPECT_EQ(DiscountModeOf(image, PriceLine::A), kModeFixed);
    image.SetU8(kPriceLineA + kDiscountPercent, 0);
    EXPECT_EQ(DiscountModeOf(image, PriceLine::A), kModeFixed);
}

TEST(PricesModel, PeriodTexts) {
    struct Case {
        KGPeriod period;
        const char* first;
        bool firstEnabled;
        const char* second;
        std::optional<bool> secondEnabled;
    };
    // A period is from day, from month, to day, to month, and the texts name the stretches of the
    // year outside it: 1 April -> 1 September leaves 1 January -> 31 March and 2 September -> 31
    // December. A whole year or a bad byte gives no text and no second state, one stretch leaves
    // the second disabled, and February counts 28 days.
    const Case cases[] = {
        {{1, 1, 31, 12}, "", false, "", std::nullopt},
        {{1, 1, 30, 11}, "1 December -> 31 December", true, "", false},
        {{1, 3, 31, 12}, "1 January -> 28 February", true, "", false},
        {{1, 4, 1, 9}, "1 January -> 31 March", true, "2 September -> 31 December", true},
        {{1, 1, 1, 6}, "2 June -> 31 December", true, "", false},
        {{0, 4, 1, 9}, "", false, "", std::nullopt}, // a day byte outside 1..31
        {{31, 13, 1, 9}, "", false, "", std::nullopt},
    };
    for (const Case& c : cases) {
        const PeriodTexts texts = MakePeriodTexts(c.period, &MonthName);
        EXPECT_EQ(texts.first, c.first) << c.first;
        EXPECT_EQ(texts.firstEnabled, c.firstEnabled) << c.first;
        EXPECT_EQ(texts.second, c.second) << c.first;
        EXPECT_EQ(texts.secondEnabled, c.secondEnabled) << c.first;
    }
}

TEST(PricesModel, PeriodBytesOrderAndMonthChanges) {
    CKGImage image = cgtest::MakeImage(1);
    EXPECT_EQ(ReadPeriod(image), (KGPeriod{1, 4, 1, 9}));
    EXPECT_TRUE(LineBOn(ReadPeriod(image)));
    EXPECT_FALSE(LineBOn(KGPeriod{1, 1, 31, 12}));
    // From 1 October to 1 September and from 2 to 1 September run backwards; a single day is in
    // order.
    EXPECT_FALSE(PeriodInOrder(KGPeriod{1, 10, 1, 9}));
    EXPECT_FALSE(PeriodInOrder(KGPeriod{2, 9, 1, 9}));
    EXPECT_TRUE(PeriodInOrder(KGPeriod{1, 9, 1, 9}));
    // DayInMonth clamps a day to the month's length; month 0 counts 31 days.
    EXPECT_EQ(DayInMonth(31, 4), 30);
    EXPECT_EQ(DayInMonth(31, 2), 28);
    EXPECT_EQ(DayInMonth(15, 2), 15);
    EXPECT_EQ(DaysInMonth(0), 31);

    // A month byte of 13 reads as toMonth 0, and storing the period as read writes back the 13
    // rather than 0.
    image.SetU8(kPriceLineB + kPeriodMonth, 13);
    const KGPeriod read = ReadPeriod(image);
    EXPECT_EQ(read.toMonth, 0);
    StorePeriod(image, read);
    EXPECT_EQ(image.U8(kPriceLineB + kPeriodMonth), 13); // kept as read
    StorePeriod(image, KGPeriod{2, 3, 4, 5});
    // The from day and month sit in two adjacent bytes, and the to day and month in another
    // adjacent pair further on.
    EXPECT_EQ(image.U8(2264), 2);
    EXPECT_EQ(image.U8(2265), 3);
    EXPECT_EQ(image.U8(3084), 4);
    EXPECT_EQ(image.U8(3085), 5);
}

} // namespace
